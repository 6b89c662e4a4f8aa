// The outer faces of a mesh of hexahedra: the faces that belong to one
// element only. The element records are streamed, not held: a first pass
// keeps the faces met an odd number of times so far (a face met again
// leaves), a second counts the uses of the faces left. The room the faces
// held take stays within a limit; beyond it, the search takes the faces of
// one range of node numbers at a time, one pass more each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "view/Mesh_Readback.hpp"
#include "view/Record_Stream.hpp"

namespace a2m {

// The six faces of a hexahedron as positions in its node list (nodes 1 to 4
// one end, 5 to 8 the other), each ordered to face outwards.
inline constexpr int hexahedron_faces[6][4] = {
    {0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7},
};

struct Outer_Face {
    std::uint32_t code = 0;       // element * 6 + face
    std::int32_t corner[4] = {};  // node numbers, in the order of hexahedron_faces
    std::int32_t material = 0;    // the element's
};

// Room for faces in the tables of the search, by default: 24 bytes each,
// a face taking between two and four.
inline constexpr std::size_t default_held_faces = std::size_t{1} << 21;

// The outer faces of the complete hexahedra of the records (elements whose
// node numbers all name node records), in increasing order of their node
// numbers sorted (the smallest first). Two faces are the same face when
// they have the same four node numbers, in any order. `see_element`, when
// given, sees every element record once (in the first pass).
std::vector<Outer_Face> find_outer_faces(const Mesh_Records& records, const Element_Share_Work& see_element = {},
                                         std::size_t held_faces = default_held_faces);

// The codes of the outer faces of a mesh held in memory, in that order.
std::vector<std::uint32_t> outer_faces(const View_Mesh& mesh);

}  // namespace a2m
