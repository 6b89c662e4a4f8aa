// The colours of the materials: twenty colours that stay apart for readers
// with the common colour-vision deficiencies (the Okabe-Ito colours, then
// colours of Paul Tol's muted, vibrant, light and dark schemes), material 0
// in grey. Materials after the twentieth take colours of their own: hues a
// golden angle apart at three lightnesses and two saturations.
#pragma once

#include <cstdint>

namespace a2m {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr int palette_size = 20;

// The colour of a material number; 0 and negative numbers are grey.
Rgb material_colour(std::int32_t material);

// The colour scaled by `light` (0 black, 1 the colour itself).
Rgb shaded(Rgb colour, float light);

}  // namespace a2m
