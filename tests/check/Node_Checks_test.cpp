// Unused, coincident and repeated nodes and elements, node number 0 and
// collapsed elements, on small meshes whose answers are counted by hand.
#include "check/Node_Checks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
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

// Pairs closer than the tolerance on both sides of a side of the search's
// cells (1024 tolerances): the box (0, 0, 0) to (1, 1, 1) gives a tolerance
// of 1e-10 * sqrt(3) and a side at s = 5 cells; e = 2e-11.
TEST(Node_Checks, CoincidentAcrossCellSides) {
    const double tolerance = 1e-10 * std::sqrt(3.0), s = 5 * 1024 * tolerance, e = 2e-11;
    Mesh m;
    m.xyz = {
        0,
        0,
        0,
        1,
        1,
        1,  // 0, 1: the box
        s - e,
        0.5,
        0.5,
        s + e,
        0.5,
        0.5,  // 2, 3: across a side along x
        0.5,
        s - e,
        0.5,
        0.5,
        s + e,
        0.5,  // 4, 5: along y
        0.5,
        0.5,
        s - e,
        0.5,
        0.5,
        s + e,  // 6, 7: along z
        s - e,
        s - e,
        s - e,
        s + e,
        s + e,
        s + e,  // 8, 9: across a corner
        0.25,
        s - 0.75 * tolerance,
        0.25,
        0.25,
        s + 0.75 * tolerance,
        0.25,  // 10, 11: 1.5 tolerances apart
        s + e,
        0.5,
        0.5,  // 12: on 3, and 2 is earlier
    };
    const auto found = a2m::check::coincident_nodes(m.arrays(4), 1e-10);
    const std::size_t expected[][2] = {{3, 2}, {5, 4}, {7, 6}, {9, 8}, {12, 2}};
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t k = 0; k < found.size(); ++k) {
        EXPECT_EQ(found[k].node, expected[k][0]) << k;
        EXPECT_EQ(found[k].earlier, expected[k][1]) << k;
    }
}

// Enough nodes and elements for every worker and for the sort's parts: a
// grid of 40 x 40 x 25 nodes one apart, then a copy of each in the order
// 7919 i mod 40000, moved a third of the tolerance along one axis; 40000
// quadrilaterals of their own four nodes each, then 30000 of them again in
// that order, their nodes turned round by i mod 4.
TEST(Node_Checks, ManyCoincidentNodesAndRepeatedElements) {
    constexpr std::size_t grid = 40000, copies = 40000, repeats = 30000;
    auto original = [](std::size_t i) { return i * 7919 % grid; };
    Mesh m;
    for (std::size_t n = 0; n < grid; ++n)
        for (double v : {static_cast<double>(n % 40), static_cast<double>(n / 40 % 40), static_cast<double>(n / 1600)})
            m.xyz.push_back(v);
    const double tolerance = 1e-10 * std::sqrt(39.0 * 39 + 39 * 39 + 24 * 24);
    for (std::size_t i = 0; i < copies; ++i) {
        const std::size_t n = original(i);
        for (std::size_t c = 0; c < 3; ++c) m.xyz.push_back(m.xyz[n * 3 + c] + (c == i % 3 ? tolerance / 3 : 0));
    }
    const auto found = a2m::check::coincident_nodes(m.arrays(4), 1e-10);
    ASSERT_EQ(found.size(), copies);
    for (std::size_t i = 0; i < copies; ++i) {
        ASSERT_EQ(found[i].node, grid + i);
        ASSERT_EQ(found[i].earlier, original(i)) << i;
    }

    for (std::int32_t n = 1; n <= static_cast<std::int32_t>(4 * grid); ++n) m.nodes.push_back(n);
    for (std::size_t i = 0; i < repeats; ++i)
        for (std::size_t k = 0; k < 4; ++k)
            m.nodes.push_back(static_cast<std::int32_t>(4 * original(i) + (k + i) % 4 + 1));
    const auto repeated = a2m::check::repeated_elements(m.arrays(4));
    ASSERT_EQ(repeated.size(), repeats);
    for (std::size_t i = 0; i < repeats; ++i) {
        ASSERT_EQ(repeated[i].element, grid + i);
        ASSERT_EQ(repeated[i].earlier, original(i)) << i;
    }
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
