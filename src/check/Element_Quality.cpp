/*
 * Gathers an element's corner points from the mesh arrays and hands them to the quadrilateral or
 * hexahedron formulas, chosen by whether an element has 8 nodes. The results are laid out as plain
 * arrays whose positions match the name tables here, so an index means the same measure in both.
 * Completeness has to be checked before corners are fetched, since the fetch itself tests no node
 * number.
 */
#include "check/Element_Quality.hpp"

#include <algorithm>

#include "check/Hex_Measures.hpp"
#include "check/Quad_Measures.hpp"

namespace a2m::check {

namespace {

// Serves as the upper end of ranges that have only a lower limit.
constexpr double unbounded = 1.0e300;

// The order must stay that of the value lists built from Quad_Measures below; a row moved here
// alone would put a title on another measure's numbers.
constexpr Measure_Info quad_info[] = {
    {"scaled_jacobian", "scaled Jacobian", true, 0.3, 1.0},
    {"jacobian", "Jacobian", true, 0.0, unbounded},
    {"edge_ratio", "edge ratio", true, 1.0, 1.3},
    {"aspect_ratio", "aspect ratio", true, 1.0, 1.3},
    {"skew", "skew", true, 0.0, 0.5},
    {"warpage", "warpage", false, 0.0, 0.0},
    {"area", "area", true, 0.0, unbounded},
};

// Same order as the hexahedron value lists below and as the cases of hex_measure, which picks by
// this index.
constexpr Measure_Info hex_info[] = {
    {"scaled_jacobian", "scaled Jacobian", true, 0.5, 1.0},
    {"jacobian", "Jacobian", true, 0.0, unbounded},
    {"edge_ratio", "edge ratio", false, 0.0, 0.0},
    {"max_aspect_frobenius", "max aspect Frobenius", true, 1.0, 3.0},
    {"volume", "volume", true, 0.0, unbounded},
};

// Node numbers count from 1 and records from 0, so number 1 reads record 0. A number outside 1 to
// `nodes` would read outside the coordinates.
template <int count>
void corners(const Mesh_Arrays& mesh, std::size_t e, Vector3 (&p)[count]) {
    const std::int32_t* n = mesh.element(e);
    for (int k = 0; k < count; ++k) {
        const auto at = static_cast<std::size_t>(n[k] - 1);
        p[k] = {mesh.coordinate(at, 0), mesh.coordinate(at, 1), mesh.coordinate(at, 2)};
    }
}

}  // namespace

// The test against 1 comes first because 0 would pass the unsigned comparison with `nodes`.
bool Mesh_Arrays::is_complete(std::size_t e) const {
    const std::int32_t* n = element(e);
    for (int k = 0; k < per_element; ++k)
        if (n[k] < 1 || static_cast<std::uint64_t>(n[k]) > nodes) return false;
    return true;
}

// `last` is not included: with 4 nodes per element, records 2 to 5 copy the 12 numbers at
// positions 8 to 19. The range must lie within the mesh, and `nodes` must have space for it.
bool Array_Records::read(std::size_t first, std::size_t last, std::int32_t* nodes, std::string&) const {
    const auto per = static_cast<std::size_t>(mesh_.per_element);
    std::copy(mesh_.element_nodes + first * per, mesh_.element_nodes + last * per, nodes);
    return true;
}

// Any count other than 8 gets the quadrilateral table, including the 0 of a mesh without element
// records.
std::span<const Measure_Info> measures_of(int per_element) {
    if (per_element == 8) return hex_info;
    return quad_info;
}

// A hexahedron sets the first five values only; the last two keep what the caller had there.
void element_measures(const Mesh_Arrays& mesh, std::size_t e, double (&values)[most_measures]) {
    if (mesh.per_element == 8) {
        Vector3 p[8];
        corners(mesh, e, p);
        const Hex_Measures m = hex_measures(p);
        const double hex[] = {m.scaled_jacobian, m.jacobian, m.edge_ratio, m.max_aspect_frobenius, m.volume};
        std::copy(hex, hex + 5, values);
    } else {
        Vector3 p[4];
        corners(mesh, e, p);
        const Quad_Measures m = quad_measures(p);
        const double quad[] = {m.scaled_jacobian, m.jacobian, m.edge_ratio, m.aspect_ratio, m.skew, m.warpage, m.area};
        std::copy(quad, quad + 7, values);
    }
}

// The validity comes from the same corner points but is judged apart from the measures. For a
// hexahedron the last two values stay at their initial 0.
Element_Quality element_quality(const Mesh_Arrays& mesh, std::size_t e) {
    Element_Quality q;
    if (mesh.per_element == 8) {
        Vector3 p[8];
        corners(mesh, e, p);
        const Hex_Measures m = hex_measures(p);
        const double values[] = {m.scaled_jacobian, m.jacobian, m.edge_ratio, m.max_aspect_frobenius, m.volume};
        for (int k = 0; k < 5; ++k) q.value[k] = values[k];
        q.validity = hex_validity(p);
    } else {
        Vector3 p[4];
        corners(mesh, e, p);
        const Quad_Measures m = quad_measures(p);
        const double values[] = {m.scaled_jacobian, m.jacobian, m.edge_ratio, m.aspect_ratio, m.skew,
                                 m.warpage,         m.area};
        for (int k = 0; k < 7; ++k) q.value[k] = values[k];
        // `plane` decides whether the sign is taken against the z axis or against the element's
        // own normal at its centre.
        q.validity = quad_validity(p, mesh.plane);
    }
    return q;
}

// A hexahedron computes just the measure asked for, while a quadrilateral computes all seven and
// picks one, so `k` must be 0 to 6 there.
double element_measure(const Mesh_Arrays& mesh, std::size_t e, int k) {
    if (mesh.per_element == 8) {
        Vector3 p[8];
        corners(mesh, e, p);
        return hex_measure(p, k);
    }
    Vector3 p[4];
    corners(mesh, e, p);
    const Quad_Measures m = quad_measures(p);
    const double values[] = {m.scaled_jacobian, m.jacobian, m.edge_ratio, m.aspect_ratio, m.skew, m.warpage, m.area};
    return values[k];
}

}  // namespace a2m::check
