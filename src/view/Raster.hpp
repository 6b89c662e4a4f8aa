// The picture's pixels and the drawing of filled quadrilaterals into them:
// each quadrilateral as two triangles, optionally with its four sides drawn
// in a darker colour and a depth buffer that keeps the nearest surface.
// A quadrilateral thinner than a pixel is drawn along its sides, so that it
// shows at least one pixel wide.
// The rows that the quadrilaterals reach are split into bands drawn by
// several threads at once; every band takes the quadrilaterals in the same
// order, so the picture does not depend on the number of threads.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/Parallel.hpp"
#include "view/Palette.hpp"

namespace a2m {

class Image {
public:
    Image(int width, int height, Rgb background);
    int width() const { return width_; }
    int height() const { return height_; }
    const std::uint8_t* data() const { return rgb_.data(); }

    void set(int x, int y, Rgb colour) {
        std::uint8_t* p =
            &rgb_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3];
        p[0] = colour.r, p[1] = colour.g, p[2] = colour.b;
    }
    Rgb at(int x, int y) const {
        const std::uint8_t* p =
            &rgb_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3];
        return Rgb{p[0], p[1], p[2]};
    }
    // The pixels x0 <= x < x1, y0 <= y < y1 that lie in the picture.
    void fill_rect(int x0, int y0, int x1, int y1, Rgb colour);

private:
    int width_, height_;
    std::vector<std::uint8_t> rgb_;
};

// A corner on the picture: pixel coordinates (the centre of pixel (i, j) is
// at i + 0.5, j + 0.5) and a depth, larger nearer to the viewer.
struct Screen_Point {
    float x = 0, y = 0, depth = 0;
};

struct Screen_Quad {
    Screen_Point corner[4];
    Rgb fill;
    Rgb edge;
};

struct Quad_Style {
    bool depth_test = false;  // keep the nearest surface; otherwise later quads cover earlier ones
    float edge_width = 0;     // width of the sides in pixels; 0 draws none
};

// Draws quadrilaterals onto an image in batches, each batch as draw_quads
// draws it, the depth buffer kept from one batch to the next: batches drawn
// one after another give the picture that one batch of all their quads
// gives. With `sides_later`, the sides are not drawn in their colour yet:
// each pixel remembers whether its last quad marked it as a side (of the
// style's edge_width), and finish() colours those pixels or leaves them in
// their quad's fill, the choice of a caller that knows only at the end
// whether sides are wanted.
class Quad_Painter {
public:
    Quad_Painter(Image& image, Quad_Style style, bool sides_later = false)
        : image_(image), style_(style), sides_later_(sides_later) {
        const std::size_t pixels =
            static_cast<std::size_t>(std::max(image.width(), 0)) * static_cast<std::size_t>(std::max(image.height(), 0));
        if (style.depth_test) depth_.assign(pixels, -std::numeric_limits<float>::infinity());
        if (sides_later) on_side_.assign(pixels, 0);
    }

    // Draws quads 0 to count - 1; quad_at(i, quad) fills `quad` and returns
    // false for a quad that is not drawn.
    template <class Quad_At>
    void draw(std::size_t count, const Quad_At& quad_at);

    // With sides_later: pixels last marked as a side take `side` when
    // `with_sides`.
    void finish(bool with_sides, Rgb side) {
        if (!sides_later_ || !with_sides) return;
        for (int y = 0; y < image_.height(); ++y)
            for (int x = 0; x < image_.width(); ++x)
                if (on_side_[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width()) +
                             static_cast<std::size_t>(x)])
                    image_.set(x, y, side);
    }

private:
    Image& image_;
    Quad_Style style_;
    bool sides_later_;
    std::vector<float> depth_;
    std::vector<std::uint8_t> on_side_;
};

// Draws quads 0 to count - 1 as one batch of a Quad_Painter.
template <class Quad_At>
void draw_quads(Image& image, std::size_t count, const Quad_At& quad_at, Quad_Style style) {
    Quad_Painter(image, style).draw(count, quad_at);
}

template <class Quad_At>
void Quad_Painter::draw(std::size_t count, const Quad_At& quad_at) {
    Image& image = image_;
    const Quad_Style style = style_;
    std::vector<float>& depth = depth_;
    const int width = image.width(), height = image.height();
    if (width <= 0 || height <= 0 || count == 0) return;
    // A side through pixel boundaries marks the pixels on both of its sides.
    const float half_edge = style.edge_width > 0 ? style.edge_width * 0.5f + 1e-3f : 0.0f;
    // The rows each quad may reach, found once, so that a band passes over
    // the quads of other bands without looking at their corners; and the
    // rows that the quads reach together, split into the bands: a batch of
    // quads in one strip of the picture is drawn by all the threads too.
    const unsigned workers = parallel::worker_count();
    const auto quad_parts = static_cast<unsigned>(std::clamp<std::size_t>(count / 4096, 1, workers));
    std::vector<int> top_row(count), bottom_row(count);
    std::vector<int> lowest(quad_parts, height), highest(quad_parts, -1);
    parallel::run(quad_parts, [&](unsigned part) {
        Screen_Quad quad;
        int low = height, high = -1;
        for (std::size_t i = parallel::share_begin(count, part, quad_parts);
             i < parallel::share_begin(count, part + 1, quad_parts); ++i) {
            const bool drawn = quad_at(i, quad);
            const Screen_Point* q = quad.corner;
            const float top = std::min({q[0].y, q[1].y, q[2].y, q[3].y}) - 1;
            const float bottom = std::max({q[0].y, q[1].y, q[2].y, q[3].y}) + 1;
            if (!drawn || !(bottom >= 0 && top <= static_cast<float>(height))) {
                top_row[i] = height, bottom_row[i] = -1;  // no row
                continue;
            }
            auto row_of = [&](float y) { return static_cast<int>(std::clamp(y, 0.0f, static_cast<float>(height - 1))); };
            top_row[i] = row_of(top), bottom_row[i] = row_of(bottom);
            low = std::min(low, top_row[i]), high = std::max(high, bottom_row[i]);
        }
        lowest[part] = low, highest[part] = high;
    });
    const int first_row = *std::min_element(lowest.begin(), lowest.end());
    const int last_row = *std::max_element(highest.begin(), highest.end());
    if (first_row > last_row) return;
    const auto rows = static_cast<std::size_t>(last_row - first_row + 1);
    // Bands of eight rows at least: a quad reaches a few rows (one more on
    // either side), and every band it reaches draws it.
    const auto parts = static_cast<unsigned>(std::clamp<std::size_t>(rows / 8, 1, workers));

    parallel::run(parts, [&](unsigned part) {
        const int band_top = first_row + static_cast<int>(parallel::share_begin(rows, part, parts));
        const int band_end = first_row + static_cast<int>(parallel::share_begin(rows, part + 1, parts));
        Screen_Quad quad;
        // Triangle (a, b, c) of the quad; side_ab and side_bc tell which of
        // its sides are sides of the quad (the third side of both triangles
        // is the quad's diagonal).
        auto triangle = [&](const Screen_Point& a, const Screen_Point& b, const Screen_Point& c, bool side_ab,
                            bool side_bc, bool side_ca) {
            const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (!(std::fabs(area) > 0)) return;
            const float top = std::min({a.y, b.y, c.y}), bottom = std::max({a.y, b.y, c.y});
            const float left = std::min({a.x, b.x, c.x}), right = std::max({a.x, b.x, c.x});
            const int y0 = std::max(band_top, static_cast<int>(std::ceil(top - 0.5f)));
            const int y1 = std::min(band_end - 1, static_cast<int>(std::floor(bottom - 0.5f)));
            const int x0 = std::max(0, static_cast<int>(std::ceil(left - 0.5f)));
            const int x1 = std::min(width - 1, static_cast<int>(std::floor(right - 0.5f)));
            if (y0 > y1 || x0 > x1) return;
            const float sign = area > 0 ? 1.0f : -1.0f;
            const float inv_area = 1.0f / area;
            auto length = [](const Screen_Point& p, const Screen_Point& q) { return std::hypot(q.x - p.x, q.y - p.y); };
            // Edge distances are edge functions divided by side lengths.
            const float inv_bc = side_bc ? 1.0f / length(b, c) : 0, inv_ca = side_ca ? 1.0f / length(c, a) : 0,
                        inv_ab = side_ab ? 1.0f / length(a, b) : 0;
            for (int y = y0; y <= y1; ++y) {
                const float py = static_cast<float>(y) + 0.5f;
                for (int x = x0; x <= x1; ++x) {
                    const float px = static_cast<float>(x) + 0.5f;
                    const float wa = ((c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x)) * sign;
                    const float wb = ((a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x)) * sign;
                    const float wc = ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) * sign;
                    if (wa < 0 || wb < 0 || wc < 0) continue;
                    if (style.depth_test) {
                        const float d = (wa * a.depth + wb * b.depth + wc * c.depth) * inv_area * sign;
                        float& held = depth[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                            static_cast<std::size_t>(x)];
                        if (!(d > held)) continue;
                        held = d;
                    }
                    bool on_side = false;
                    if (half_edge > 0)
                        on_side = (side_bc && wa * inv_bc <= half_edge) || (side_ca && wb * inv_ca <= half_edge) ||
                                  (side_ab && wc * inv_ab <= half_edge);
                    if (sides_later_) {
                        on_side_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(x)] = on_side;
                        image.set(x, y, quad.fill);
                    } else {
                        image.set(x, y, on_side ? quad.edge : quad.fill);
                    }
                }
            }
        };
        // A side as the pixels it passes through, in the fill colour.
        auto line = [&](const Screen_Point& a, const Screen_Point& b) {
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float span = std::max(std::fabs(dx), std::fabs(dy));
            if (!(span < 1.0e6f)) return;
            const int steps = static_cast<int>(std::ceil(span)) + 1;
            for (int s = 0; s <= steps; ++s) {
                const float t = static_cast<float>(s) / static_cast<float>(steps);
                const float fx = std::floor(a.x + t * dx), fy = std::floor(a.y + t * dy);
                if (!(fy >= static_cast<float>(band_top) && fy < static_cast<float>(band_end) && fx >= 0 &&
                      fx < static_cast<float>(width)))
                    continue;
                const int x = static_cast<int>(fx), y = static_cast<int>(fy);
                if (style.depth_test) {
                    const float d = a.depth + t * (b.depth - a.depth);
                    float& held =
                        depth[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
                    if (!(d > held)) continue;
                    held = d;
                }
                if (sides_later_)
                    on_side_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                        0;
                image.set(x, y, quad.fill);
            }
        };
        for (std::size_t i = 0; i < count; ++i) {
            if (top_row[i] >= band_end || bottom_row[i] < band_top) continue;
            quad_at(i, quad);
            const Screen_Point* q = quad.corner;
            triangle(q[0], q[1], q[2], true, true, false);
            triangle(q[0], q[2], q[3], false, true, true);
            // A quad thinner than a pixel may hold no pixel centre: its
            // sides are drawn, so that it shows at least one pixel wide.
            float longest = 0;
            for (int k = 0; k < 4; ++k)
                longest = std::max(longest, std::hypot(q[(k + 1) % 4].x - q[k].x, q[(k + 1) % 4].y - q[k].y));
            const float doubled =
                std::fabs((q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[1].y - q[0].y) * (q[2].x - q[0].x)) +
                std::fabs((q[2].x - q[0].x) * (q[3].y - q[0].y) - (q[2].y - q[0].y) * (q[3].x - q[0].x));
            if (!(0.5f * doubled >= longest))
                for (int k = 0; k < 4; ++k) line(q[k], q[(k + 1) % 4]);
        }
    });
}

}  // namespace a2m
