// The continuum shapes that split into 8-node hexahedra or 4-node
// quadrilaterals: their corners, edges and faces in Abaqus's node order,
// their children as points of the parent, and the weights of the parent's
// nodes at its centre.
#pragma once

#include <array>
#include <cstdint>

#include "whole_model/Element_Types.hpp"

namespace a2m::split {

// A point of a parent that a child's node stands at: one of its corners,
// the midpoint of one of its edges, the centre of one of its faces, or its
// own centre.
struct Point_Ref {
    enum Kind : std::uint8_t { corner, edge, face, centre };
    Kind kind = corner;
    std::uint8_t index = 0;
};

struct Shape_Edge {
    std::uint8_t a = 0, b = 0;  // corners
    std::int8_t midside = -1;   // node index of its midside node; -1 when none
};

struct Shape_Face {
    std::uint8_t corners = 0;              // 3 or 4
    std::array<std::uint8_t, 4> corner{};  // cyclic, normal pointing out
    std::array<std::int8_t, 4> midside{};  // node index of the midside node of corner k to k + 1; -1 when none
};

struct Reference_Shape {
    Element_Shape shape = Element_Shape::other;
    bool solid = false;
    int corners = 0;
    int nodes = 0;
    bool quadratic = false;
    int edge_count = 0;
    std::array<Shape_Edge, 12> edges{};
    int face_count = 0;  // solids only
    std::array<Shape_Face, 6> faces{};
    // Corners in reference coordinates (x, y, z; z 0 for plane shapes).
    std::array<std::array<double, 3>, 8> reference{};
    // For each corner, the corners at the other ends of its edges, ordered
    // so that their edge vectors form a right-handed frame (a positive
    // determinant; in the plane a positive cross product).
    std::array<std::array<std::uint8_t, 3>, 8> neighbours{};
    std::array<std::array<std::uint8_t, 3>, 8> neighbour_edges{};
    // One child per corner: 8 points for a hexahedron in Abaqus C3D8 order,
    // 4 for a quadrilateral in CPS4 order.
    int children = 0;
    int child_nodes = 0;
    std::array<std::array<Point_Ref, 8>, 8> child{};
    // The weight of each node of the shape at its centre (its shape
    // functions there).
    std::array<double, 20> centre_weight{};
};

// The table of a shape; null for a shape that does not split (`other`).
const Reference_Shape* reference_shape(Element_Shape shape);

// Whether the shape is written as it stands when its region is not split
// (8-node hexahedra and 4-node quadrilaterals).
inline bool kept_shape(Element_Shape shape) {
    return shape == Element_Shape::hexahedron8 || shape == Element_Shape::quadrilateral4;
}

// The weights of a face's corner nodes and midside nodes at its centre:
// the face's own shape functions (a 3- or 4-corner face, with or without
// midside nodes).
struct Face_Weights {
    double corner = 0, midside = 0;
};
Face_Weights face_weights(int corners, bool midsides);

}  // namespace a2m::split
