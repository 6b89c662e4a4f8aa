// Three-component vectors of doubles for the element measures.
#pragma once

#include <cmath>

namespace a2m::check {

struct Vector3 {
    double x = 0, y = 0, z = 0;
};

inline Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator*(double s, Vector3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length_squared(Vector3 a) { return dot(a, a); }
inline double length(Vector3 a) { return std::sqrt(dot(a, a)); }
// The vector divided by its length, and that length; a vector of length 0
// stays as it is.
inline double normalise(Vector3& a) {
    const double l = length(a);
    if (l != 0) a = {a.x / l, a.y / l, a.z / l};
    return l;
}

// The thresholds of the measures: lengths and areas below `tiny` count as
// none, and results are kept within plus and minus `huge`.
inline constexpr double tiny = 1.0e-30;
inline constexpr double huge = 1.0e+30;
inline double bounded(double value) { return value > 0 ? std::fmin(value, huge) : std::fmax(value, -huge); }

}  // namespace a2m::check
