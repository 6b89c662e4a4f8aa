// What the node and element stages share: their problem reports and the notes
// on what they leave out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/Run_Context.hpp"
#include "deck/Deck_Block.hpp"

namespace a2m {

// The error line and pause for every data line whose item count is neither
// of the two legal ones.
void report_illegal_lines(const Run_Context& run, std::int64_t illegal_lines);

// One note line for the further blocks of the stage's keyword, such as
// "    Note :: 2 more *Node blocks (40 nodes) are not converted: only the
// first block is."; nothing when there are none.
void note_further_blocks(const Run_Context& run, const Further_Blocks& further, std::string_view keyword,
                         std::string_view item, std::string_view items);

}  // namespace a2m
