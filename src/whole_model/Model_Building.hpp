// Building the model from the keyword blocks of a deck: parts, instances
// and their placements, nodes and elements (large blocks read in parallel),
// element sets, sections and materials.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "deck/Deck_Reading.hpp"
#include "whole_model/Model.hpp"

namespace a2m {

// A data line whose numbers cannot be read ends the run with the run-time
// input error report, naming the line (status 2).
// The model keeps the deck's blocks: the deck must outlive it. With
// `every_continuum`, the element lists hold continuum elements of every
// shape (to be split), rigid and surface elements are left out.
Model build_model(const Deck_Text& deck, bool every_continuum = false);

// Builds the model without reading its *Node and *Element blocks: each
// takes its data lines' count of rows in the label tables (labels not yet
// set), and model.unread_blocks lists them for one reading that writes
// their records (Model_Pass). For decks that
// model_can_be_built_unread accepts: no keyword that makes nodes or elements from others, no element
// or node set given on a mesh block's keyword line.
Model build_model_unread(const Deck_Text& deck);
// Whether the model of a deck can be built so.
bool model_can_be_built_unread(const Deck_Text& deck);

// Reads the nodes of a piece again, window by window, in deck order:
// window(xyz, count) with x, y, z of each of `count` nodes.
using Node_Window = std::function<void(const double* xyz, std::size_t count)>;
void read_nodes_again(const Mesh_Piece& piece, const Node_Window& window);

// Reads the elements of a list again, window by window, in deck order:
// window(nodes, count) with the `per` node labels of each of `count`
// elements.
using Element_Window = std::function<void(const std::int32_t* nodes, std::size_t count)>;
void read_elements_again(const Element_List& list, int per, const Element_Window& window);

// The same for a list of several shapes, source by source: window(shape,
// nodes, count) with the node labels of the shape's elements.
using Shaped_Element_Window = std::function<void(Element_Shape shape, const std::int32_t* nodes, std::size_t count)>;
void read_shaped_elements_again(const Element_List& list, Element_Shape own, const Shaped_Element_Window& window);

// The labels of the element records of a block, read again, in order.
std::vector<std::int32_t> read_element_labels_again(const Keyword_Block& block);

}  // namespace a2m
