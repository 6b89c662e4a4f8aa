// The keys of the nodes that splitting adds between elements, and their
// numbers. An edge is told by its two node numbers, a face by its corner
// node numbers, both in increasing order, so that every element that
// reaches the edge or face names the same key. Each key becomes one new
// node, created by the first element in output order that names it; the
// edge midpoints (and, apart, the face centres) are numbered in the order
// of the elements that create them, and among one element's in the order
// of its edges (faces).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "whole_model/Element_Types.hpp"

namespace a2m::split {

// A face's corners in increasing order; a triangle's fourth is `no_node`.
using Face_Key = std::array<std::uint32_t, 4>;

constexpr std::uint32_t no_node = UINT32_MAX;

// Puts the first `count` (at most 4) numbers in increasing order.
inline void sort_few(std::uint32_t* numbers, int count) {
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && numbers[j] < numbers[j - 1]; --j) std::swap(numbers[j], numbers[j - 1]);
}

// The elements that split, in output order: element r of them is element
// elements[r] of the model, of shape shapes[e] with the node numbers
// nodes[node_begin[e]] on (0-based, below node_count).
struct Split_Elements {
    const std::vector<std::uint32_t>* elements = nullptr;
    const std::vector<Element_Shape>* shapes = nullptr;
    const std::vector<std::uint64_t>* node_begin = nullptr;
    const std::vector<std::uint32_t>* nodes = nullptr;
    std::size_t node_count = 0;
};

// The new nodes on the edges and faces of the split elements. A *use* is
// one edge (of a shape without midside nodes) or one face of one split
// element: element r's uses are its edges, then its faces.
//
// The keys are found without a shared table: every key is taken up at its
// lowest node, from the elements that have that node as a corner, and the
// nodes are shared out between the threads; so every key's uses are met
// together, on one thread, and the numbers do not depend on the threads.
class New_Node_Numbers {
public:
    // Finds every key and which use creates its node, and counts the new
    // nodes. A model with more new nodes of a kind than a node file holds
    // is a run-time error. The input must stand until `number`.
    void find(const Split_Elements& input);
    // Gives every use the number of its key's node (after `find`; what
    // `find` gives stays as it is, so the node file can be written
    // meanwhile). A thread that cannot have memory makes it throw
    // std::bad_alloc.
    void number();

    std::size_t edge_nodes() const { return edges_before_.empty() ? 0 : edges_before_.back(); }
    std::size_t face_nodes() const { return faces_before_.empty() ? 0 : faces_before_.back(); }

    // Which new nodes split element r creates: bit k for its edge k, bit
    // 12 + f for its face f.
    std::uint32_t created(std::size_t r) const { return created_[r]; }
    // The edge midpoints (face centres) that the split elements before r
    // create; of size elements + 1.
    const std::vector<std::uint32_t>& edges_before() const { return edges_before_; }
    const std::vector<std::uint32_t>& faces_before() const { return faces_before_; }

    // After `number`: the numbers (0-based, among the edge midpoints; among
    // the face centres) of the new nodes of split element r: of its edges
    // (none for a shape with midside nodes), then of its faces.
    const std::uint32_t* numbers(std::size_t r) const { return &numbers_[use_begin_[r]]; }

private:
    // Walks over the keys by their lowest nodes (see the .cpp).
    template <typename On_Edges, typename On_Faces>
    void walk_keys(On_Edges&& on_edges, On_Faces&& on_faces);

    Split_Elements input_;
    std::vector<std::uint64_t> use_begin_;  // split elements + 1
    std::unique_ptr<std::uint32_t[]> numbers_;
    std::vector<std::uint32_t> created_;
    std::vector<std::uint32_t> edges_before_, faces_before_;
    // Until `number`: the split elements at each node that is the lowest
    // of one of their keys (with those keys), those of node n at
    // incident_[at_[n]] to incident_[at_[n + 1] - 1].
    std::vector<std::uint64_t> at_;
    std::unique_ptr<std::uint64_t[]> incident_;
};

}  // namespace a2m::split
