// The element shapes that Morvex holds, told by Abaqus element type names.
#pragma once

#include <string_view>

namespace a2m {

enum class Element_Shape { quadrilateral4, hexahedron8, other };

// The shape of an element type (upper-case name): 4-node quadrilaterals
// (CPS4R, S4R, M3D4, ...), 8-node hexahedra (C3D8R, SC8R, ...), or another
// shape (triangles, tetrahedra, quadratic elements, beams, springs, ...).
Element_Shape element_shape(std::string_view upper_type);

// Nodes an element of the shape has (0 for other shapes).
inline int shape_nodes(Element_Shape shape) {
    return shape == Element_Shape::quadrilateral4 ? 4 : shape == Element_Shape::hexahedron8 ? 8 : 0;
}

}  // namespace a2m
