// The quality measures of an 8-node hexahedron, as the common mesh quality
// library defines them in the form that VTK 9.1's mesh quality filter
// computes: nodes 1 to 4 around one end, counter-clockwise seen from the
// other end, nodes 5 to 8 above them in the same order.
#pragma once

#include "check/Vector3.hpp"

namespace a2m::check {

struct Hex_Measures {
    double scaled_jacobian = 0;       // smallest Jacobian of the centre and the corners over its three edges' lengths
    double jacobian = 0;              // smallest of the centre's (an eighth of the volume's scale) and the corners'
    double edge_ratio = 0;            // longest of the first six edges over the shortest of all twelve
    double max_aspect_frobenius = 0;  // largest Frobenius condition number of the corners' Jacobians, 1 for a cube
    double volume = 0;                // the Jacobian at the centre times 8
};

Hex_Measures hex_measures(const Vector3 node[8]);
// Measure k alone, in the order of Hex_Measures (0 the scaled Jacobian).
double hex_measure(const Vector3 node[8], int k);

// The edges from each corner along the element's three directions, in the
// order that gives a positive triple product for a right-handed element:
// corner k's edges are node[c[k][0]] - node[c[k][1]], node[c[k][2]] -
// node[c[k][3]], node[c[k][4]] - node[c[k][5]].
inline constexpr int hex_corner_edges[8][6] = {
    {1, 0, 3, 0, 4, 0}, {1, 0, 2, 1, 5, 1}, {2, 3, 2, 1, 6, 2}, {2, 3, 3, 0, 7, 3},
    {5, 4, 7, 4, 4, 0}, {5, 4, 6, 5, 5, 1}, {6, 7, 6, 5, 6, 2}, {6, 7, 7, 4, 7, 3},
};

}  // namespace a2m::check
