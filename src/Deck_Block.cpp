/*
 * Finds a keyword's data lines in the deck and infers from their item counts whether the block has
 * two or three dimensions. Find_Deck_Block stores a position and a line count. Block_Item_Counts
 * reopens a cursor there and classifies each line.
 */
#include "Deck_Block.hpp"

#include "Tool_Get_num_Data_from_a_String.hpp"

Deck_Block Find_Deck_Block(const Deck_Store& deck, std::string_view keyword) {
    Deck_Block block;
    auto cursor = deck.begin();
    while (!cursor.at_end() && !cursor.line().starts_with(keyword)) cursor.next();
    if (cursor.at_end()) return block;
    cursor.next();
    block.first_line = cursor.position();
    // The store keeps no empty lines, so front() always has a character to read.
    while (!cursor.at_end() && cursor.line().front() != '*' && block.records < max_block_records) {
        ++block.records;
        cursor.next();
    }
    return block;
}

std::int32_t Item_Count(std::string_view line) {
    std::int32_t num_data = 0;
    std::int32_t ok_flag = 0;
    Tool_Get_num_Data_from_a_String(line, static_cast<std::int32_t>(Deck_Store::line_length), num_data, ok_flag);
    return num_data;
}

Block_Shape Block_Item_Counts(const Deck_Store& deck, const Deck_Block& block, std::int32_t plane_count,
                              std::int32_t solid_count) {
    Block_Shape shape;
    if (block.records == 0) return shape;
    auto cursor = deck.at(block.first_line);
    for (std::int32_t k = 1; k <= block.records; ++k, cursor.next()) {
        std::int32_t count = Item_Count(cursor.line());
        // The last legal line decides num_dim; illegal lines leave it unchanged.
        if (count == plane_count) shape.num_dim = 2;
        else if (count == solid_count) shape.num_dim = 3;
        else shape.illegal_lines.push_back(k);
    }
    return shape;
}
