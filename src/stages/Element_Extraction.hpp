// The element stage: the first "*Element" block of the deck, its dimension
// and count, the material numbers given by the element-set blocks, and the
// element file with the node numbers and the material of each element.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/Run_Context.hpp"
#include "deck/Deck_Store.hpp"
#include "deck/Label_Map.hpp"
#include "record/Integer_Field_Table.hpp"

namespace a2m {

// First and last element number of an element-set block's range line.
struct Elset_Range {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

// The ranges of the accepted element-set blocks ("*Elset" headers that name
// no instance), in deck order; block k gives material k.
std::vector<Elset_Range> read_elset_ranges(const Deck_Store& deck);

// The names of the accepted element-set blocks (their "elset=" value, empty
// when the header has none), in deck order: name k belongs to material k.
std::vector<std::string> read_elset_names(const Deck_Store& deck);

// Material number of each element 1 to num_elem (0 where no range covers
// it); a later range overrides an earlier one.
void number_elset_materials(const std::vector<Elset_Range>& ranges, std::int32_t* elem_mat, std::int32_t num_elem);

// An element line of the shape nearly every line has, read as the file
// holds it.
struct Plain_Element_Line {
    // Its line end (CR, LF or the `end` given); null when the line has
    // another shape, and nothing but the record's room was touched.
    const char* end = nullptr;
    // Whether its record was written straight from its digits. When not,
    // its values (0 where the line gives none) and their count are here, as
    // the list reading of the line gives them.
    bool written = false;
    std::int32_t values[9] = {};
    std::int32_t count = 0;
};

// Reads the element line at `p` when it holds at most nine plain integers
// (the label and the node numbers: an optional '-', 1 to 10 digits within
// 32 bits, one comma and any blanks between each two) in at most 256
// characters. When the node labels are 1 to `identity_nodes` in order (0:
// they are not), the line has `columns` (4 or 8) node numbers and each of
// them lies within 1 to `identity_nodes`, it writes the line's record at
// `out` (the node numbers and `material` in 10 characters each, CR LF),
// copying each number's digits; it may write up to 3 bytes after it.
Plain_Element_Line read_plain_element_line(const char* p, const char* end, int columns, std::int32_t identity_nodes,
                                           const record::Integer_Field_Table<10>& material_fields,
                                           std::int32_t material, char* out);

// Extracts the elements and writes them to the file at `elem_path`, with
// each node label turned into the node's record position in the node file.
// `node_dim` is the node stage's dimension (0: not known), for the note of
// element lines of another dimension.
void extract_elements(const Run_Context& run, const Deck_Store& deck, std::int32_t num_node, const Label_Map& numbering,
                      std::string_view elem_path, std::int32_t node_dim = 0);

}  // namespace a2m
