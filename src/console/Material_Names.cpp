/*
 * Keeps material names in a vector indexed by material number.
 */
#include "console/Material_Names.hpp"

namespace a2m {

void Material_Names::set(std::int32_t material, std::string_view name) {
    if (material < 0) return;
    const auto k = static_cast<std::size_t>(material);
    // Naming material 5 first makes six entries, with 0 to 4 empty.
    if (names.size() <= k) names.resize(k + 1);
    names[k].assign(name);
}

std::string_view Material_Names::name_of(std::int32_t material) const {
    if (material < 0 || static_cast<std::size_t>(material) >= names.size()) return {};
    // The view points into `names` and may dangle once set changes it.
    return names[static_cast<std::size_t>(material)];
}

}  // namespace a2m
