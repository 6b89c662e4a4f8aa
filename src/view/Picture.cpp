/*
 * Draws a mesh as an image, with a legend on the right and the elements in the area left of it. A
 * first pass over the element records gathers counts, used nodes and quality colours into
 * per-worker storage, which is then merged. Quadrilaterals need a pass over the nodes after that,
 * to find their extent and whether they lie in one plane. The heading and entries are then built,
 * because their text width fixes the room left for the mesh. One of three drawing functions fills
 * that room, and the legend is painted last.
 */
#include "view/Picture.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/Parallel.hpp"
#include "view/Legend_Text.hpp"
#include "view/Outer_Faces.hpp"
#include "view/Palette.hpp"
#include "view/Record_Stream.hpp"

namespace a2m {

namespace {

struct Vec3 {
    double x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A vector of zero length comes back as zero instead of being divided by zero. A face with no area
// therefore has a zero normal, and lit_fill gives it the darkest shade.
Vec3 unit(Vec3 a) {
    const double length = std::sqrt(dot(a, a));
    return length > 0 ? Vec3{a.x / length, a.y / length, a.z / length} : Vec3{0, 0, 0};
}

// The isometric view: towards the viewer, to the right and upwards on the
// picture.
const Vec3 towards_viewer = unit({1, 1, 1});
// The three view vectors are perpendicular to one another and of length 1, so dot products with
// them give picture coordinates and depth without distortion. A point further along +x moves left
// and down on the picture, one further along +z moves straight up.
const Vec3 view_right = unit({-1, 1, 0});
const Vec3 view_up = unit({-1, -1, 2});
// The light comes from above, a little from +x and less from +y, so that the
// three faces of a box that the view shows get three shades.
const Vec3 light = unit({0.5, 0.3, 1.0});

// Starts inside out, with infinite limits, so the first point added sets all four sides. Adding an
// untouched Box changes nothing, which lets the boxes of idle workers be merged without a test.
struct Box {
    double left = std::numeric_limits<double>::infinity(), right = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity(), top = -std::numeric_limits<double>::infinity();
    void add(double x, double y) {
        left = std::min(left, x), right = std::max(right, x);
        bottom = std::min(bottom, y), top = std::max(top, y);
    }
    void add(const Box& other) {
        left = std::min(left, other.left), right = std::max(right, other.right);
        bottom = std::min(bottom, other.bottom), top = std::max(top, other.top);
    }
    bool empty() const { return !(left <= right); }
};

// Picture placement of view coordinates (u to the right, v upwards): equal
// scales, the box centred in the area.
struct Placement {
    double scale = 1, x0 = 0, y0 = 0;
    Placement(const Box& box, int left, int top, int width, int height) {
        // For a box from 0 to 10 across and 0 to 5 up in an area of 100 by 100 at 0, 0, the scales
        // are 10 and 20 and the smaller is taken. x0 becomes 0.25 and y0 75.25, so the box covers
        // rows 25.25 to 75.25, centred in height.
        const double w = box.right - box.left, h = box.top - box.bottom;
        const double sx = w > 0 ? width / w : std::numeric_limits<double>::infinity();
        const double sy = h > 0 ? height / h : std::numeric_limits<double>::infinity();
        scale = std::min(sx, sy);
        // An extent of zero gives an infinite scale, which leaves the choice to the other
        // direction. When both are zero, as for a single point, the scale falls back to 1.
        if (!std::isfinite(scale)) scale = 1;
        // A quarter pixel off the pixel grid, so that sides on round
        // coordinates mark one row of pixels, not the two beside them.
        x0 = left + (width - w * scale) / 2 - box.left * scale + 0.25;
        y0 = top + (height - h * scale) / 2 + box.top * scale + 0.25;
    }
    float x(double u) const { return static_cast<float>(x0 + u * scale); }
    // v is subtracted because picture rows count downwards while v grows upwards.
    float y(double v) const { return static_cast<float>(y0 - v * scale); }
};

// A sum of values taken in order, in chunks of a fixed size each summed
// from zero and then added in order: the sum that threads taking whole
// chunks give, whatever their number.
class Chunked_Sum {
public:
    void add(double value) {
        partial_ += value;
        // With 150000 values, two chunks of 65536 are stored and 18928 values stay in partial_.
        // Floating-point sums depend on grouping, so changing the chunk size can change the last
        // digits of a total.
        if (++in_chunk_ == chunk) chunks_.push_back(partial_), partial_ = 0, in_chunk_ = 0;
    }
    double total() const {
        double sum = 0;
        for (double s : chunks_) sum += s;
        if (in_chunk_ > 0) sum += partial_;
        return sum;
    }

private:
    static constexpr std::size_t chunk = 65536;
    std::vector<double> chunks_;
    double partial_ = 0;
    std::size_t in_chunk_ = 0;
};

// Half the cross product of the two diagonals, in square pixels, whatever the winding. For a
// rectangle of 2 by 3 the diagonals are (2, 3) and (-2, 3), their product is 12 and the area 6.
double quad_area(const Screen_Point* q) {
    return 0.5 *
           std::fabs(static_cast<double>((q[2].x - q[0].x) * (q[3].y - q[1].y) - (q[2].y - q[0].y) * (q[3].x - q[1].x)));
}

// One pixel wide until the shorter side of the area passes 900 pixels; at 1800 it is 2.
float side_width(int width, int height) { return std::max(1.0f, static_cast<float>(std::min(width, height)) / 900.0f); }

// Compares the mean area of a face with the limit, so that sides do not cover the fills of a fine
// mesh. The test for zero faces comes first and guards the division.
bool sides_wanted(double area, double faces_seen) {
    return faces_seen > 0 && area / faces_seen >= smallest_area_with_sides;
}

// A node on the isometric picture.
Screen_Point isometric_point(const Placement& place, Vec3 p) {
    // The third value is the depth along the line of sight, in mesh units and not scaled by the
    // placement; larger means nearer to the viewer.
    return {place.x(dot(p, view_right)), place.y(dot(p, view_up)), static_cast<float>(dot(p, towards_viewer))};
}

// A face's fill in the isometric view: its colour in the light that falls
// on it from either side.
Rgb lit_fill(Rgb colour, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
    // The diagonals give a normal for a warped face too, where three corners would favour one side
    // of it. The factor runs from 0.3 to 1.0: a face across z gets about 0.90, one across x 0.60
    // and one across y 0.48.
    const Vec3 normal = unit(cross(p2 - p0, p3 - p1));
    return shaded(colour, static_cast<float>(0.3 + 0.7 * std::fabs(dot(normal, light))));
}

// The index counts from 0, so callers holding a node number subtract 1 first.
Vec3 point_at(const double* xyz, std::size_t index) {
    const double* p = xyz + index * 3;
    return {p[0], p[1], p[2]};
}

// What the first pass over the elements learns: element counts per
// material, the elements left out, and with quality the colour of each.
struct Element_Facts {
    // Each worker has its own record, so counting needs no lock. The vector grows to the largest
    // material met; numbers above the limit go to the map, as one element with material 2000000000
    // would otherwise ask for a vector of that length.
    std::vector<std::size_t> count;  // by material from 0 to most_listed_material
    std::map<std::int32_t, std::size_t> beyond;
    std::size_t below_zero = 0, incomplete = 0, invalid = 0;
};
constexpr std::int32_t most_listed_material = 1 << 16;

// The plane view: quadrilaterals in the x-y plane. `used` marks the nodes
// of complete elements.
void draw_plane(Image& image, const Mesh_Records& records, const Box& box, const std::vector<Rgb>* colours, int left,
                int top, int width, int height) {
    if (box.empty()) return;
    const Placement place(box, left, top, width, height);
    const std::size_t node_count = records.node_count();
    struct Plane_Point {
        float x, y;
    };
    // The placed points of all nodes are held, since an element may name a node from anywhere in
    // the file. Floats on the picture are enough here, because this view needs no coordinates in
    // space for shading.
    std::vector<Plane_Point> points(node_count);
    stream_nodes(records, [&](unsigned, const Node_Stretch& share) {
        for (std::size_t j = 0; j < share.count; ++j)
            points[share.first + j] = {place.x(share.xyz[j * 3]), place.y(share.xyz[j * 3 + 1])};
    });
    // The three buffers hold one stretch and are used again for the next. drawn is a vector of
    // char and not of bool, because workers write neighbouring entries at the same time and packed
    // bits would share a byte.
    std::vector<Screen_Quad> quads(std::min(stream_stretch, records.element_count()));
    std::vector<char> drawn(quads.size());
    std::vector<double> areas(quads.size());
    std::size_t complete = 0;
    Chunked_Sum area;
    Quad_Style style;
    style.edge_width = side_width(width, height);
    Quad_Painter painter(image, style, true);
    stream_elements(
        records,
        [&](unsigned, const Element_Stretch& share) {
            // The place within the stretch: the element's index in the whole mesh less the
            // stretches before it. Shares cover different elements, so their writes do not meet.
            const std::size_t at = share.first % stream_stretch;
            for (std::size_t i = 0; i < share.count; ++i) {
                const std::int32_t* n = share.nodes + i * 4;
                bool whole = true;
                // Node numbers count from 1. The test against 1 comes first, so a zero or negative
                // number is never cast to an unsigned index.
                for (int k = 0; k < 4; ++k) whole = whole && n[k] >= 1 && static_cast<std::size_t>(n[k]) <= node_count;
                drawn[at + i] = whole;
                // Cleared for incomplete elements as well, or the sum would take the area that an
                // earlier stretch left here.
                areas[at + i] = 0;
                if (!whole) continue;
                Screen_Quad& quad = quads[at + i];
                for (int k = 0; k < 4; ++k) {
                    const Plane_Point p = points[static_cast<std::size_t>(n[k] - 1)];
                    quad.corner[k] = {p.x, p.y, 0};
                }
                quad.fill = colours ? (*colours)[share.first + i] : material_colour(share.material[i]);
                quad.edge = element_side_colour;
                areas[at + i] = quad_area(quad.corner);
            }
        },
        [&](const Element_Stretch& stretch) {
            // Runs on the whole stretch after its shares, in element order, so the sum does not
            // depend on how the work was split. Incomplete elements add an area of 0 and are not
            // counted as drawn.
            for (std::size_t i = 0; i < stretch.count; ++i) area.add(areas[i]), complete += drawn[i] != 0;
            painter.draw(stretch.count, [&](std::size_t i, Screen_Quad& quad) {
                if (!drawn[i]) return false;
                quad = quads[i];
                return true;
            });
            return true;
        });
    // The mean area is known once the last stretch has been summed, so the choice to show sides is
    // made here, after the fills.
    painter.finish(sides_wanted(area.total(), static_cast<double>(complete)), element_side_colour);
}

// Quadrilaterals in space in the isometric view, every complete element a
// face, drawn as the elements are read.
void draw_shells(Image& image, const Mesh_Records& records, const Box& box, const std::vector<Rgb>* colours, int left,
                 int top, int width, int height) {
    if (box.empty()) return;
    const Placement place(box, left, top, width, height);
    const std::size_t node_count = records.node_count();
    // Full coordinates are kept instead of placed points, because lit_fill works out the normal in
    // space. This takes 24 bytes a node.
    std::vector<double> xyz(node_count * 3);
    stream_nodes(records, [&](unsigned, const Node_Stretch& share) {
        std::copy_n(share.xyz, share.count * 3, xyz.begin() + static_cast<std::ptrdiff_t>(share.first * 3));
    });
    // Workers append to their own lists, so incomplete elements simply leave no entry and no array
    // of flags is needed.
    std::vector<std::vector<Screen_Quad>> made(stream_workers());
    std::vector<std::vector<double>> made_area(stream_workers());
    std::vector<Screen_Quad> batch;
    std::size_t faces = 0;
    Chunked_Sum area;
    Quad_Style style;
    style.depth_test = true;
    style.edge_width = side_width(width, height);
    Quad_Painter painter(image, style, true);
    stream_elements(
        records,
        [&](unsigned worker, const Element_Stretch& share) {
            // The worker number picks the list; pushing to a shared one would be a data race.
            auto& quads = made[worker];
            auto& areas = made_area[worker];
            for (std::size_t i = 0; i < share.count; ++i) {
                const std::int32_t* n = share.nodes + i * 4;
                bool whole = true;
                for (int k = 0; k < 4; ++k) whole = whole && n[k] >= 1 && static_cast<std::size_t>(n[k]) <= node_count;
                if (!whole) continue;
                Vec3 p[4];
                Screen_Quad quad;
                for (int k = 0; k < 4; ++k) {
                    p[k] = point_at(xyz.data(), static_cast<std::size_t>(n[k] - 1));
                    quad.corner[k] = isometric_point(place, p[k]);
                }
                const Rgb colour = colours ? (*colours)[share.first + i] : material_colour(share.material[i]);
                quad.fill = lit_fill(colour, p[0], p[1], p[2], p[3]);
                quad.edge = element_side_colour;
                quads.push_back(quad);
                areas.push_back(quad_area(quad.corner));
            }
        },
        [&](const Element_Stretch&) {
            batch.clear();
            for (std::size_t w = 0; w < made.size(); ++w) {
                batch.insert(batch.end(), made[w].begin(), made[w].end());
                for (double a : made_area[w]) area.add(a);
                // Emptied after each stretch, or its faces would be drawn and counted again with
                // the next. Clearing keeps the capacity, which saves allocating anew.
                made[w].clear(), made_area[w].clear();
            }
            faces += batch.size();
            painter.draw(batch.size(), [&](std::size_t i, Screen_Quad& quad) {
                quad = batch[i];
                return true;
            });
            return true;
        });
    painter.finish(sides_wanted(area.total(), static_cast<double>(faces)), element_side_colour);
}

// The outer faces of hexahedra in the isometric view.
void draw_solid(Image& image, const Mesh_Records& records, const std::vector<Outer_Face>& faces,
                const std::vector<Rgb>* colours, int left, int top, int width, int height) {
    // Without faces there is nothing to measure or place, so the area keeps its background.
    if (faces.empty()) return;
    // The nodes of the faces, read once; corners by their place among them.
    std::vector<std::int32_t> nodes;
    nodes.reserve(faces.size() * 4);
    for (const Outer_Face& face : faces) nodes.insert(nodes.end(), face.corner, face.corner + 4);
    // Neighbouring faces share nodes, so sorting and removing repeats leaves one entry a node. The
    // sorted order is also what lower_bound relies on below: with nodes 5, 9, 12, a corner naming
    // node 9 gets place 1.
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    std::vector<double> xyz(nodes.size() * 3);
    read_some_nodes(records, nodes, xyz.data());
    std::vector<std::array<std::uint32_t, 4>> corner(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (int k = 0; k < 4; ++k)
            corner[i][static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(
                std::lower_bound(nodes.begin(), nodes.end(), faces[i].corner[k]) - nodes.begin());
    // The extent comes from the nodes of outer faces alone, so nodes that no drawn face uses do
    // not shrink the picture.
    Box box;
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const Vec3 p = point_at(xyz.data(), n);
        box.add(dot(p, view_right), dot(p, view_up));
    }
    if (box.empty()) return;
    const Placement place(box, left, top, width, height);
    std::vector<Screen_Point> points(nodes.size());
    for (std::size_t n = 0; n < nodes.size(); ++n) points[n] = isometric_point(place, point_at(xyz.data(), n));
    std::vector<Rgb> fill(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        // The code holds element * 6 + face, so the division gives back the element: code 20 is
        // face 2 of element 3. Quality colours are stored by element, not by face.
        const Rgb colour = colours ? (*colours)[faces[i].code / 6] : material_colour(faces[i].material);
        fill[i] = lit_fill(colour, point_at(xyz.data(), corner[i][0]), point_at(xyz.data(), corner[i][1]),
                           point_at(xyz.data(), corner[i][2]), point_at(xyz.data(), corner[i][3]));
    }
    // Builds a face from the prepared points and fills. The area sum and draw_quads both go
    // through it, so what is measured is what is drawn.
    auto quad_at = [&](std::size_t i, Screen_Quad& quad) {
        for (std::size_t k = 0; k < 4; ++k) quad.corner[k] = points[corner[i][k]];
        quad.fill = fill[i];
        quad.edge = element_side_colour;
        return true;
    };
    Chunked_Sum area;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        Screen_Quad quad;
        quad_at(i, quad);
        area.add(quad_area(quad.corner));
    }
    // About half of the outer faces of a solid face the viewer.
    Quad_Style style;
    style.depth_test = true;
    if (sides_wanted(area.total(), 0.5 * static_cast<double>(faces.size())))
        style.edge_width = side_width(width, height);
    draw_quads(image, faces.size(), quad_at, style);
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

struct Legend_Entry {
    std::int32_t material;
    std::size_t elements;
};

}  // namespace

Rgb quality_colour(double scaled_jacobian) {
    // NaN is caught before the clamp, which would pass it on to the cast to int, where the result
    // is undefined. It takes the colour of 0.
    const double t = std::isnan(scaled_jacobian) ? 0.0 : std::clamp(scaled_jacobian, 0.0, 1.0) * 4.0;
    // The scale has five colours and so four intervals. A value of 0.6 gives t = 2.4, so entries 2
    // and 3 are mixed with weight 0.4. A value of 1 gives t = 4; the limit of 3 keeps it in the
    // last interval with weight 1, not past the end of the scale.
    const int k = std::min(3, static_cast<int>(t));
    const double f = t - k;
    const Rgb a = quality_scale[k], b = quality_scale[k + 1];
    auto mix = [&](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(static_cast<double>(x) + f * (static_cast<double>(y) - x)));
    };
    return Rgb{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

Image render_picture(const View_Mesh& mesh, const Material_Names& names, int width, int height,
                     const View_Quality* quality) {
    // The temporary records object lives until the call returns, and the Image comes back by
    // value.
    return render_picture(Held_Mesh_Records(mesh), names, width, height, quality);
}

Image render_picture(const Mesh_Records& records, const Material_Names& names, int width, int height,
                     const View_Quality* quality) {
    Image image(width, height, picture_background);
    // Text grows in whole steps: a picture of 1200 by 900 gets scale 2, and from 2400 by 1800 on
    // it stays at 4. Line height and padding follow the scale.
    const int scale = std::clamp(std::min(width / 600, height / 450), 1, 4);
    const int line = text_line_height * scale;
    const int margin = std::max(4, std::min(width, height) / 45);
    const int pad = 4 * scale;

    // One pass over the elements: materials present with their element
    // counts, elements left out, the nodes that complete quadrilaterals use
    // and, by quality, every element's colour. For hexahedra it is the first
    // pass of the outer faces' search.
    const std::size_t node_count = records.node_count(), element_count = records.element_count();
    const int per = records.nodes_per_element();
    const bool solid = per == 8;
    std::vector<Element_Facts> facts(stream_workers());
    // One bit a node, 64 to a word, and for quadrilaterals only. The words are atomic because
    // elements handled by different workers can share a node, or nodes of the same word.
    std::vector<std::atomic<std::uint64_t>> used(per == 4 ? (node_count + 63) / 64 : 0);
    std::vector<Rgb> colours(quality ? element_count : 0);
    auto see = [&](unsigned worker, const Element_Stretch& share) {
        Element_Facts& mine = facts[worker];
        double values[8];
        for (std::size_t i = 0; i < share.count; ++i) {
            // Counted by material before the test for missing nodes, so the legend's counts
            // include elements that are not drawn.
            const std::int32_t m = share.material[i];
            if (m < 0) ++mine.below_zero;
            else if (m <= most_listed_material) {
                if (mine.count.size() <= static_cast<std::size_t>(m))
                    mine.count.resize(static_cast<std::size_t>(m) + 1);
                ++mine.count[static_cast<std::size_t>(m)];
            } else ++mine.beyond[m];
            const std::int32_t* n = share.nodes + i * static_cast<std::size_t>(per);
            bool whole = true;
            for (int k = 0; k < per; ++k) whole = whole && n[k] >= 1 && static_cast<std::size_t>(n[k]) <= node_count;
            if (!whole) {
                ++mine.incomplete;
                continue;
            }
            if (per == 4)
                for (int k = 0; k < 4; ++k) {
                    const auto at = static_cast<std::size_t>(n[k] - 1);
                    // Node 70 has index 69 and sets bit 5 of word 1. Relaxed order is enough,
                    // since the bits are independent and are read in a later pass.
                    used[at / 64].fetch_or(std::uint64_t{1} << (at % 64), std::memory_order_relaxed);
                }
            if (quality) {
                const bool valid = quality->measures(n, values);
                // Written by element index, so workers never touch the same entry. Incomplete
                // elements keep the default colour, which the drawing functions do not use because
                // they skip them.
                colours[share.first + i] = valid ? quality_colour(values[0]) : invalid_colour;
                mine.invalid += !valid;
            }
        }
    };
    std::vector<Outer_Face> faces;
    if (solid) faces = find_outer_faces(records, see);
    else stream_elements(records, see);

    std::vector<Legend_Entry> entries;
    std::size_t incomplete = 0, invalid = 0, below_zero = 0;
    {
        std::size_t listed = 0;
        // The workers' vectors differ in length, so the longest sets the range and shorter ones
        // count as 0 beyond their end.
        for (const auto& f : facts) listed = std::max(listed, f.count.size());
        std::map<std::int32_t, std::size_t> beyond;
        for (const auto& f : facts) {
            incomplete += f.incomplete, invalid += f.invalid, below_zero += f.below_zero;
            for (const auto& [m, n] : f.beyond) beyond[m] += n;
        }
        // Negative numbers share one entry under -1. Pushing it first, then the vector's
        // materials, then the map's, leaves the entries in increasing order without a sort.
        if (below_zero > 0) entries.push_back({-1, below_zero});
        for (std::size_t m = 0; m < listed; ++m) {
            std::size_t n = 0;
            for (const auto& f : facts) n += m < f.count.size() ? f.count[m] : 0;
            if (n > 0) entries.push_back({static_cast<std::int32_t>(m), n});
        }
        for (const auto& [m, n] : beyond) entries.push_back({m, n});
    }

    // Quadrilaterals whose nodes do not all share one z (shells) are seen
    // in the isometric view: the nodes of complete ones give the extent of
    // both views and the range of z.
    bool in_space = false;
    Box plane_box, space_box;
    if (per == 4) {
        std::vector<Box> plane(stream_workers()), space(stream_workers());
        std::vector<double> low(stream_workers(), std::numeric_limits<double>::infinity()),
            high(stream_workers(), -std::numeric_limits<double>::infinity());
        stream_nodes(records, [&](unsigned worker, const Node_Stretch& share) {
            Box p = plane[worker], q = space[worker];  // apart from the other workers' until the share ends
            double lo = low[worker], hi = high[worker];
            for (std::size_t j = 0; j < share.count; ++j) {
                const std::size_t at = share.first + j;
                // Needs the marks of the finished element pass. Skipping unmarked nodes keeps a
                // stray node from stretching the box or making a plane mesh look like one in
                // space.
                if (!(used[at / 64].load(std::memory_order_relaxed) >> (at % 64) & 1)) continue;
                const Vec3 v = point_at(share.xyz, j);
                p.add(v.x, v.y);
                q.add(dot(v, view_right), dot(v, view_up));
                lo = std::min(lo, v.z), hi = std::max(hi, v.z);
            }
            plane[worker] = p, space[worker] = q, low[worker] = lo, high[worker] = hi;
        });
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (unsigned w = 0; w < stream_workers(); ++w) {
            plane_box.add(plane[w]), space_box.add(space[w]);
            lo = std::min(lo, low[w]), hi = std::max(hi, high[w]);
        }
        // With no marked node lo stays at plus infinity and hi at minus infinity, so this is false
        // and draw_plane returns on its empty box.
        in_space = records.coordinates() == 3 && lo < hi;
    }

    std::vector<std::string> heading;
    heading.push_back(names.deck_name.empty() ? std::string("mesh") : names.deck_name);
    heading.push_back(plural(node_count, "node", "nodes") + ", " + plural(element_count, "element", "elements"));
    if (in_space) heading.push_back("quadrilaterals in space, isometric view");
    else if (per == 4) heading.push_back("plane: quadrilaterals");
    else if (solid) heading.push_back("solid: hexahedra, " + plural(faces.size(), "outer face", "outer faces"));
    else heading.push_back("no elements");
    if (incomplete > 0) heading.push_back(plural(incomplete, "element", "elements") + " not drawn: nodes missing");
    // By quality, the legend shows the colour scale in place of the
    // materials.
    if (quality) {
        heading.push_back("colour: scaled Jacobian");
        // Emptied before the loop below, so no material lines are written and the rows of the
        // colour scale become the first entries.
        entries.clear();
    }
    std::vector<std::string> entry_text;
    for (const auto& entry : entries) {
        // An entry reads, for example, "3 steel (120 elements)", or "3 (1 element)" when the
        // material has no name.
        std::string text = entry.material < 0 ? std::string("<0") : std::to_string(entry.material);
        std::string_view name = names.name_of(entry.material);
        if (!name.empty()) text.append(" ").append(name);
        else if (entry.material == 0) text.append(" no material");
        text.append(" (").append(plural(entry.elements, "element", "elements")).append(")");
        entry_text.push_back(std::move(text));
    }

    // Runs in step with entry_text: both are drawn by the same index, so a row added to one needs
    // its partner in the other.
    std::vector<Rgb> swatch_colour;
    for (const auto& entry : entries) swatch_colour.push_back(material_colour(entry.material));
    if (quality) {
        // Rows for 1, 0.75, 0.5, 0.25 and 0, the best on top. The last reads "0 and less" because
        // quality_colour clamps negative values to 0.
        for (int k = 4; k >= 0; --k) {
            const double value = k / 4.0;
            char text[32];
            std::snprintf(text, sizeof text, k == 0 ? "%g and less" : "%g", value);
            entry_text.emplace_back(text);
            swatch_colour.push_back(quality_colour(value));
        }
        entry_text.push_back("invalid (" + plural(invalid, "element", "elements") + ")");
        swatch_colour.push_back(invalid_colour);
    }
    const int swatch = line - 2 * scale;
    int legend_width = 0;
    for (const auto& text : heading) legend_width = std::max(legend_width, text_width(text, scale));
    for (const auto& text : entry_text) legend_width = std::max(legend_width, swatch + pad + text_width(text, scale));
    // At most 45 percent of the width, so a long name cannot squeeze out the mesh; draw_text is
    // given legend_right as its limit.
    legend_width = std::min(legend_width + 2 * pad, width * 45 / 100);
    const int legend_left = width - margin - legend_width;
    const int legend_right = width - margin;

    // One margin lies left of the mesh and one between it and the legend. On a very small picture
    // the result can be zero or negative, and the mesh is then left out.
    const int area_width = legend_left - 2 * margin, area_height = height - 2 * margin;
    if (area_width > 0 && area_height > 0) {
        const std::vector<Rgb>* by_quality = quality ? &colours : nullptr;
        if (solid) draw_solid(image, records, faces, by_quality, margin, margin, area_width, area_height);
        else if (in_space) draw_shells(image, records, space_box, by_quality, margin, margin, area_width, area_height);
        else if (per == 4) draw_plane(image, records, plane_box, by_quality, margin, margin, area_width, area_height);
    }

    int y = margin;
    for (const auto& text : heading) {
        draw_text(image, legend_left + pad, y, text, scale, picture_ink, legend_right);
        y += line;
    }
    y += line / 2;
    // Entries that do not fit end in one line that says how many are left.
    const int rows = std::max(0, (height - margin - y) / line);
    const bool cut = static_cast<int>(entry_text.size()) > rows;
    // The last row is given up for the closing line: with 10 entries and 6 rows, 5 are shown and
    // the line says 5 more.
    const std::size_t shown = cut ? static_cast<std::size_t>(std::max(0, rows - 1)) : entry_text.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const int x = legend_left + pad;
        // A square in ink with a smaller one in colour on top, which leaves a frame as thick as
        // the text scale, so pale colours stand out from the background.
        image.fill_rect(x, y + scale, x + swatch, y + scale + swatch, picture_ink);
        image.fill_rect(x + scale, y + 2 * scale, x + swatch - scale, y + swatch, swatch_colour[i]);
        draw_text(image, x + swatch + pad, y + 2 * scale, entry_text[i], scale, picture_ink, legend_right);
        y += line;
    }
    // Without room for a single row, the closing line is left out too.
    if (cut && rows > 0)
        draw_text(image, legend_left + pad, y,
                  "... " + plural(entry_text.size() - shown, "more material", "more materials"), scale, picture_ink,
                  legend_right);
    return image;
}

}  // namespace a2m
