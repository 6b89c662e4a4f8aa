#include "check/Element_Validity.hpp"

#include "check/Hex_Measures.hpp"

#include <initializer_list>

namespace a2m::check {

namespace {

const double gauss = 1.0 / std::sqrt(3.0);

// The reference coordinates of the nodes.
constexpr double quad_xi[4] = {-1, 1, 1, -1}, quad_eta[4] = {-1, -1, 1, 1};

// The map's derivatives at (s, t) of the reference square.
void quad_derivatives(const Vector3 p[4], double s, double t, Vector3& ds, Vector3& dt) {
    ds = {}, dt = {};
    for (int k = 0; k < 4; ++k) {
        ds = ds + (0.25 * quad_xi[k] * (1 + quad_eta[k] * t)) * p[k];
        dt = dt + (0.25 * quad_eta[k] * (1 + quad_xi[k] * s)) * p[k];
    }
}

// The determinant at (r, s, t) times 512: each derivative as the blend of
// the four edges along its direction.
double hex_determinant(const Vector3 p[8], double r, double s, double t) {
    const double rm = 1 - r, rp = 1 + r, sm = 1 - s, sp = 1 + s, tm = 1 - t, tp = 1 + t;
    const Vector3 dr =
        (sm * tm) * (p[1] - p[0]) + (sp * tm) * (p[2] - p[3]) + (sm * tp) * (p[5] - p[4]) + (sp * tp) * (p[6] - p[7]);
    const Vector3 ds =
        (rm * tm) * (p[3] - p[0]) + (rp * tm) * (p[2] - p[1]) + (rm * tp) * (p[7] - p[4]) + (rp * tp) * (p[6] - p[5]);
    const Vector3 dt =
        (rm * sm) * (p[4] - p[0]) + (rp * sm) * (p[5] - p[1]) + (rp * sp) * (p[6] - p[2]) + (rm * sp) * (p[7] - p[3]);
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
    // At a corner the determinant is that of its three edges.
    for (const auto& k : hex_corner_edges)
        if (!(dot(p[k[0]] - p[k[1]], cross(p[k[2]] - p[k[3]], p[k[4]] - p[k[5]])) > 0))
            return Validity::corner_negative;
    return Validity::valid;
}

}  // namespace a2m::check
