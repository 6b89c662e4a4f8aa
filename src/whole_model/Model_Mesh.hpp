// The converted mesh of a model: which shape it holds, the order of its
// nodes and elements over instances and the assembly, element node numbers
// as positions, and the problems found on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "deck/Label_Map.hpp"
#include "whole_model/Model.hpp"

namespace a2m {

// Nodes of one piece as placed by one instance (or the assembly), from
// position `first` (0-based) of the node file on.
struct Node_Segment {
    int piece = 0;
    const Transform* placement = nullptr;  // null: where they stand
    std::size_t first = 0;
    std::size_t count = 0;
    int instance = -1;  // the instance that places them; -1 for the assembly
};

// Converted elements of one piece in one instance; their node positions
// are relative to `node_offset`.
struct Element_Segment {
    int piece = 0;
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t node_offset = 0;
    int instance = -1;  // the instance that holds them; -1 for the assembly
};

// How many cases of a problem the model holds, and a text naming the first.
struct Problem_Cases {
    std::int64_t count = 0;
    std::string first;
};

struct Model_Mesh {
    bool solid = false;  // hexahedra; otherwise quadrilaterals
    int nodes_per_element() const { return solid ? 8 : 4; }
    int coordinates() const { return solid ? 3 : 2; }

    std::vector<Node_Segment> node_segments;
    std::size_t node_count = 0;
    std::vector<Element_Segment> element_segments;
    std::size_t element_count = 0;

    // By piece: the maps of its node labels and of its converted elements'
    // labels, and the part whose nodes the piece's elements may use (the
    // mesh given inside an instance follows its part's nodes), -1 for none.
    std::vector<Label_Map> node_maps;
    std::vector<Label_Map> element_maps;
    std::vector<int> part_of;
    // By piece: the labels defined again in its maps, and whether each map
    // is built.
    std::vector<Label_Map::Repeats> node_repeats, element_repeats;
    std::vector<char> nodes_mapped, elements_mapped;
    // By piece: how many times the model holds it.
    std::vector<std::int64_t> multiplicity;

    std::vector<Left_Out_Type> left_out;       // other shapes, over the model
    std::int64_t quadrilaterals_left_out = 0;  // in a solid model
    Problem_Cases missing_nodes, repeated_node_labels, repeated_element_labels, nodes_off_plane;
};

// The converted shape's elements of a piece.
const Element_List& converted_elements(const Model_Mesh& mesh, const Mesh_Piece& piece);

// Where the elements of a piece find their nodes: the position of a node
// label (0-based within the instance's nodes: the part's nodes first, then
// the piece's own), or -1 for a label neither defines.
struct Node_Lookup {
    const Label_Map* part = nullptr;  // null when the piece uses its own nodes only
    const Label_Map* own = nullptr;
    std::int32_t part_nodes = 0;
    std::int32_t find(std::int32_t label) const {
        if (part) {
            std::int32_t at = part->find(label);
            if (at >= 0) return at;
            at = own->find(label);
            return at >= 0 ? at + part_nodes : -1;
        }
        return own->find(label);
    }
};
Node_Lookup node_lookup(const Model& model, const Model_Mesh& mesh, int piece);

// Lays out the mesh of the model: its order, the label maps, and the
// problems, reading the node and element blocks again where a problem can
// only be found so. The same in steps:
Model_Mesh lay_out_mesh(const Model& model);

// The order of the mesh from the sizes of its label tables: which shape it
// holds, the multiplicity of each piece, the elements left out, the part
// each piece's elements may use and the segments of both files; no label
// map yet.
Model_Mesh plan_mesh(const Model& model);
// The map of a piece's node labels, or of its converted elements' labels,
// built once.
void map_node_labels(const Model& model, Model_Mesh& mesh, int piece);
void map_element_labels(const Model& model, Model_Mesh& mesh, int piece);
// Every map not yet built, and the labels defined again over the model.
void map_labels(const Model& model, Model_Mesh& mesh);
// Element nodes that name no node, over the model; the elements are read
// again unless the labels they name all stand in a map without gaps.
void find_missing_nodes(const Model& model, Model_Mesh& mesh);
// Of a plane mesh: nodes that stand off its plane, where they are placed;
// the nodes are read again where some may.
void find_nodes_off_plane(const Model& model, Model_Mesh& mesh);

}  // namespace a2m
