// Cosine and sine of angles in degrees, the same bytes on every platform's
// mathematics at right angles.
#pragma once

#include <array>

namespace a2m {

// The cosine and sine of an angle in degrees. The angle is brought into
// [0, 360) exactly and then within 45 degrees of the nearest right angle, so
// that multiples of 90 degrees give 0, 1 and -1 exactly, and the library's
// cosine and sine see only small arguments, which every library computes
// alike.
std::array<double, 2> cos_sin_degrees(double degrees);

// An angle in radians (such as one of std::atan2) in degrees: pi, pi / 2
// and their multiples by small integers become whole degrees exactly.
double degrees_of_radians(double radians);

}  // namespace a2m
