// The element shapes that Morvex holds, told by Abaqus element type names,
// and the continuum shapes that can be split into them.
#pragma once

#include <string_view>

namespace a2m {

enum class Element_Shape {
    quadrilateral4,
    hexahedron8,
    other,
    // Shapes that are split into the two above (with --split only).
    triangle3,
    triangle6,
    quadrilateral8,
    tetrahedron4,
    tetrahedron10,
    wedge6,
    wedge15,
    hexahedron20,
};

// The shape of an element type (upper-case name): 4-node quadrilaterals
// (CPS4R, S4R, M3D4, ...), 8-node hexahedra (C3D8R, SC8R, ...), or another
// shape (triangles, tetrahedra, quadratic elements, beams, springs, ...).
Element_Shape element_shape(std::string_view upper_type);

// The shape of an element type when continuum elements of every shape are
// split: solids (C3D4, C3D10, C3D6, C3D15, C3D8, C3D20 and their DC3D,
// AC3D, ... relatives), plane, shell and membrane elements by their node
// count (CPS3, CPE6M, CAX8R, S3, S8R, M3D4, ...). Rigid and surface
// elements (R3D4, SFM3D4, ...), elements with face or centre nodes (C3D27,
// S9R5, ...) and all others are `other`.
Element_Shape continuum_shape(std::string_view upper_type);

// Nodes an element of the shape has (0 for other shapes).
inline int shape_nodes(Element_Shape shape) {
    switch (shape) {
    case Element_Shape::quadrilateral4: return 4;
    case Element_Shape::hexahedron8: return 8;
    case Element_Shape::triangle3: return 3;
    case Element_Shape::triangle6: return 6;
    case Element_Shape::quadrilateral8: return 8;
    case Element_Shape::tetrahedron4: return 4;
    case Element_Shape::tetrahedron10: return 10;
    case Element_Shape::wedge6: return 6;
    case Element_Shape::wedge15: return 15;
    case Element_Shape::hexahedron20: return 20;
    case Element_Shape::other: return 0;
    }
    return 0;
}

// Whether the shape is a solid (a hexahedron, wedge or tetrahedron).
inline bool solid_shape(Element_Shape shape) {
    return shape == Element_Shape::hexahedron8 || shape == Element_Shape::hexahedron20 ||
           shape == Element_Shape::tetrahedron4 || shape == Element_Shape::tetrahedron10 ||
           shape == Element_Shape::wedge6 || shape == Element_Shape::wedge15;
}

}  // namespace a2m
