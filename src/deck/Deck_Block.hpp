// A data block of the deck: the lines after the first header line that
// starts with a keyword, up to the next keyword line ("*" first) or the end
// of the deck. Large blocks are handled in parts, each a run of whole lines
// that knows the row number of its first line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Byte_Scan.hpp"
#include "deck/Deck_Store.hpp"

namespace a2m {

// The most data lines a block may have: the record counts are 32-bit and
// the integer field of the console lines holds ten digits. A longer block
// ends the run with a report.
inline constexpr std::int32_t max_block_records = 2'147'483'647;

struct Block_Part {
    const char* begin = nullptr;  // first byte of its first line
    const char* end = nullptr;    // one past the LF of its last line
    std::int32_t first_row = 0;   // 0-based row of its first line in the block
    std::int32_t rows = 0;
};

struct Deck_Block {
    std::int32_t records = 0;  // 0 when there is no header or no data line
    std::vector<Block_Part> parts;
    const char* header = nullptr;  // the header line; null when there is none
    const char* end = nullptr;     // one past the block's last data line
    // Of an outlined deck: where the data lines lie in the file (the parts
    // are then empty; the lines are read again with Deck_Store::read_kept_lines).
    const Deck_Store::Data_Run* run = nullptr;
};

// Finds the first line beginning with `keyword` (in exact case, or in any
// case with --ignore-case) and splits
// its data lines into parts for the worker threads.
Deck_Block Find_Deck_Block(const Deck_Store& deck, std::string_view keyword);

// The text of data line `row` (0-based) of the block.
std::string_view Block_Line(const Deck_Block& block, std::int32_t row);
// The same for a block of an outlined deck, read again from its file.
std::string Block_Line(const Deck_Store& deck, const Deck_Block& block, std::int32_t row);

// The blocks after `block` whose header keyword (the text before the first
// comma, blanks removed) is exactly `keyword`, and their data lines. Other
// keywords that begin the same way ("*Node Output") are not such blocks.
struct Further_Blocks {
    std::int64_t blocks = 0;
    std::int64_t lines = 0;
};
Further_Blocks Count_Further_Blocks(const Deck_Store& deck, const Deck_Block& block, std::string_view keyword);

// The first line of the deck beginning with `text`, or null.
const char* Find_Line_Starting_With(const Deck_Store& deck, std::string_view text, const char* from = nullptr);

// The item count of a deck line: its commas plus one.
std::int32_t Item_Count(std::string_view line);

// The dimension a block's item counts give (the last line with one of the
// two legal counts decides), and the lines (1-based within the block) whose
// count is neither.
struct Block_Shape {
    std::int32_t num_dim = 0;
    std::vector<std::int32_t> illegal_lines;
    // Item count of every line, for the reading pass (counts above 255,
    // which no reader needs in full, are kept as 255).
    std::vector<std::uint8_t> item_counts;
};
Block_Shape Block_Item_Counts(const Deck_Block& block, std::int32_t plane_count, std::int32_t solid_count);

// The dimension and the number of lines of illegal item count of a block of
// an outlined deck, read as node lines or as element lines.
struct Block_Count_Shape {
    std::int32_t num_dim = 0;
    std::int64_t illegal_lines = 0;
};
Block_Count_Shape Outline_Shape(const Deck_Block& block, bool element_lines);

// Calls line_body(row, line) for every line of the part, in order; stops
// early when it returns false.
template <typename Line_Body>
void For_Each_Line(const Block_Part& part, Line_Body&& line_body) {
    const char* p = part.begin;
    for (std::int32_t row = part.first_row; row < part.first_row + part.rows; ++row) {
        // Kept lines are at most 256 characters: a word-wise search first.
        const char* scan_end = part.end - p > 264 ? p + 264 : part.end;
        const char* lf = bytes::find_byte(p, scan_end, '\n');
        if (lf == scan_end) lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(part.end - p)));
        if (!line_body(row, std::string_view(p, static_cast<std::size_t>(lf - p)))) return;
        p = lf + 1;
    }
}

}  // namespace a2m
