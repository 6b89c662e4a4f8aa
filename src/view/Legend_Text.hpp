// Text on the picture, in a small bitmap font drawn as filled pixel blocks
// (ASCII only; other bytes show as '?').
#pragma once

#include <string_view>

#include "view/Raster.hpp"

namespace a2m {

// Height of one line of text at scale 1, in pixels.
inline constexpr int text_line_height = 12;

// Width of the text at `scale` (each font pixel `scale` picture pixels).
int text_width(std::string_view text, int scale);

// Draws the text with its top left corner at (x, y); what falls outside the
// picture or right of `clip_right` is left out.
void draw_text(Image& image, int x, int y, std::string_view text, int scale, Rgb colour, int clip_right);

}  // namespace a2m
