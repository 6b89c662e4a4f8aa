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

// The derivatives at the centre, each 4 times as large as the mean edge.
struct Centre {
    Vector3 xi, eta, zeta;
    double det;
};
Centre centre_of(const Vector3 n[8]) {
    Centre c;
    c.xi = (n[1] + n[2] + n[5] + n[6]) - (n[0] + n[3] + n[4] + n[7]);
    c.eta = (n[2] + n[3] + n[6] + n[7]) - (n[0] + n[1] + n[4] + n[5]);
    c.zeta = (n[4] + n[5] + n[6] + n[7]) - (n[0] + n[1] + n[2] + n[3]);
    c.det = dot(c.xi, cross(c.eta, c.zeta));
    return c;
}

double hex_volume(const Vector3 n[8]) { return bounded(centre_of(n).det / 64.0); }

double hex_jacobian(const Vector3 n[8]) {
    double jacobian = centre_of(n).det / 64.0;
    for (const auto& k : hex_corner_edges)
        jacobian = std::min(jacobian, dot(n[k[0]] - n[k[1]], cross(n[k[2]] - n[k[3]], n[k[4]] - n[k[5]])));
    return bounded(jacobian);
}

double hex_scaled_jacobian(const Vector3 n[8]) {
    const Centre c = centre_of(n);
    double scaled = huge;
    {
        const double a = length_squared(c.xi), b = length_squared(c.eta), d = length_squared(c.zeta);
        if (a <= tiny || b <= tiny || d <= tiny) return huge;
        scaled = c.det / std::sqrt(a * b * d);
    }
    for (const auto& k : hex_corner_edges) {
        const Vector3 a = n[k[0]] - n[k[1]], b = n[k[2]] - n[k[3]], d = n[k[4]] - n[k[5]];
        const double la = length_squared(a), lb = length_squared(b), ld = length_squared(d);
        if (la <= tiny || lb <= tiny || ld <= tiny) return huge;
        scaled = std::min(scaled, dot(a, cross(b, d)) / std::sqrt(la * lb * ld));
    }
    return bounded(scaled);
}

double hex_max_aspect_frobenius(const Vector3 n[8]) {
    double frobenius = 0.0;
    for (const auto& k : hex_corner_edges)
        frobenius = std::max(frobenius, condition(n[k[0]] - n[k[1]], n[k[2]] - n[k[3]], n[k[4]] - n[k[5]]));
    // A third of the largest: 1 for a cube, and a third of `huge` where a
    // corner is not positive, as VTK 9.1 gives it.
    return bounded(frobenius / 3.0);
}

double hex_edge_ratio(const Vector3 n[8]) {
    // VTK 9.1 takes the longest of the first six edges only (the four of
    // the first end and two of the other), and the shortest of all twelve.
    double shortest = huge, longest = 0;
    for (int k = 0; k < 12; ++k) {
        const double l = length_squared(n[hex_edges[k][1]] - n[hex_edges[k][0]]);
        shortest = std::min(shortest, l);
        if (k < 6) longest = std::max(longest, l);
    }
    return shortest < tiny ? huge : bounded(std::sqrt(longest / shortest));
}

}  // namespace

Hex_Measures hex_measures(const Vector3 n[8]) {
    // The measures above in one pass over the centre and the corners: the
    // same operations on the same values, each corner's edges, lengths
    // and triple product made once.
    Hex_Measures m;
    const Centre c = centre_of(n);
    double jacobian = c.det / 64.0;
    double scaled = huge;
    bool scaled_is_huge = false;
    {
        const double a = length_squared(c.xi), b = length_squared(c.eta), d = length_squared(c.zeta);
        if (a <= tiny || b <= tiny || d <= tiny) scaled_is_huge = true;
        else scaled = c.det / std::sqrt(a * b * d);
    }
    double frobenius = 0.0;
    for (const auto& k : hex_corner_edges) {
        const Vector3 a = n[k[0]] - n[k[1]], b = n[k[2]] - n[k[3]], d = n[k[4]] - n[k[5]];
        const double det = dot(a, cross(b, d));
        jacobian = std::min(jacobian, det);
        const double la = length_squared(a), lb = length_squared(b), ld = length_squared(d);
        if (!scaled_is_huge) {
            if (la <= tiny || lb <= tiny || ld <= tiny) scaled_is_huge = true;
            else scaled = std::min(scaled, det / std::sqrt(la * lb * ld));
        }
        double condition = huge;
        if (!(det <= tiny)) {
            const double edges = la + lb + ld;
            const double faces = length_squared(cross(a, b)) + length_squared(cross(b, d)) + length_squared(cross(d, a));
            condition = std::sqrt(edges * faces) / det;
        }
        frobenius = std::max(frobenius, condition);
    }
    m.scaled_jacobian = scaled_is_huge ? huge : bounded(scaled);
    m.jacobian = bounded(jacobian);
    m.edge_ratio = hex_edge_ratio(n);
    m.max_aspect_frobenius = bounded(frobenius / 3.0);
    m.volume = bounded(c.det / 64.0);
    return m;
}

double hex_measure(const Vector3 n[8], int k) {
    switch (k) {
    case 0: return hex_scaled_jacobian(n);
    case 1: return hex_jacobian(n);
    case 2: return hex_edge_ratio(n);
    case 3: return hex_max_aspect_frobenius(n);
    default: return hex_volume(n);
    }
}

}  // namespace a2m::check
