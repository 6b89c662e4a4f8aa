#include "whole_model/Transform.hpp"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "whole_model/Angles.hpp"

namespace a2m {

namespace {

std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string point_text(double x, double y, double z) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.17g, %.17g, %.17g)", x, y, z);
    return text;
}

// The pieces one after the other (without operator+, whose inlined copies
// GCC 12 misreads as overlapping).
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) text.append(piece);
    return text;
}

bool finite(const double* values, int count) {
    for (int k = 0; k < count; ++k)
        if (!std::isfinite(values[k])) return false;
    return true;
}

}  // namespace

Transform make_transform(const std::array<double, 3>& translation, const std::array<double, 7>& rotation,
                         std::string* fault) {
    Transform t;
    auto say = [&](const std::string& text) {
        if (fault != nullptr) {
            if (!fault->empty()) *fault += "; ";
            *fault += text;
        }
    };
    if (finite(translation.data(), 3)) {
        t.translation = translation;
    } else {
        say(joined({"is translated by ", point_text(translation[0], translation[1], translation[2]),
                    ", not a finite vector: it is not translated"}));
    }
    const double angle = rotation[6];
    if (angle == 0.0) return t;
    if (!std::isfinite(angle)) {
        say(joined({"is turned by ", number_text(angle), " degrees, not a finite angle: it is not turned"}));
        return t;
    }
    if (!finite(rotation.data(), 6)) {
        say(joined({"is turned about an axis through ", point_text(rotation[0], rotation[1], rotation[2]), " and ",
                    point_text(rotation[3], rotation[4], rotation[5]), ", not finite points: it is not turned"}));
        return t;
    }
    // The axis from a to b; halved first where the difference would
    // overflow, which leaves its direction.
    double u[3];
    for (int k = 0; k < 3; ++k)
        u[k] = rotation[static_cast<std::size_t>(k + 3)] - rotation[static_cast<std::size_t>(k)];
    if (!finite(u, 3))
        for (int k = 0; k < 3; ++k)
            u[k] = rotation[static_cast<std::size_t>(k + 3)] / 2 - rotation[static_cast<std::size_t>(k)] / 2;
    const double length = std::hypot(u[0], u[1], u[2]);
    if (length == 0.0) {
        say(joined({"is turned by ", number_text(angle), " degrees about an axis of no length (from ",
                    point_text(rotation[0], rotation[1], rotation[2]), " to itself): it is not turned"}));
        return t;
    }
    for (double& c : u) c /= length;
    // Exact at right angles: a quarter or half turn moves no node off the
    // axes by a rounding of pi, alike on every platform.
    const auto [c, s] = cos_sin_degrees(angle);
    const double v = 1.0 - c;
    // Rodrigues: R = c I + s [u]x + (1 - c) u u^T.
    t.rotates = true;
    t.axis_point = {rotation[0], rotation[1], rotation[2]};
    t.rotation = {{{c + v * u[0] * u[0], v * u[0] * u[1] - s * u[2], v * u[0] * u[2] + s * u[1]},
                   {v * u[1] * u[0] + s * u[2], c + v * u[1] * u[1], v * u[1] * u[2] - s * u[0]},
                   {v * u[2] * u[0] - s * u[1], v * u[2] * u[1] + s * u[0], c + v * u[2] * u[2]}}};
    return t;
}

}  // namespace a2m
