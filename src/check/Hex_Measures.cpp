#include "check/Hex_Measures.hpp"

#include <algorithm>

namespace a2m::check {

namespace {

constexpr int hex_edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// |A| |A^-1| for the matrix A of three edges (3 for three orthogonal edges
// of one length); `huge` where A's determinant is not positive.
double condition(Vector3 a, Vector3 b, Vector3 c) {
    const double det = dot(a, cross(b, c));
    if (det <= tiny) return huge;
    const double edges = length_squared(a) + length_squared(b) + length_squared(c);
    const double faces = length_squared(cross(a, b)) + length_squared(cross(b, c)) + length_squared(cross(c, a));
    return std::sqrt(edges * faces) / det;
}

}  // namespace

Hex_Measures hex_measures(const Vector3 n[8]) {
    Hex_Measures m;
    // The derivatives at the centre, each 4 times as large as the mean edge.
    const Vector3 xi = (n[1] + n[2] + n[5] + n[6]) - (n[0] + n[3] + n[4] + n[7]);
    const Vector3 eta = (n[2] + n[3] + n[6] + n[7]) - (n[0] + n[1] + n[4] + n[5]);
    const Vector3 zeta = (n[4] + n[5] + n[6] + n[7]) - (n[0] + n[1] + n[2] + n[3]);
    const double centre = dot(xi, cross(eta, zeta));
    m.volume = bounded(centre / 64.0);

    double jacobian = centre / 64.0;
    double scaled = huge;
    bool degenerate = false;
    {
        const double a = length_squared(xi), b = length_squared(eta), c = length_squared(zeta);
        if (a <= tiny || b <= tiny || c <= tiny) degenerate = true;
        else scaled = centre / std::sqrt(a * b * c);
    }
    double frobenius = 0.0;
    for (const auto& k : hex_corner_edges) {
        const Vector3 a = n[k[0]] - n[k[1]], b = n[k[2]] - n[k[3]], c = n[k[4]] - n[k[5]];
        const double det = dot(a, cross(b, c));
        jacobian = std::min(jacobian, det);
        const double la = length_squared(a), lb = length_squared(b), lc = length_squared(c);
        if (la <= tiny || lb <= tiny || lc <= tiny) degenerate = true;
        else scaled = std::min(scaled, det / std::sqrt(la * lb * lc));
        frobenius = std::max(frobenius, condition(a, b, c));
    }
    m.jacobian = bounded(jacobian);
    m.scaled_jacobian = degenerate ? huge : bounded(scaled);
    // A third of the largest: 1 for a cube, and a third of `huge` where a
    // corner is not positive, as VTK 9.1 gives it.
    m.max_aspect_frobenius = bounded(frobenius / 3.0);

    // VTK 9.1 takes the longest of the first six edges only (the four of
    // the first end and two of the other), and the shortest of all twelve.
    double shortest = huge, longest = 0;
    for (int k = 0; k < 12; ++k) {
        const double l = length_squared(n[hex_edges[k][1]] - n[hex_edges[k][0]]);
        shortest = std::min(shortest, l);
        if (k < 6) longest = std::max(longest, l);
    }
    m.edge_ratio = shortest < tiny ? huge : bounded(std::sqrt(longest / shortest));
    return m;
}

}  // namespace a2m::check
