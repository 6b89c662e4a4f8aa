// What the run knows about the mesh it converted beyond the two mesh files:
// the deck's name and, where a stage knows one, a name for each material
// number (the element set that gave it, or the material's own name). The
// picture's legend shows them.
// Any stage may fill it; a material without a name shows its number alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace a2m {

struct Material_Names {
    std::string deck_name;           // the deck's file name, without its folder
    std::vector<std::string> names;  // names[k]: the name of material k; empty when unknown

    void set(std::int32_t material, std::string_view name);
    std::string_view name_of(std::int32_t material) const;
};

}  // namespace a2m
