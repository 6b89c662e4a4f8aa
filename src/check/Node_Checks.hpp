// The checks of the mesh's numbering: nodes that no element uses, nodes
// that stand where an earlier node stands, elements that repeat an earlier
// element's nodes, elements that name node number 0, and elements that name
// one node twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "check/Element_Quality.hpp"

namespace a2m::check {

// Node records that no element record names.
std::size_t count_unused_nodes(const Mesh_Arrays& mesh);

// A node record closer than the tolerance to an earlier one, and the first
// such earlier node (0-based record positions).
struct Coincident_Node {
    std::size_t node = 0;
    std::size_t earlier = 0;
};

// Nodes closer than `share` of the diagonal of the nodes' bounding box to an
// earlier node record (with a diagonal of 0, every node after the first),
// in record order. Cells of 1024 tolerances hashed into a table of about
// one entry per node find the candidates.
std::vector<Coincident_Node> coincident_nodes(const Mesh_Arrays& mesh, double share);

// Element records whose node numbers, as a set, are those of an earlier
// element record, and the first such earlier record (0-based).
struct Repeated_Element {
    std::size_t element = 0;
    std::size_t earlier = 0;
};
std::vector<Repeated_Element> repeated_elements(const Mesh_Arrays& mesh);

// Whether an element names node number 0 (no node) and whether it names one
// node number twice.
bool names_node_zero(const Mesh_Arrays& mesh, std::size_t e);
bool is_collapsed(const Mesh_Arrays& mesh, std::size_t e);

}  // namespace a2m::check
