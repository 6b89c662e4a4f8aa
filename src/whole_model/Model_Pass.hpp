// The one reading of the node and element blocks of a model built unread
// (build_model_unread): each block's lines are read once, their labels kept
// in the model, and the records of both files written on the way, at the
// places the plan of the mesh gives them, into files that take the outputs'
// places later (Replacement_File).
//
// The plan rests on what nearly every deck holds and the reading checks:
// one node or element a data line; the element labels of each block running
// on by one from its first (the material numbers are found before the
// elements are read); every node of a piece, and of the part whose nodes
// its elements use, defined before the piece's first element, or else the
// node labels of each block running on by one from its first too. A deck
// otherwise is read again the general way (build_model, lay_out_mesh).
#pragma once

#include <cstdint>
#include <string>

#include "base/Platform.hpp"
#include "whole_model/Model.hpp"
#include "whole_model/Model_Materials.hpp"
#include "whole_model/Model_Mesh.hpp"

namespace a2m {

// Whether the blocks of the model stand in an order the one reading can
// follow: every node block of a piece, and of its part, before the piece's
// first element block.
bool mesh_blocks_in_order(const Model& model, const Model_Mesh& mesh);

// The element labels that the plan expects: each block's rows numbered on
// by one from the label of its first record (read here), and their maps.
void expect_element_labels(Model& model, Model_Mesh& mesh);
// The same for the node labels, for a model whose blocks are not in order
// (a deck without parts may give nodes after the elements that use them).
void expect_node_labels(Model& model, Model_Mesh& mesh);

struct Model_Pass {
    // False when a block held other rows or labels than the plan expects:
    // the files written are not to be used.
    bool as_planned = true;
    // The first write that failed, by file, and the system's reason.
    bool node_write_failed = false, element_write_failed = false;
    std::string node_write_reason, element_write_reason;
};

// Reads every mesh block once: the labels into the model, the node maps
// (expected before, with `nodes_expected`, and then checked),
// the problems that lay_out_mesh finds by reading again (element nodes
// that name no node, nodes off the plane), and the records of the node
// and the element file at their offsets in `nodes` and `elements`.
// A line that cannot be read ends the run as build_model does.
Model_Pass read_mesh_once(Model& model, Model_Mesh& mesh, const Material_Numbers& materials, platform::File nodes,
                          platform::File elements, bool nodes_expected);

}  // namespace a2m
