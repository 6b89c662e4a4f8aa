// The element stage: the first "*Element" block of the deck, its dimension
// and count, the material numbers given by the element-set blocks, and the
// element file with the node numbers and the material of each element.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/Deck_Store.hpp"
#include "conversion/Node_Numbering.hpp"

namespace a2m {

// First and last element number of an element-set block's range line.
struct Elset_Range {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

// The ranges of the accepted element-set blocks ("*Elset" headers that name
// no instance), in deck order; block k gives material k.
std::vector<Elset_Range> Read_Elset_Ranges(const Deck_Store& deck);

// The names of the accepted element-set blocks (their "elset=" value, empty
// when the header has none), in deck order: name k belongs to material k.
std::vector<std::string> Read_Elset_Names(const Deck_Store& deck);

// Material number of each element 1 to num_elem (0 where no range covers
// it); a later range overrides an earlier one.
void Number_Materials(const std::vector<Elset_Range>& ranges, std::int32_t* elem_mat, std::int32_t num_elem);

// Extracts the elements and writes them to the file at `elem_path`, with
// each node label turned into the node's record position in the node file.
void Extract_Elements(const Deck_Store& deck, std::int32_t num_node, const Node_Numbering& numbering,
                      std::string_view elem_path);

}  // namespace a2m
