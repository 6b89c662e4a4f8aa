#include "whole_model/Transform.hpp"

#include <cmath>
#include <numbers>

namespace a2m {

Transform make_transform(const std::array<double, 3>& translation, const std::array<double, 7>& rotation) {
    Transform t;
    t.translation = translation;
    double u[3] = {rotation[3] - rotation[0], rotation[4] - rotation[1], rotation[5] - rotation[2]};
    double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    double angle = rotation[6];
    if (length == 0.0 || angle == 0.0) return t;
    for (double& c : u) c /= length;
    double theta = angle * std::numbers::pi / 180.0;
    double c = std::cos(theta), s = std::sin(theta), v = 1.0 - c;
    // Rodrigues: R = c I + s [u]x + (1 - c) u u^T.
    t.rotates = true;
    t.axis_point = {rotation[0], rotation[1], rotation[2]};
    t.rotation = {{{c + v * u[0] * u[0], v * u[0] * u[1] - s * u[2], v * u[0] * u[2] + s * u[1]},
                   {v * u[1] * u[0] + s * u[2], c + v * u[1] * u[1], v * u[1] * u[2] - s * u[0]},
                   {v * u[2] * u[0] - s * u[1], v * u[2] * u[1] + s * u[0], c + v * u[2] * u[2]}}};
    return t;
}

}  // namespace a2m
