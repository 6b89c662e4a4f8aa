#include "whole_model/Element_Types.hpp"

namespace a2m {

namespace {

// Families whose every member has the shape: the type name begins with one
// of these (C3D8 covers C3D8R, C3D8H, C3D8I, C3D8RH, C3D8T, ...).
constexpr std::string_view hexahedron_families[] = {
    "C3D8", "DC3D8", "DCC3D8", "AC3D8", "EC3D8", "SC8", "COH3D8", "GK3D8", "Q3D8", "CSS8",
};
constexpr std::string_view quadrilateral_families[] = {
    "CPS4", "CPE4", "CAX4", "CPEG4", "CGPE4", "CGAX4", "S4", "M3D4", "R3D4", "SFM3D4", "DC2D4", "DCC2D4",
    "DCAX4", "DCCAX4", "AC2D4", "ACAX4", "COH2D4", "COHAX4", "F3D4", "DS4", "GKPS4", "GKPE4",
};

bool in_family(std::string_view type, std::string_view family) {
    if (!type.starts_with(family)) return false;
    // The family's node count must not go on in more digits (CPE4 is no
    // prefix of a CPE40).
    return type.size() == family.size() || type[family.size()] < '0' || type[family.size()] > '9';
}

}  // namespace

Element_Shape element_shape(std::string_view upper_type) {
    for (auto family : hexahedron_families)
        if (in_family(upper_type, family)) return Element_Shape::hexahedron8;
    for (auto family : quadrilateral_families)
        if (in_family(upper_type, family)) return Element_Shape::quadrilateral4;
    return Element_Shape::other;
}

}  // namespace a2m
