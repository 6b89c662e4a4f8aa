#include "check/Element_Validity.hpp"

#include <initializer_list>

namespace a2m::check {

namespace {

const double gauss = 1.0 / std::sqrt(3.0);

// The reference coordinates of the nodes.
constexpr double quad_xi[4] = {-1, 1, 1, -1}, quad_eta[4] = {-1, -1, 1, 1};
constexpr double hex_xi[8] = {-1, 1, 1, -1, -1, 1, 1, -1};
constexpr double hex_eta[8] = {-1, -1, 1, 1, -1, -1, 1, 1};
constexpr double hex_zeta[8] = {-1, -1, -1, -1, 1, 1, 1, 1};

// The map's derivatives at (s, t) of the reference square.
void quad_derivatives(const Vector3 p[4], double s, double t, Vector3& ds, Vector3& dt) {
    ds = {}, dt = {};
    for (int k = 0; k < 4; ++k) {
        ds = ds + (0.25 * quad_xi[k] * (1 + quad_eta[k] * t)) * p[k];
        dt = dt + (0.25 * quad_eta[k] * (1 + quad_xi[k] * s)) * p[k];
    }
}

double hex_determinant(const Vector3 p[8], double r, double s, double t) {
    Vector3 dr, ds, dt;
    for (int k = 0; k < 8; ++k) {
        dr = dr + (0.125 * hex_xi[k] * (1 + hex_eta[k] * s) * (1 + hex_zeta[k] * t)) * p[k];
        ds = ds + (0.125 * hex_eta[k] * (1 + hex_xi[k] * r) * (1 + hex_zeta[k] * t)) * p[k];
        dt = dt + (0.125 * hex_zeta[k] * (1 + hex_xi[k] * r) * (1 + hex_eta[k] * s)) * p[k];
    }
    return dot(dr, cross(ds, dt));
}

}  // namespace

Validity quad_validity(const Vector3 p[4], bool plane) {
    Vector3 normal{0, 0, 1};
    if (!plane) {
        Vector3 ds, dt;
        quad_derivatives(p, 0, 0, ds, dt);
        normal = cross(ds, dt);
        if (normalise(normal) < tiny) return Validity::invalid;
    }
    auto determinant = [&](double s, double t) {
        Vector3 ds, dt;
        quad_derivatives(p, s, t, ds, dt);
        return dot(cross(ds, dt), normal);
    };
    for (double s : {-gauss, gauss})
        for (double t : {-gauss, gauss})
            if (!(determinant(s, t) > 0)) return Validity::invalid;
    for (int k = 0; k < 4; ++k)
        if (!(determinant(quad_xi[k], quad_eta[k]) > 0)) return Validity::corner_negative;
    return Validity::valid;
}

Validity hex_validity(const Vector3 p[8]) {
    for (double r : {-gauss, gauss})
        for (double s : {-gauss, gauss})
            for (double t : {-gauss, gauss})
                if (!(hex_determinant(p, r, s, t) > 0)) return Validity::invalid;
    for (int k = 0; k < 8; ++k)
        if (!(hex_determinant(p, hex_xi[k], hex_eta[k], hex_zeta[k]) > 0)) return Validity::corner_negative;
    return Validity::valid;
}

}  // namespace a2m::check
