#include "view/Raster.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using a2m::Rgb;

// Quadrilaterals of every size at random places and depths, many crossing
// each other: large ones, ones thinner than a pixel, ones off the picture.
std::vector<a2m::Screen_Quad> random_quads(std::size_t count, int width, int height) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(-20.0f, static_cast<float>(width) + 20.0f);
    std::uniform_real_distribution<float> y(-20.0f, static_cast<float>(height) + 20.0f);
    std::uniform_real_distribution<float> size(0.05f, 60.0f), depth(-5.0f, 5.0f);
    std::vector<a2m::Screen_Quad> quads(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float cx = x(random), cy = y(random), w = size(random), h = i % 5 == 0 ? 0.3f : size(random);
        const float d = depth(random);
        a2m::Screen_Quad& q = quads[i];
        q.corner[0] = {cx, cy, d}, q.corner[1] = {cx + w, cy + 0.2f * h, d + 0.5f};
        q.corner[2] = {cx + w, cy + h, d}, q.corner[3] = {cx - 0.1f * w, cy + h, d - 0.5f};
        q.fill = Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 200};
        q.edge = Rgb{1, 2, 3};
    }
    return quads;
}

std::vector<Rgb> pixels(const a2m::Image& image) {
    std::vector<Rgb> all;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) all.push_back(image.at(x, y));
    return all;
}

TEST(Quad_Painter, BatchesAndSidesDecidedLaterGiveTheOneBatchPicture) {
    // A mesh drawn as its records are read comes in batches, and whether
    // sides are drawn is known only after the last: the picture must be the
    // one that all the quads in one batch, the choice known, give.
    const int width = 320, height = 240;
    const auto quads = random_quads(3000, width, height);
    for (bool depth : {false, true})
        for (bool sides : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << (depth ? "depth test" : "no depth test") << (sides ? ", sides" : ", no sides"));
            a2m::Quad_Style style;
            style.depth_test = depth;
            style.edge_width = sides ? 1.5f : 0.0f;
            a2m::Image whole(width, height, Rgb{255, 255, 255});
            a2m::draw_quads(
                whole, quads.size(),
                [&](std::size_t i, a2m::Screen_Quad& q) {
                    q = quads[i];
                    return i % 7 != 3;  // some quads not drawn
                },
                style);

            style.edge_width = 1.5f;
            a2m::Image batched(width, height, Rgb{255, 255, 255});
            a2m::Quad_Painter painter(batched, style, true);
            // Batches of uneven sizes, one of them a single quad.
            const std::size_t ends[] = {1, 2, 700, 701, 2222, quads.size()};
            std::size_t from = 0;
            for (std::size_t end : ends) {
                painter.draw(end - from, [&](std::size_t i, a2m::Screen_Quad& q) {
                    q = quads[from + i];
                    return (from + i) % 7 != 3;
                });
                from = end;
            }
            painter.finish(sides, Rgb{1, 2, 3});
            EXPECT_EQ(pixels(batched), pixels(whole));
        }
}

}  // namespace
