// The outer faces of a mesh of hexahedra: the faces that belong to one
// element only. Faces are bucketed by their smallest node number, so the
// work grows linearly with the number of elements.
#pragma once

#include <cstdint>
#include <vector>

#include "view/Mesh_Readback.hpp"

namespace a2m {

// The six faces of a hexahedron as positions in its node list (nodes 1 to 4
// one end, 5 to 8 the other), each ordered to face outwards.
inline constexpr int hexahedron_faces[6][4] = {
    {0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7},
};

// The outer faces of the complete hexahedra of the mesh (elements whose node
// numbers all name node records), each as element * 6 + face, in increasing
// order of their smallest node number. Two faces are the same face when they
// have the same four node numbers, in any order.
std::vector<std::uint32_t> outer_faces(const View_Mesh& mesh);

}  // namespace a2m
