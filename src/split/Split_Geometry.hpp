// Where the nodes of a split element's children stand: edge midpoints,
// face centres and the element's centre by the element's own shape
// functions, each computed from its nodes in a fixed order (increasing node
// number for what elements share), so that every element that reaches a
// point computes the same value; and the signs of the corner Jacobian
// determinants of parents and children.
#pragma once

#include <array>
#include <cstdint>

#include "split/Reference_Shapes.hpp"

namespace a2m::split {

using Point = std::array<double, 3>;

// Coordinates of node n at xyz[3 n], xyz[3 n + 1], xyz[3 n + 2].
struct Coordinates {
    const double* xyz = nullptr;
    Point at(std::uint32_t node) const {
        return {xyz[3 * std::size_t{node}], xyz[3 * std::size_t{node} + 1], xyz[3 * std::size_t{node} + 2]};
    }
};

// The midpoint of an edge without a midside node: 0.5 (a + b).
Point edge_midpoint(const Coordinates& xyz, std::uint32_t a, std::uint32_t b);

// The centre of face `face` of an element of the shape with nodes `nodes`
// (node numbers in the element's order).
Point face_centre(const Reference_Shape& shape, int face, const std::uint32_t* nodes, const Coordinates& xyz);

// The centre of an element.
Point element_centre(const Reference_Shape& shape, const std::uint32_t* nodes, const Coordinates& xyz);

// Every point of an element that its children use.
struct Element_Points {
    std::array<Point, 20> node{};
    std::array<Point, 12> edge{};
    std::array<Point, 6> face{};
    Point centre{};
    const Point& operator[](Point_Ref ref) const {
        switch (ref.kind) {
        case Point_Ref::corner: return node[ref.index];
        case Point_Ref::edge: return edge[ref.index];
        case Point_Ref::face: return face[ref.index];
        case Point_Ref::centre: break;
        }
        return centre;
    }
};
void element_points(const Reference_Shape& shape, const std::uint32_t* nodes, const Coordinates& xyz,
                    Element_Points& points);

// Whether the Jacobian determinant is positive at every corner of the
// element (in the plane: of x and y).
bool corners_positive(const Reference_Shape& shape, const Element_Points& points);

// Whether it is positive at every corner of a child (8 points of a C3D8,
// or 4 of a CPS4).
bool child_positive(bool solid, const Point* corners);

}  // namespace a2m::split
