// The checks of the mesh's numbering: nodes that no element uses, nodes
// that stand where an earlier node stands, elements that repeat an earlier
// element's nodes, elements that name node number 0, and elements that name
// one node twice.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/Parallel.hpp"
#include "check/Element_Quality.hpp"

namespace a2m::check {

// Node records that no element record names.
std::size_t count_unused_nodes(const Mesh_Arrays& mesh);

// One bit per node record, set for the nodes that elements name; elements
// may be marked from several threads at once.
class Used_Nodes {
public:
    explicit Used_Nodes(std::size_t nodes);
    // Marks the node numbers of one element that name a node record.
    void mark(const std::int32_t* element_nodes, int per_element);
    // The node records not marked.
    std::size_t unused() const;

private:
    std::size_t nodes_;
    std::vector<std::atomic<std::uint64_t>> words_;
};

// A node record closer than the tolerance to an earlier one, and the first
// such earlier node (0-based record positions).
struct Coincident_Node {
    std::size_t node = 0;
    std::size_t earlier = 0;
};

// Nodes closer than `share` of the diagonal of the nodes' bounding box to an
// earlier node record (with a diagonal of 0, every node after the first),
// in record order; only the coordinates of `mesh` are used. The nodes are
// sorted by a hash of their cell (cells of 1024 tolerances): the nodes of a
// cell stand together, in record order.
// `run_parts` runs the parts of each parallel step, as parallel::run does.
using Part_Runner = void (*)(unsigned parts, const std::function<void(unsigned part)>& body);
std::vector<Coincident_Node> coincident_nodes(const Mesh_Arrays& mesh, double share,
                                              Part_Runner run_parts = parallel::run);

// Element records whose node numbers, as a set, are those of an earlier
// element record, and the first such earlier record (0-based).
struct Repeated_Element {
    std::size_t element = 0;
    std::size_t earlier = 0;
};
std::vector<Repeated_Element> repeated_elements(const Mesh_Arrays& mesh);

// The same from a key per element record, position_key(node_set_hash(its
// node numbers), e, position_bits(elements)), in increasing order (the
// table is emptied); `nodes_of(e, out)` gives the node numbers of record e
// for the elements whose keys meet, and may be called from several threads
// at once.
std::uint64_t node_set_hash(const std::int32_t* nodes, int per_element);
std::vector<Repeated_Element> repeated_elements(std::vector<std::uint64_t>& keys, int per_element,
                                                const std::function<void(std::size_t, std::int32_t*)>& nodes_of);
// The same from keys that stay as they are.
std::vector<Repeated_Element> repeated_elements(std::span<const std::uint64_t> keys, int per_element,
                                                const std::function<void(std::size_t, std::int32_t*)>& nodes_of);

// Whether an element names node number 0 (no node) and whether it names one
// node number twice.
bool names_node_zero(const Mesh_Arrays& mesh, std::size_t e);
bool is_collapsed(const Mesh_Arrays& mesh, std::size_t e);

}  // namespace a2m::check
