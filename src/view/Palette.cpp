/*
 * Maps material numbers to colours and scales a colour by a light factor. Numbers 1 to 20 index a
 * fixed table, larger ones get a computed hue that from_hsl turns into bytes, and the rest share
 * one grey. No state is kept, so a number gives the same colour at each call.
 */
#include "view/Palette.hpp"

#include <algorithm>
#include <cmath>

namespace a2m {

namespace {

// The casts keep the low byte after each shift: 0xE69F00 gives r 0xE6, g 0x9F, b 0x00.
constexpr Rgb hex(std::uint32_t value) {
    return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value)};
}

constexpr Rgb no_material = hex(0xA0A0A0);

constexpr Rgb colours[palette_size] = {
    // Okabe-Ito, without its black
    hex(0xE69F00),
    hex(0x56B4E9),
    hex(0x009E73),
    hex(0xF0E442),
    hex(0x0072B2),
    hex(0xD55E00),
    hex(0xCC79A7),
    // Tol muted
    hex(0x332288),
    hex(0xCC6677),
    hex(0x117733),
    hex(0xDDCC77),
    hex(0x88CCEE),
    hex(0x882255),
    hex(0x44AA99),
    hex(0x999933),
    hex(0xAA4499),
    // Tol vibrant, light and dark
    hex(0xEE3377),
    hex(0xBBCC33),
    hex(0xFFAABB),
    hex(0x663333),
};

// A colour from hue (degrees), saturation and lightness (0 to 1).
Rgb from_hsl(double hue, double saturation, double lightness) {
    const double chroma = (1 - std::fabs(2 * lightness - 1)) * saturation;
    const double h = hue / 60.0;
    const double x = chroma * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    // h picks one of six sectors of 60 degrees; the caller keeps the hue below 360.
    if (h < 1) r = chroma, g = x;
    else if (h < 2) r = x, g = chroma;
    else if (h < 3) g = chroma, b = x;
    else if (h < 4) g = x, b = chroma;
    else if (h < 5) r = x, b = chroma;
    else r = chroma, b = x;
    const double m = lightness - chroma / 2;
    auto byte = [&](double c) { return static_cast<std::uint8_t>(std::clamp(std::lround((c + m) * 255.0), 0L, 255L)); };
    return Rgb{byte(r), byte(g), byte(b)};
}

}  // namespace

Rgb material_colour(std::int32_t material) {
    if (material <= 0) return no_material;
    if (material <= palette_size) return colours[material - 1];
    // Further materials: hues a golden angle apart, over three lightnesses
    // and two saturations, so that neighbours in number stay apart.
    const auto k = static_cast<std::int64_t>(material) - palette_size - 1;
    const double hue = std::fmod(static_cast<double>(k) * 137.50776405003785 + 17.0, 360.0);
    constexpr double lightness[3] = {0.50, 0.66, 0.36};
    constexpr double saturation[2] = {0.80, 0.55};
    // The pairs repeat after six: k = 0 (material 21) has hue 17, saturation 0.80 and lightness
    // 0.50; k = 3 has saturation 0.55 and lightness 0.50 again.
    return from_hsl(hue, saturation[(k / 3) % 2], lightness[k % 3]);
}

Rgb shaded(Rgb colour, float light) {
    auto scale = [&](std::uint8_t c) {
        // The clamp stops a light above 1 from wrapping the byte: 200 at 1.5 gives 300, stored as
        // 255.
        return static_cast<std::uint8_t>(std::clamp(std::lround(static_cast<float>(c) * light), 0L, 255L));
    };
    return Rgb{scale(colour.r), scale(colour.g), scale(colour.b)};
}

}  // namespace a2m
