/*
 * Allocates an image in its background colour and fills clipped rectangles.
 */
#include "view/Raster.hpp"

namespace a2m {

Image::Image(int width, int height, Rgb background)
    : width_(width), height_(height), rgb_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    for (std::size_t i = 0; i < rgb_.size(); i += 3)
        rgb_[i] = background.r, rgb_[i + 1] = background.g, rgb_[i + 2] = background.b;
}

void Image::fill_rect(int x0, int y0, int x1, int y1, Rgb colour) {
    // The clipping must come first because set() does no bounds check; a rectangle wholly outside
    // ends up with an empty range.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, width_), y1 = std::min(y1, height_);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) set(x, y, colour);
}

}  // namespace a2m
