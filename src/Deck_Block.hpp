// A data block of the deck: the lines after the first header line that
// starts with a keyword, up to the next keyword line ("*" first), the end of
// the deck, or 10,000,000 lines.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Deck_Store.hpp"

inline constexpr std::int32_t max_block_records = 10'000'000;

struct Deck_Block {
    const char* first_line = nullptr;  // null when there is no header
    std::int32_t records = 0;
};

// Finds the first line beginning with `keyword` (case-sensitive) and counts
// the data lines after it.
Deck_Block Find_Deck_Block(const Deck_Store& deck, std::string_view keyword);

// The item count of a deck line: its commas plus one.
std::int32_t Item_Count(std::string_view line);

// The dimension a block's item counts give, and the lines (1-based within
// the block) whose count is neither of the two legal ones.
struct Block_Shape {
    std::int32_t num_dim = 0;
    std::vector<std::int32_t> illegal_lines;
};
Block_Shape Block_Item_Counts(const Deck_Store& deck, const Deck_Block& block, std::int32_t plane_count,
                              std::int32_t solid_count);
