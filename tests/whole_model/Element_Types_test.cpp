// Which element types the whole-model conversion takes as 4-node
// quadrilaterals, as 8-node hexahedra, and as other shapes.
#include <gtest/gtest.h>

#include "whole_model/Element_Types.hpp"

namespace {

using a2m::Element_Shape;

// The number of nodes in a name does not settle the shape, so the table sets similar names against
// each other. M3D4R and R3D4 are quadrilaterals, but C3D4, with the same "3D4", is a tetrahedron
// and counts as other. SC8R is a hexahedron, while S8R, a shell with 8 nodes, is not. Letters
// after the count, as in C3D8, C3D8R, C3D8RH and C3D8I, leave the shape unchanged, and so does the
// 5 in S4R5. C3D20R and C3D10 need the whole count read, not one digit.
TEST(Element_Types, ShapeOfEachType) {
    const struct {
        const char* type;
        Element_Shape shape;
    } cases[] = {
        {"CPS4", Element_Shape::quadrilateral4},
        {"CPS4R", Element_Shape::quadrilateral4},
        {"CPE4H", Element_Shape::quadrilateral4},
        {"CAX4R", Element_Shape::quadrilateral4},
        {"CPEG4", Element_Shape::quadrilateral4},
        {"S4R", Element_Shape::quadrilateral4},
        {"S4R5", Element_Shape::quadrilateral4},
        {"S4", Element_Shape::quadrilateral4},
        {"M3D4R", Element_Shape::quadrilateral4},
        {"R3D4", Element_Shape::quadrilateral4},
        {"SFM3D4R", Element_Shape::quadrilateral4},
        {"DC2D4", Element_Shape::quadrilateral4},
        {"COH2D4", Element_Shape::quadrilateral4},
        {"CPE4", Element_Shape::quadrilateral4},
        {"EC3D8R", Element_Shape::hexahedron8},
        {"COH3D8", Element_Shape::hexahedron8},
        {"C3D8", Element_Shape::hexahedron8},
        {"C3D8R", Element_Shape::hexahedron8},
        {"C3D8RH", Element_Shape::hexahedron8},
        {"C3D8I", Element_Shape::hexahedron8},
        {"DC3D8", Element_Shape::hexahedron8},
        {"SC8R", Element_Shape::hexahedron8},
        {"C3D4", Element_Shape::other},
        {"C3D4H", Element_Shape::other},
        {"DC3D4", Element_Shape::other},
        {"CPS8", Element_Shape::other},
        {"CPE8R", Element_Shape::other},
        {"CAX8", Element_Shape::other},
        {"S8R", Element_Shape::other},
        {"M3D8", Element_Shape::other},
        {"C3D20R", Element_Shape::other},
        {"C3D10", Element_Shape::other},
        {"CPS3", Element_Shape::other},
        {"R3D3", Element_Shape::other},
        {"S3R", Element_Shape::other},
        {"B31", Element_Shape::other},
        {"SPRINGA", Element_Shape::other},
        {"MASS", Element_Shape::other},
        {"CONN3D2", Element_Shape::other},
        {"", Element_Shape::other},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong type, each by
    // its name.
    for (const auto& c : cases) EXPECT_EQ(a2m::element_shape(c.type), c.shape) << c.type;
}

}  // namespace
