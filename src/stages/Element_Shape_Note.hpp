// The default mode takes an element block's shape from the item counts of
// its lines alone: label and 4 nodes are quadrilaterals, label and 8 nodes
// hexahedra. When the block's type= names an Abaqus element of another
// shape, or the element lines' dimension is not the node lines', the files
// are still written so, and one note says what the block holds and which
// mode converts it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/Run_Context.hpp"
#include "deck/Deck_Block.hpp"
#include "deck/Deck_Store.hpp"

namespace a2m {

// The shape that an Abaqus element type name (in any case) tells: its node
// count and what its elements are ("tetrahedra", "quadrilaterals",
// "beams", ...); none for a name this table does not know.
struct Named_Shape {
    int nodes = 0;
    std::string_view elements;
};
std::optional<Named_Shape> known_element_shape(std::string_view type);

// The value of the type= parameter of a keyword line, as written (blanks
// around it removed); empty when it has none.
std::string element_type_parameter(std::string_view header);

// The note of the first *Element block: `element_dim` is the dimension its
// lines' item counts give, `node_dim` the node lines' (either 0 when none
// was found).
void note_element_shape(const Run_Context& run, const Deck_Store& deck, const Deck_Block& block,
                        std::int32_t element_dim, std::int32_t node_dim);

}  // namespace a2m
