// A flat plane model that stands off the x-y plane (a shell mesh drawn in
// 3-D): its plane, and the rotation that turns it onto x-y.
#pragma once

#include <array>
#include <optional>

#include "split/Split_Geometry.hpp"

namespace a2m::split {

using Rotation = std::array<Point, 3>;  // rows

// The unit normal of a polygon by Newell's rule (its area's direction for
// counter-clockwise corners); none when its area is zero.
std::optional<Point> polygon_normal(const Point* corners, int count);

// The rotation that turns the unit vector `normal` onto +z.
Rotation turn_onto_z(const Point& normal);

inline Point apply(const Rotation& r, const Point& p) {
    return {r[0][0] * p[0] + r[0][1] * p[1] + r[0][2] * p[2], r[1][0] * p[0] + r[1][1] * p[1] + r[1][2] * p[2],
            r[2][0] * p[0] + r[2][1] * p[1] + r[2][2] * p[2]};
}

}  // namespace a2m::split
