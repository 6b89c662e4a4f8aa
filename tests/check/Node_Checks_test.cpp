// Unused, coincident and repeated nodes and elements, node number 0 and
// collapsed elements, on small meshes whose answers are counted by hand.
#include "check/Node_Checks.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using a2m::check::Mesh_Arrays;

struct Mesh {
    std::vector<double> xyz;
    std::vector<std::int32_t> nodes;
    Mesh_Arrays arrays(int per) const {
        Mesh_Arrays a;
        a.xyz = xyz.data();
        a.nodes = xyz.size() / 3;
        a.element_nodes = nodes.data();
        a.per_element = per;
        a.elements = nodes.size() / static_cast<std::size_t>(per);
        return a;
    }
};

// Two unit squares side by side (nodes 1 to 6), then node 7 on node 2 (to
// within 1e-12 of the diagonal sqrt(5)), node 8 a stray node at (5, 5) and
// node 9 0.01 from node 6.
Mesh two_squares() {
    Mesh m;
    m.xyz = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0, 1 + 1e-12, 0, 0, 5, 5, 0, 2.01, 1, 0};
    return m;
}

TEST(Node_Checks, UnusedNodes) {
    Mesh m = two_squares();
    m.nodes = {1, 2, 5, 4, 2, 3, 6, 5};
    EXPECT_EQ(a2m::check::count_unused_nodes(m.arrays(4)), 3u);  // 7, 8 and 9
    m.nodes = {1, 7, 5, 4, 7, 3, 6, 5, 0, 8, 9, 0};              // node 0 names nothing
    EXPECT_EQ(a2m::check::count_unused_nodes(m.arrays(4)), 1u);  // node 2
}

TEST(Node_Checks, CoincidentNodes) {
    Mesh m = two_squares();
    m.nodes = {1, 2, 5, 4};
    // The bounding box (0, 0) to (5, 5): a tolerance of 1e-10 * sqrt(50).
    auto found = a2m::check::coincident_nodes(m.arrays(4), 1e-10);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].node, 6u);     // node 7 ...
    EXPECT_EQ(found[0].earlier, 1u);  // ... at node 2
    // A share of 1e-2 takes node 9 (0.01 from node 6, within 0.0707) too.
    found = a2m::check::coincident_nodes(m.arrays(4), 1e-2);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].node, 8u);
    EXPECT_EQ(found[1].earlier, 5u);
    // Three nodes at one point: the second and the third, each at the first.
    Mesh same;
    same.xyz = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    same.nodes = {1, 2, 3, 1};
    found = a2m::check::coincident_nodes(same.arrays(4), 1e-10);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].earlier, 0u);
    EXPECT_EQ(found[1].earlier, 0u);
}

TEST(Node_Checks, RepeatedZeroAndCollapsedElements) {
    Mesh m = two_squares();
    // 1: a square; 2: its nodes in another order; 3: the second square;
    // 4: the first again; 5: node 0; 6: node 5 twice.
    m.nodes = {1, 2, 5, 4, 5, 4, 1, 2, 2, 3, 6, 5, 1, 2, 5, 4, 1, 0, 5, 4, 2, 3, 5, 5};
    const Mesh_Arrays a = m.arrays(4);
    const auto repeated = a2m::check::repeated_elements(a);
    ASSERT_EQ(repeated.size(), 2u);
    EXPECT_EQ(repeated[0].element, 1u);
    EXPECT_EQ(repeated[0].earlier, 0u);
    EXPECT_EQ(repeated[1].element, 3u);
    EXPECT_EQ(repeated[1].earlier, 0u);
    const bool zero[] = {false, false, false, false, true, false};
    const bool collapsed[] = {false, false, false, false, false, true};
    for (std::size_t e = 0; e < 6; ++e) {
        EXPECT_EQ(a2m::check::names_node_zero(a, e), zero[e]) << e;
        EXPECT_EQ(a2m::check::is_collapsed(a, e), collapsed[e]) << e;
    }
}

}  // namespace
