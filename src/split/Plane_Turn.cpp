/*
 * Finds the unit normal of a polygon and builds the rotation that carries such a normal onto +z.
 */
#include "split/Plane_Turn.hpp"

#include <cmath>

namespace a2m::split {

std::optional<Point> polygon_normal(const Point* corners, int count) {
    Point n{0, 0, 0};
    for (int k = 0; k < count; ++k) {
        const Point& a = corners[k];
        const Point& b = corners[(k + 1) % count];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Written as a negation so that a NaN length is refused too, along with zero.
    if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
    return Point{n[0] / length, n[1] / length, n[2] / length};
}

Rotation turn_onto_z(const Point& n) {
    // Rodrigues' rotation about n x z by the angle between them.
    const double c = n[2];
    if (c > 1 - 1e-15) return {Point{1, 0, 0}, Point{0, 1, 0}, Point{0, 0, 1}};
    // Has to be caught before k is computed, since its divisor 1 + c goes to zero here.
    if (c < -1 + 1e-15) return {Point{1, 0, 0}, Point{0, -1, 0}, Point{0, 0, -1}};  // half a turn about x
    const Point v{n[1], -n[0], 0};                                                  // n x z
    const double k = 1 / (1 + c);
    // For n = (1, 0, 0), c = 0, v = (0, -1, 0) and k = 1 give the rows (0, 0, -1), (0, 1, 0) and
    // (1, 0, 0), which take n to (0, 0, 1).
    return {Point{1 - k * v[1] * v[1], k * v[0] * v[1], v[1]}, Point{k * v[0] * v[1], 1 - k * v[0] * v[0], -v[0]},
            Point{-v[1], v[0], 1 - k * (v[0] * v[0] + v[1] * v[1])}};
}

}  // namespace a2m::split
