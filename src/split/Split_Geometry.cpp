/*
 * Computes the points that a split element's children stand on and tests whether parents and
 * children have positive corner determinants. element_points fills one Element_Points from the
 * element's node numbers: its nodes, a point for each edge, a centre for each face and the
 * element's own centre. corners_positive then reads that table for the parent, while
 * child_positive takes the corner points of a single child, picked out by the caller. Nothing is
 * kept between calls.
 */
#include "split/Split_Geometry.hpp"

#include <algorithm>

#include "split/New_Node_Keys.hpp"

namespace a2m::split {

namespace {

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The determinant a · (b × c): positive when the three vectors form a right-handed frame, zero
// when they lie in one plane.
double triple(const Point& a, const Point& b, const Point& c) {
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

double cross(const Point& a, const Point& b) { return a[0] * b[1] - a[1] * b[0]; }

// Σ of the points of the nodes, taken in increasing node number.
Point sorted_sum(std::uint32_t* nodes, int count, const Coordinates& xyz) {
    // Floating-point sums depend on the order of their terms, and two elements may list a shared
    // face from different corners; sorting gives both the same bits. The caller's array is
    // reordered in place.
    sort_few(nodes, count);
    Point sum{0, 0, 0};
    for (int k = 0; k < count; ++k) {
        const Point p = xyz.at(nodes[k]);
        for (int c = 0; c < 3; ++c) sum[static_cast<std::size_t>(c)] += p[static_cast<std::size_t>(c)];
    }
    return sum;
}

}  // namespace

Point edge_midpoint(const Coordinates& xyz, std::uint32_t a, std::uint32_t b) {
    if (b < a) std::swap(a, b);
    const Point pa = xyz.at(a), pb = xyz.at(b);
    return {0.5 * (pa[0] + pb[0]), 0.5 * (pa[1] + pb[1]), 0.5 * (pa[2] + pb[2])};
}

Point face_centre(const Reference_Shape& shape, int face, const std::uint32_t* nodes, const Coordinates& xyz) {
    const Shape_Face& f = shape.faces[static_cast<std::size_t>(face)];
    std::uint32_t corners[4], midsides[4];
    for (int k = 0; k < f.corners; ++k) {
        corners[k] = nodes[f.corner[static_cast<std::size_t>(k)]];
        if (shape.quadratic) midsides[k] = nodes[f.midside[static_cast<std::size_t>(k)]];
    }
    const Face_Weights w = face_weights(f.corners, shape.quadratic);
    const Point c = sorted_sum(corners, f.corners, xyz);
    // Without midside nodes the corner sum is divided by the corner count; the weights and the
    // unfilled midsides array are then not read.
    if (!shape.quadratic) {
        const double n = f.corners;
        return {c[0] / n, c[1] / n, c[2] / n};
    }
    const Point m = sorted_sum(midsides, f.corners, xyz);
    return {w.corner * c[0] + w.midside * m[0], w.corner * c[1] + w.midside * m[1], w.corner * c[2] + w.midside * m[2]};
}

Point element_centre(const Reference_Shape& shape, const std::uint32_t* nodes, const Coordinates& xyz) {
    Point sum{0, 0, 0};
    // The centre belongs to one element alone, so its nodes are added in the element's own order,
    // without sorting.
    if (!shape.quadratic) {
        for (int k = 0; k < shape.corners; ++k) {
            const Point p = xyz.at(nodes[k]);
            for (std::size_t c = 0; c < 3; ++c) sum[c] += p[c];
        }
        const double n = shape.corners;
        return {sum[0] / n, sum[1] / n, sum[2] / n};
    }
    for (int k = 0; k < shape.nodes; ++k) {
        const Point p = xyz.at(nodes[k]);
        const double w = shape.centre_weight[static_cast<std::size_t>(k)];
        for (std::size_t c = 0; c < 3; ++c) sum[c] += w * p[c];
    }
    return sum;
}

void element_points(const Reference_Shape& shape, const std::uint32_t* nodes, const Coordinates& xyz,
                    Element_Points& points) {
    for (int k = 0; k < shape.nodes; ++k) points.node[static_cast<std::size_t>(k)] = xyz.at(nodes[k]);
    for (int e = 0; e < shape.edge_count; ++e) {
        const Shape_Edge& edge = shape.edges[static_cast<std::size_t>(e)];
        // A midside node is taken where it stands, even away from the middle of its edge.
        points.edge[static_cast<std::size_t>(e)] = edge.midside >= 0
                                                       ? points.node[static_cast<std::size_t>(edge.midside)]
                                                       : edge_midpoint(xyz, nodes[edge.a], nodes[edge.b]);
    }
    for (int f = 0; f < shape.face_count; ++f)
        points.face[static_cast<std::size_t>(f)] = face_centre(shape, f, nodes, xyz);
    points.centre = element_centre(shape, nodes, xyz);
}

bool corners_positive(const Reference_Shape& shape, const Element_Points& points) {
    for (int v = 0; v < shape.corners; ++v) {
        const Point& at = points.node[static_cast<std::size_t>(v)];
        Point tangent[3];
        const int n = shape.solid ? 3 : 2;
        for (int k = 0; k < n; ++k) {
            const std::size_t kk = static_cast<std::size_t>(k);
            const Shape_Edge& edge = shape.edges[shape.neighbour_edges[static_cast<std::size_t>(v)][kk]];
            const Point& far = points.node[shape.neighbours[static_cast<std::size_t>(v)][kk]];
            if (edge.midside < 0) {
                tangent[k] = minus(far, at);
            } else {
                // The derivative of the quadratic edge at its end: 4 m - 3 a - b.
                const Point& mid = points.node[static_cast<std::size_t>(edge.midside)];
                // On a line with a = 0, b = 4 and m = 2 this gives 4, the same as b - a; with m =
                // 1 it gives 0, so the determinant vanishes and the element fails.
                for (std::size_t c = 0; c < 3; ++c) tangent[k][c] = 4 * mid[c] - 3 * at[c] - far[c];
            }
        }
        const double det = shape.solid ? triple(tangent[0], tangent[1], tangent[2]) : cross(tangent[0], tangent[1]);
        // Written as a negation so that a NaN fails along with zero and negative values.
        if (!(det > 0)) return false;
    }
    return true;
}

bool child_positive(bool solid, const Point* p) {
    if (!solid) {
        for (int v = 0; v < 4; ++v)
            if (!(cross(minus(p[(v + 1) % 4], p[v]), minus(p[(v + 3) % 4], p[v])) > 0)) return false;
        return true;
    }
    // Each corner of a C3D8 with its neighbours along x, y and z of its
    // reference frame.
    static constexpr int frame[8][3] = {{1, 3, 4}, {2, 0, 5}, {3, 1, 6}, {0, 2, 7},
                                        {7, 5, 0}, {4, 6, 1}, {5, 7, 2}, {6, 4, 3}};
    // On a unit cube corner 4 has the vectors (0, 1, 0), (1, 0, 0) and (0, 0, -1), whose
    // determinant is 1; listing 5 before 7 would turn its sign.
    for (int v = 0; v < 8; ++v)
        if (!(triple(minus(p[frame[v][0]], p[v]), minus(p[frame[v][1]], p[v]), minus(p[frame[v][2]], p[v])) > 0))
            return false;
    return true;
}

}  // namespace a2m::split
