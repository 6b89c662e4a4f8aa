// The placement of an instance: a translation, then a rotation about the
// axis through points a and b by an angle in degrees (right-handed).
#pragma once

#include <array>
#include <string>

namespace a2m {

struct Transform {
    std::array<double, 3> translation{};
    bool rotates = false;
    std::array<double, 3> axis_point{};
    std::array<std::array<double, 3>, 3> rotation{};  // rows

    bool is_identity() const {
        return !rotates && translation[0] == 0.0 && translation[1] == 0.0 && translation[2] == 0.0;
    }
    std::array<double, 3> apply(const double* point) const {
        std::array<double, 3> p{point[0] + translation[0], point[1] + translation[1], point[2] + translation[2]};
        if (!rotates) return p;
        std::array<double, 3> d{p[0] - axis_point[0], p[1] - axis_point[1], p[2] - axis_point[2]};
        std::array<double, 3> q;
        for (int i = 0; i < 3; ++i)
            q[i] = axis_point[i] + (rotation[i][0] * d[0] + rotation[i][1] * d[1] + rotation[i][2] * d[2]);
        return q;
    }
};

// The placement given by the data lines of "*Instance": the translation
// tx, ty, tz, and the rotation ax, ay, az, bx, by, bz, angle (either may be
// missing or short; missing values are 0). A translation that is not a
// finite vector translates nothing; an angle or axis point that is not a
// finite number, or an axis of no length with an angle other than 0, turns
// nothing: `fault`, when given, then says so (after the instance's name:
// "is translated by (nan, 0, 0), not a finite vector: it is not
// translated"), and stays empty otherwise.
Transform make_transform(const std::array<double, 3>& translation, const std::array<double, 7>& rotation,
                         std::string* fault = nullptr);

}  // namespace a2m
