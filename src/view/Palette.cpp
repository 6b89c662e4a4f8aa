#include "view/Palette.hpp"

#include <algorithm>
#include <cmath>

namespace a2m {

namespace {

constexpr Rgb hex(std::uint32_t value) {
    return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

constexpr Rgb no_material = hex(0xA0A0A0);

constexpr Rgb colours[palette_size] = {
    // Okabe-Ito, without its black
    hex(0xE69F00), hex(0x56B4E9), hex(0x009E73), hex(0xF0E442), hex(0x0072B2), hex(0xD55E00), hex(0xCC79A7),
    // Tol muted
    hex(0x332288), hex(0xCC6677), hex(0x117733), hex(0xDDCC77), hex(0x88CCEE), hex(0x882255), hex(0x44AA99),
    hex(0x999933), hex(0xAA4499),
    // Tol vibrant, light and dark
    hex(0xEE3377), hex(0xBBCC33), hex(0xFFAABB), hex(0x663333),
};

}  // namespace

Rgb material_colour(std::int32_t material) {
    if (material <= 0) return no_material;
    return colours[(material - 1) % palette_size];
}

Rgb shaded(Rgb colour, float light) {
    auto scale = [&](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(static_cast<float>(c) * light), 0L, 255L));
    };
    return Rgb{scale(colour.r), scale(colour.g), scale(colour.b)};
}

}  // namespace a2m
