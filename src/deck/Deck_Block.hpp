// A data block of the deck: the lines after the first header line that
// starts with a keyword, up to the next keyword line ("*" first) or the end
// of the deck, known by the deck's outline.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deck/Deck_Store.hpp"

namespace a2m {

// The most data lines a block may have: the record counts are 32-bit and
// the integer field of the console lines holds ten digits. A longer block
// ends the run with a report.
inline constexpr std::int32_t max_block_records = 2'147'483'647;

struct Deck_Block {
    std::int32_t records = 0;      // 0 when there is no header or no data line
    const char* header = nullptr;  // the header line; null when there is none
    const char* end = nullptr;     // one past the block's last data line
    // Where the data lines lie in the file (they are read again with
    // Deck_Store::read_kept_lines); null when there is no header.
    const Deck_Store::Data_Run* run = nullptr;
};

// Finds the first line beginning with `keyword` (in exact case, or in any
// case when the deck matches headers so) and its run of data lines.
Deck_Block find_deck_block(const Deck_Store& deck, std::string_view keyword);

// The text of data line `row` (0-based) of the block, read again from the
// deck's file.
std::string block_line(const Deck_Store& deck, const Deck_Block& block, std::int32_t row);
// The number (1-based) of the line of the deck's file that holds data line
// `row` of the block, its line ends counted as the file has them (CR LF, CR
// or LF each end one line); 0 when the block has no such row. The file is
// read from its start; a file that cannot be read again ends the run with a
// report.
std::int64_t block_line_number(const Deck_Store& deck, const Deck_Block& block, std::int64_t row);
// The number (1-based) of the line of the deck's file that the keyword line
// `header` of the outline stands on, counted so; 0 when it is none.
std::int64_t header_line_number(const Deck_Store& deck, const char* header);

// The blocks after `block` whose header keyword (the text before the first
// comma, blanks removed) is exactly `keyword`, and their data lines. Other
// keywords that begin the same way ("*Node Output") are not such blocks.
struct Further_Blocks {
    std::int64_t blocks = 0;
    std::int64_t lines = 0;
    const char* first = nullptr;  // the header line of the first of them, in the outline
};
Further_Blocks count_further_blocks(const Deck_Store& deck, const Deck_Block& block, std::string_view keyword);

// The first line of the deck beginning with `text`, or null.
const char* find_line_starting_with(const Deck_Store& deck, std::string_view text, const char* from = nullptr);

// The dimension and the number of lines of illegal item count of a block of
// an outlined deck, read as node lines or as element lines, and the row of
// the first of them (-1 when none).
struct Block_Count_Shape {
    std::int32_t num_dim = 0;
    std::int64_t illegal_lines = 0;
    std::int64_t first_illegal_row = -1;
};
Block_Count_Shape outline_shape(const Deck_Block& block, bool element_lines);

}  // namespace a2m
