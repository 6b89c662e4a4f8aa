#include "view/Outer_Faces.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include "view/Mesh_Records.hpp"

namespace {

// A block of nx x ny x nz hexahedra, nodes numbered in rows; with `shuffle`
// the nodes and the elements are numbered in a random order, and each
// element's node list starts at another corner of its bottom face.
a2m::View_Mesh block(int nx, int ny, int nz, bool shuffle) {
    a2m::View_Mesh mesh;
    mesh.coordinates = 3;
    mesh.nodes_per_element = 8;
    const int nodes = (nx + 1) * (ny + 1) * (nz + 1);
    std::vector<std::int32_t> number(static_cast<std::size_t>(nodes));
    std::iota(number.begin(), number.end(), 1);
    std::mt19937 random(7);
    if (shuffle) std::shuffle(number.begin(), number.end(), random);
    mesh.xyz.assign(static_cast<std::size_t>(nodes) * 3, 0.0);
    auto id = [&](int i, int j, int k) { return number[static_cast<std::size_t>((k * (ny + 1) + j) * (nx + 1) + i)]; };
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                double* p = &mesh.xyz[static_cast<std::size_t>(id(i, j, k) - 1) * 3];
                p[0] = i, p[1] = j, p[2] = k;
            }
    std::vector<std::array<std::int32_t, 8>> elements;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                std::array<std::int32_t, 4> bottom{id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k)};
                std::array<std::int32_t, 4> top{id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1),
                                                id(i, j + 1, k + 1)};
                const int turn = shuffle ? static_cast<int>(random() % 4) : 0;
                std::rotate(bottom.begin(), bottom.begin() + turn, bottom.end());
                std::rotate(top.begin(), top.begin() + turn, top.end());
                elements.push_back({bottom[0], bottom[1], bottom[2], bottom[3], top[0], top[1], top[2], top[3]});
            }
    if (shuffle) std::shuffle(elements.begin(), elements.end(), random);
    for (const auto& e : elements) mesh.nodes.insert(mesh.nodes.end(), e.begin(), e.end()), mesh.material.push_back(1);
    return mesh;
}

// The faces met once, found by counting every face's sorted node numbers.
std::set<std::uint32_t> counted_outer_faces(const a2m::View_Mesh& mesh) {
    std::map<std::array<std::int32_t, 4>, std::vector<std::uint32_t>> seen;
    for (std::size_t e = 0; e < mesh.element_count(); ++e) {
        if (!mesh.element_is_complete(e)) continue;
        for (std::uint32_t f = 0; f < 6; ++f) {
            std::array<std::int32_t, 4> key;
            for (int k = 0; k < 4; ++k) key[static_cast<std::size_t>(k)] = mesh.element(e)[a2m::hexahedron_faces[f][k]];
            std::sort(key.begin(), key.end());
            seen[key].push_back(static_cast<std::uint32_t>(e * 6 + f));
        }
    }
    std::set<std::uint32_t> once;
    for (const auto& [key, faces] : seen)
        if (faces.size() == 1) once.insert(faces[0]);
    return once;
}

struct Block_Case {
    int nx, ny, nz;
    bool shuffle;
};

TEST(Outer_Faces, BlocksHaveTheirSurfaceOnly) {
    const Block_Case cases[] = {{1, 1, 1, false},
                                {2, 1, 1, false},
                                {2, 2, 2, false},
                                {5, 3, 4, false},
                                {5, 3, 4, true},
                                {40, 30, 20, true},
                                {200, 3, 2, true},
                                // more elements than the search reads at once
                                {52, 51, 50, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nx << "x" << c.ny << "x" << c.nz << (c.shuffle ? " shuffled" : ""));
        const a2m::View_Mesh mesh = block(c.nx, c.ny, c.nz, c.shuffle);
        const std::vector<std::uint32_t> faces = a2m::outer_faces(mesh);
        EXPECT_EQ(faces.size(), static_cast<std::size_t>(2 * (c.nx * c.ny + c.ny * c.nz + c.nx * c.nz)));
        EXPECT_EQ(std::set<std::uint32_t>(faces.begin(), faces.end()), counted_outer_faces(mesh));
        // Every outer face lies on the block's boundary.
        for (std::uint32_t code : faces) {
            const std::int32_t* n = mesh.element(code / 6);
            bool on_a_side = false;
            for (int axis = 0; axis < 3; ++axis) {
                const double limit = axis == 0 ? c.nx : axis == 1 ? c.ny : c.nz;
                for (double side : {0.0, limit}) {
                    bool all = true;
                    for (int k : a2m::hexahedron_faces[code % 6])
                        all = all &&
                              mesh.xyz[static_cast<std::size_t>(n[k] - 1) * 3 + static_cast<std::size_t>(axis)] == side;
                    on_a_side = on_a_side || all;
                }
            }
            EXPECT_TRUE(on_a_side) << code;
        }
    }
}

// The faces met once, as counted_outer_faces finds them, with their nodes
// sorted: the order the search gives.
std::vector<std::array<std::int32_t, 4>> sorted_keys(const a2m::View_Mesh& mesh) {
    std::vector<std::array<std::int32_t, 4>> keys;
    for (std::uint32_t code : counted_outer_faces(mesh)) {
        std::array<std::int32_t, 4> key;
        for (int k = 0; k < 4; ++k)
            key[static_cast<std::size_t>(k)] = mesh.element(code / 6)[a2m::hexahedron_faces[code % 6][k]];
        std::sort(key.begin(), key.end());
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(Outer_Faces, FewFacesHeldTakeTheNodesInRanges) {
    // With room for few faces at once, the search takes one range of node
    // numbers at a time (down to a single node, whose faces are held
    // whatever their number): the same faces, in the same order, with the
    // nodes and material of their element.
    struct Held_Case {
        Block_Case block;
        std::size_t held;
    };
    const Held_Case cases[] = {{{5, 3, 4, true}, 0},         {{5, 3, 4, true}, 7},     {{40, 30, 20, true}, 8000},
                               {{40, 30, 20, true}, 100000}, {{200, 3, 2, false}, 50}, {{200, 3, 2, true}, 300}};
    for (const auto& [c, held] : cases) {
        SCOPED_TRACE(::testing::Message() << c.nx << "x" << c.ny << "x" << c.nz << " held " << held);
        a2m::View_Mesh mesh = block(c.nx, c.ny, c.nz, c.shuffle);
        for (std::size_t e = 0; e < mesh.element_count(); ++e) mesh.material[e] = static_cast<std::int32_t>(e % 7);
        const auto faces = a2m::find_outer_faces(a2m::Held_Mesh_Records(mesh), {}, held);
        const auto expected = sorted_keys(mesh);
        ASSERT_EQ(faces.size(), expected.size());
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const a2m::Outer_Face& face = faces[i];
            const std::int32_t* n = mesh.element(face.code / 6);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(face.corner[k], n[a2m::hexahedron_faces[face.code % 6][k]]);
            EXPECT_EQ(face.material, static_cast<std::int32_t>(face.code / 6 % 7));
            std::array<std::int32_t, 4> key{face.corner[0], face.corner[1], face.corner[2], face.corner[3]};
            std::sort(key.begin(), key.end());
            EXPECT_EQ(key, expected[i]) << i;
        }
    }
}

TEST(Outer_Faces, EveryElementSeenOnce) {
    // The caller's look at the elements comes with the first pass: every
    // record once, however many passes the faces take.
    const a2m::View_Mesh mesh = block(6, 5, 4, true);
    for (std::size_t held : {std::size_t{3}, a2m::default_held_faces}) {
        std::vector<int> seen(mesh.element_count(), 0);
        a2m::find_outer_faces(
            a2m::Held_Mesh_Records(mesh),
            [&](unsigned, const a2m::Element_Stretch& share) {
                for (std::size_t i = 0; i < share.count; ++i) ++seen[share.first + i];
            },
            held);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<std::ptrdiff_t>(seen.size())) << held;
    }
}

TEST(Outer_Faces, OddMeshes) {
    // Twice the same element: every face is shared, none is outer.
    a2m::View_Mesh twice = block(1, 1, 1, false);
    const std::vector<std::int32_t> once = twice.nodes;
    twice.nodes.insert(twice.nodes.end(), once.begin(), once.end());
    twice.material.push_back(1);
    EXPECT_TRUE(a2m::outer_faces(twice).empty());
    // Three times: a face met three times is not an outer face either.
    a2m::View_Mesh thrice = twice;
    thrice.nodes.insert(thrice.nodes.end(), once.begin(), once.end());
    thrice.material.push_back(1);
    EXPECT_TRUE(a2m::outer_faces(thrice).empty());
    // A block of two with its second element three times: the first
    // element's five faces of its own stay outer, the shared face and the
    // copies' faces do not.
    a2m::View_Mesh two = block(2, 1, 1, false);
    const std::vector<std::int32_t> second(two.nodes.begin() + 8, two.nodes.end());
    for (int copy = 0; copy < 2; ++copy) {
        two.nodes.insert(two.nodes.end(), second.begin(), second.end());
        two.material.push_back(1);
    }
    EXPECT_EQ(a2m::outer_faces(two).size(), 5u);

    // An element that names a node without a record is left out: the block
    // of two shows the faces of the other one alone.
    a2m::View_Mesh broken = block(2, 1, 1, false);
    broken.nodes[8 + 3] = static_cast<std::int32_t>(broken.node_count()) + 1;
    EXPECT_EQ(a2m::outer_faces(broken).size(), 6u);
    broken.nodes[8 + 3] = 0;
    EXPECT_EQ(a2m::outer_faces(broken).size(), 6u);

    // A hexahedron collapsed into a wedge (nodes 3 and 4 the same, 7 and 8
    // the same): its degenerate face counts as a face like any other.
    a2m::View_Mesh wedge = block(1, 1, 1, false);
    wedge.nodes[3] = wedge.nodes[2];
    wedge.nodes[7] = wedge.nodes[6];
    EXPECT_EQ(a2m::outer_faces(wedge).size(), 6u);

    // Plane elements and empty meshes have no faces.
    a2m::View_Mesh plane;
    plane.nodes_per_element = 4;
    plane.xyz.assign(12, 0.0);
    plane.nodes = {1, 2, 3, 4};
    plane.material = {1};
    EXPECT_TRUE(a2m::outer_faces(plane).empty());
    EXPECT_TRUE(a2m::outer_faces(a2m::View_Mesh{}).empty());
}

}  // namespace
