#include "whole_model/Angles.hpp"

#include <cmath>
#include <numbers>

namespace a2m {

std::array<double, 2> cos_sin_degrees(double degrees) {
    // fmod is exact; the sum with 360 rounds only for a tiny negative
    // remainder, and then to 360, which is a right angle as well.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0.0) turn += 360.0;
    const double quarter = std::floor((turn + 45.0) / 90.0);
    const double a = (turn - 90.0 * quarter) * (std::numbers::pi / 180.0);
    const double c = std::cos(a), s = std::sin(a);
    switch (static_cast<int>(quarter) % 4) {
    case 1: return {0.0 - s, c};
    case 2: return {0.0 - c, 0.0 - s};
    case 3: return {s, 0.0 - c};
    default: return {c, s};
    }
}

double degrees_of_radians(double radians) { return radians * (180.0 / std::numbers::pi); }

}  // namespace a2m
