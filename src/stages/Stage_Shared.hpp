// What the node and element stages share: their problem reports, the notes
// on what they leave out, and the writing of a table into its file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/Run_Context.hpp"
#include "deck/Deck_Block.hpp"
#include "record/Record_File.hpp"

namespace a2m {

// The error line and pause for every data line whose item count is neither
// of the two legal ones.
void report_illegal_lines(const Run_Context& run, std::int64_t illegal_lines);

// One note line for the further blocks of the stage's keyword, such as
// "    Note :: 2 more *Node blocks (40 nodes) are not converted: only the
// first block is."; nothing when there are none.
void note_further_blocks(const Run_Context& run, const Further_Blocks& further, std::string_view keyword, std::string_view item,
                         std::string_view items);

// Opens the file at `path` (created when missing, written from its start),
// writes `count` records of `record_size` bytes composed by `compose` (none
// when either is 0), and closes it. A file that receives no record is left
// empty.
void write_table_file(std::string_view path, std::size_t count, std::size_t record_size,
                      const record::Record_File::Compose& compose);

}  // namespace a2m
