// What the node and element stages share: their problem reports and the notes
// on what they leave out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/Run_Context.hpp"
#include "deck/Deck_Block.hpp"

namespace a2m {

// The error line and pause for every data line of the block whose item
// count is neither of the two legal ones. The run's report gives the line
// the first of them and its line number in the deck's file.
void report_illegal_lines(const Run_Context& run, const Deck_Store& deck, const Deck_Block& block,
                          const Block_Count_Shape& shape);

// For the run's report: the line number in the deck's file of data line
// `row` of the block, and as the first case its text in quotes (as the error
// lines show a deck line) or else `first` when given, for the problem
// already noted with `error_line`; nothing without a report.
void place_in_report(const Run_Context& run, std::string_view error_line, const Deck_Store& deck,
                     const Deck_Block& block, std::int64_t row, bool with_text, std::string_view first = {});

// One note line for the further blocks of the stage's keyword, such as
// "    Note :: 2 more *Node blocks (40 nodes) are not converted: only the
// first block is."; nothing when there are none.
// The run's report gives it the first such header line and its line number.
void note_further_blocks(const Run_Context& run, const Deck_Store& deck, const Further_Blocks& further,
                         std::string_view keyword, std::string_view item, std::string_view items);

}  // namespace a2m
