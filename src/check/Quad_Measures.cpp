/*
 * Measures one element from the cross products of its sides: each corner's product gives a normal,
 * and that normal's dot product with the unit normal at the centre gives a signed corner area. The
 * area and, as a rule, the two Jacobians come from these signed areas, the other measures from
 * side lengths, axes and corner normals. An element whose last two corners coincide takes its
 * Jacobians from a triangle instead.
 */
#include "check/Quad_Measures.hpp"

#include <algorithm>

namespace a2m::check {

namespace {

// A quadrilateral whose last two corners stand at the same point is measured
// as the triangle of its first three.
bool is_collapsed(const Vector3 p[4]) { return p[3].x == p[2].x && p[3].y == p[2].y && p[3].z == p[2].z; }

// The cross product is twice the triangle's area whatever the sense of the corners, so the result
// carries no sign. The factor makes an equilateral triangle 1: with sides of 1 the product is
// sqrt(3)/2, times 2/sqrt(3).
double triangle_scaled_jacobian(const Vector3 p[4]) {
    const Vector3 e0 = p[1] - p[0], e1 = p[2] - p[0], e2 = p[2] - p[1];
    const double jacobian = length(cross(e1 - e0, e2 - e1));
    const double l0 = length(e0), l1 = length(e1), l2 = length(e2);
    const double largest = std::max(l0 * l1, std::max(l1 * l2, l0 * l2));
    if (largest < tiny) return 0.0;
    return bounded(jacobian * (2.0 / std::sqrt(3.0)) / largest);
}

double triangle_area(const Vector3 p[4]) { return 0.5 * length(cross(p[1] - p[0], p[2] - p[0])); }

}  // namespace

Quad_Measures quad_measures(const Vector3 p[4]) {
    Quad_Measures m;
    const Vector3 e[4] = {p[1] - p[0], p[2] - p[1], p[3] - p[2], p[0] - p[3]};
    const double l2[4] = {length_squared(e[0]), length_squared(e[1]), length_squared(e[2]), length_squared(e[3])};
    const double l[4] = {std::sqrt(l2[0]), std::sqrt(l2[1]), std::sqrt(l2[2]), std::sqrt(l2[3])};

    // The corner areas, signed by the normal at the centre.
    Vector3 normal[4] = {cross(e[3], e[0]), cross(e[0], e[1]), cross(e[1], e[2]), cross(e[2], e[3])};
    Vector3 centre_normal = cross(e[0] - e[2], e[1] - e[3]);
    normalise(centre_normal);
    const double area[4] = {dot(centre_normal, normal[0]), dot(centre_normal, normal[1]), dot(centre_normal, normal[2]),
                            dot(centre_normal, normal[3])};

    const bool collapsed = is_collapsed(p);
    if (collapsed) {
        m.scaled_jacobian = triangle_scaled_jacobian(p);
        m.jacobian = 2.0 * triangle_area(p);
    } else {
        if (l[0] < tiny || l[1] < tiny || l[2] < tiny || l[3] < tiny) {
            m.scaled_jacobian = 0.0;
        } else {
            const double s = std::min(std::min(area[0] / (l[0] * l[3]), area[1] / (l[1] * l[0])),
                                      std::min(area[2] / (l[2] * l[1]), area[3] / (l[3] * l[2])));
            m.scaled_jacobian = bounded(s);
        }
        m.jacobian = bounded(std::min(std::min(area[0], area[1]), std::min(area[2], area[3])));
    }

    const double shortest = std::min(std::min(l2[0], l2[1]), std::min(l2[2], l2[3]));
    const double longest = std::max(std::max(l2[0], l2[1]), std::max(l2[2], l2[3]));
    m.edge_ratio = shortest < tiny ? huge : bounded(std::sqrt(longest / shortest));

    // For a flat convex element this is twice the area. Sides of 2 and 1 give 2 + 2 = 4, and the
    // ratio is 0.5 * 2 * 6 / 4 = 1.5.
    const double denominator = length(cross(e[0], e[1])) + length(cross(e[2], e[3]));
    m.aspect_ratio =
        denominator < tiny ? huge : bounded(0.5 * std::sqrt(longest) * (l[0] + l[1] + l[2] + l[3]) / denominator);

    Vector3 axis0 = p[1] + p[2] - p[3] - p[0];
    Vector3 axis1 = p[2] + p[3] - p[0] - p[1];
    if (normalise(axis0) < tiny || normalise(axis1) < tiny) m.skew = 0.0;
    else m.skew = std::fmin(std::fabs(dot(axis0, axis1)), huge);

    bool flat_corner = false;
    // Normalising overwrites the normals, so the signed areas have to be taken before this. A
    // collapsed element has zero normals at its last two corners and so ends in the first branch.
    for (auto& n : normal) flat_corner |= normalise(n) < tiny;
    if (flat_corner) {
        m.warpage = tiny;
    } else {
        const double c = std::min(dot(normal[0], normal[2]), dot(normal[1], normal[3]));
        m.warpage = bounded(c * c * c);
    }

    m.area = bounded(0.25 * (area[0] + area[1] + area[2] + area[3]));
    return m;
}

}  // namespace a2m::check
