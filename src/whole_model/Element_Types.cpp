#include "whole_model/Element_Types.hpp"

namespace a2m {

namespace {

// Families whose every member has the shape: the type name begins with one
// of these (C3D8 covers C3D8R, C3D8H, C3D8I, C3D8RH, C3D8T, ...).
constexpr std::string_view hexahedron_families[] = {
    "C3D8", "DC3D8", "DCC3D8", "AC3D8", "EC3D8", "SC8", "COH3D8", "GK3D8", "Q3D8", "CSS8",
};
constexpr std::string_view quadrilateral_families[] = {
    "CPS4",   "CPE4",  "CAX4",   "CPEG4", "CGPE4", "CGAX4",  "S4",     "M3D4", "R3D4", "SFM3D4", "DC2D4",
    "DCC2D4", "DCAX4", "DCCAX4", "AC2D4", "ACAX4", "COH2D4", "COHAX4", "F3D4", "DS4",  "GKPS4",  "GKPE4",
};

// Continuum families whose node count follows the name: solids and plane,
// shell and membrane elements.
constexpr std::string_view solid_families[] = {"C3D", "DC3D", "DCC3D", "AC3D"};
constexpr std::string_view plane_families[] = {
    "CPS", "CPE", "CAX", "CPEG", "CGPE", "CGAX", "DC2D", "DCC2D", "DCAX", "DCCAX", "AC2D", "ACAX", "S", "M3D", "DS",
};
// Never converted when every continuum element is: rigid and surface
// elements carry no material.
constexpr std::string_view rigid_or_surface_families[] = {"R3D", "R2D", "RAX", "SFM"};

bool in_family(std::string_view type, std::string_view family) {
    if (!type.starts_with(family)) return false;
    // The family's node count must not go on in more digits (CPE4 is no
    // prefix of a CPE40).
    return type.size() == family.size() || type[family.size()] < '0' || type[family.size()] > '9';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The node count written right after the family's name (0 when the name
// goes on otherwise); variable-node elements (C3D15V) count as none.
int count_after(std::string_view type, std::string_view family) {
    if (!type.starts_with(family)) return 0;
    std::size_t at = family.size();
    int count = 0;
    for (; at < type.size() && is_digit(type[at]) && count < 100; ++at) count = count * 10 + (type[at] - '0');
    if (at < type.size() && type[at] == 'V') return 0;
    return count;
}

}  // namespace

Element_Shape element_shape(std::string_view upper_type) {
    for (auto family : hexahedron_families)
        if (in_family(upper_type, family)) return Element_Shape::hexahedron8;
    for (auto family : quadrilateral_families)
        if (in_family(upper_type, family)) return Element_Shape::quadrilateral4;
    return Element_Shape::other;
}

Element_Shape continuum_shape(std::string_view upper_type) {
    for (auto family : rigid_or_surface_families)
        if (upper_type.starts_with(family)) return Element_Shape::other;
    for (auto family : solid_families) {
        switch (count_after(upper_type, family)) {
        case 4: return Element_Shape::tetrahedron4;
        case 10: return Element_Shape::tetrahedron10;
        case 6: return Element_Shape::wedge6;
        case 15: return Element_Shape::wedge15;
        case 8: return Element_Shape::hexahedron8;
        case 20: return Element_Shape::hexahedron20;
        default: break;
        }
    }
    if (in_family(upper_type, "SC6")) return Element_Shape::wedge6;
    if (in_family(upper_type, "STRI3")) return Element_Shape::triangle3;
    if (in_family(upper_type, "STRI65")) return Element_Shape::triangle6;
    for (auto family : plane_families) {
        switch (count_after(upper_type, family)) {
        case 3: return Element_Shape::triangle3;
        case 6: return Element_Shape::triangle6;
        case 4: return Element_Shape::quadrilateral4;
        case 8: return Element_Shape::quadrilateral8;
        default: break;
        }
    }
    return element_shape(upper_type);
}

}  // namespace a2m
