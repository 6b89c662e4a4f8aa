#include "view/Picture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/Parallel.hpp"
#include "view/Legend_Text.hpp"
#include "view/Outer_Faces.hpp"
#include "view/Palette.hpp"

namespace a2m {

namespace {

struct Vec3 {
    double x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 unit(Vec3 a) {
    const double length = std::sqrt(dot(a, a));
    return length > 0 ? Vec3{a.x / length, a.y / length, a.z / length} : Vec3{0, 0, 0};
}

// The isometric view: towards the viewer, to the right and upwards on the
// picture.
const Vec3 towards_viewer = unit({1, 1, 1});
const Vec3 view_right = unit({-1, 1, 0});
const Vec3 view_up = unit({-1, -1, 2});
// The light comes from above, a little from +x and less from +y, so that the
// three faces of a box that the view shows get three shades.
const Vec3 light = unit({0.5, 0.3, 1.0});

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
        const double w = box.right - box.left, h = box.top - box.bottom;
        const double sx = w > 0 ? width / w : std::numeric_limits<double>::infinity();
        const double sy = h > 0 ? height / h : std::numeric_limits<double>::infinity();
        scale = std::min(sx, sy);
        if (!std::isfinite(scale)) scale = 1;
        // A quarter pixel off the pixel grid, so that sides on round
        // coordinates mark one row of pixels, not the two beside them.
        x0 = left + (width - w * scale) / 2 - box.left * scale + 0.25;
        y0 = top + (height - h * scale) / 2 + box.top * scale + 0.25;
    }
    float x(double u) const { return static_cast<float>(x0 + u * scale); }
    float y(double v) const { return static_cast<float>(y0 - v * scale); }
};

template <class Each>
Box parallel_box(std::size_t count, const Each& each) {
    const unsigned parts = static_cast<unsigned>(std::min<std::size_t>(parallel::worker_count(), count / 65536 + 1));
    std::vector<Box> boxes(parts);
    parallel::run(parts, [&](unsigned part) {
        const std::size_t first = parallel::share_begin(count, part, parts),
                          last = parallel::share_begin(count, part + 1, parts);
        Box box;  // a box of the thread's own, not beside the others' in memory
        for (std::size_t i = first; i < last; ++i) each(i, box);
        boxes[part] = box;
    });
    Box box;
    for (const auto& b : boxes) box.add(b);
    return box;
}

// The sum of value(i) over [0, count), in chunks of a fixed size added in
// order: the same sum whatever the number of threads.
template <class Value>
double parallel_sum(std::size_t count, const Value& value) {
    constexpr std::size_t chunk = 65536;
    const std::size_t chunks = (count + chunk - 1) / chunk;
    std::vector<double> sums(chunks, 0.0);
    const unsigned parts = static_cast<unsigned>(std::min<std::size_t>(parallel::worker_count(), chunks));
    parallel::run(parts, [&](unsigned part) {
        for (std::size_t c = part; c < chunks; c += parts) {
            double sum = 0;  // kept apart from the other threads' sums until the chunk ends
            for (std::size_t i = c * chunk; i < std::min(count, (c + 1) * chunk); ++i) sum += value(i);
            sums[c] = sum;
        }
    });
    double sum = 0;
    for (double s : sums) sum += s;
    return sum;
}

Vec3 node_point(const View_Mesh& mesh, std::int32_t node) {
    const double* p = &mesh.xyz[static_cast<std::size_t>(node - 1) * 3];
    return {p[0], p[1], p[2]};
}

double quad_area(const Screen_Point* q) {
    return 0.5 *
           std::fabs(static_cast<double>((q[2].x - q[0].x) * (q[3].y - q[1].y) - (q[2].y - q[0].y) * (q[3].x - q[1].x)));
}

float side_width(int width, int height) { return std::max(1.0f, static_cast<float>(std::min(width, height)) / 900.0f); }

// The fill colour of each element: its material's, or its quality's.
using Element_Colour = std::function<Rgb(std::size_t element)>;

void draw_plane(Image& image, const View_Mesh& mesh, const Element_Colour& colour_of, int left, int top, int width,
                int height) {
    const std::size_t elements = mesh.element_count();
    std::vector<char> complete(elements);
    Box box = parallel_box(elements, [&](std::size_t e, Box& b) {
        complete[e] = mesh.element_is_complete(e);
        if (!complete[e]) return;
        for (int k = 0; k < 4; ++k) {
            const Vec3 p = node_point(mesh, mesh.element(e)[k]);
            b.add(p.x, p.y);
        }
    });
    if (box.empty()) return;
    const Placement place(box, left, top, width, height);
    std::vector<Screen_Point> points(mesh.node_count());
    parallel::run(parallel::worker_count(), [&](unsigned part) {
        const unsigned parts = parallel::worker_count();
        const std::size_t first = parallel::share_begin(points.size(), part, parts),
                          last = parallel::share_begin(points.size(), part + 1, parts);
        for (std::size_t n = first; n < last; ++n)
            points[n] = {place.x(mesh.xyz[n * 3]), place.y(mesh.xyz[n * 3 + 1]), 0};
    });
    auto quad_at = [&](std::size_t e, Screen_Quad& quad) {
        if (!complete[e]) return false;
        for (int k = 0; k < 4; ++k) quad.corner[k] = points[static_cast<std::size_t>(mesh.element(e)[k] - 1)];
        quad.fill = colour_of(e);
        quad.edge = element_side_colour;
        return true;
    };
    const double drawn = parallel_sum(elements, [&](std::size_t e) { return complete[e] ? 1.0 : 0.0; });
    const double area = parallel_sum(elements, [&](std::size_t e) {
        Screen_Quad quad;
        return quad_at(e, quad) ? quad_area(quad.corner) : 0.0;
    });
    Quad_Style style;
    if (drawn > 0 && area / drawn >= smallest_area_with_sides) style.edge_width = side_width(width, height);
    draw_quads(image, elements, quad_at, style);
}

// Faces drawn in the isometric view: the outer faces of hexahedra (codes
// element * 6 + face) or quadrilaterals in space (codes: element numbers).
struct Face_List {
    const View_Mesh& mesh;
    const std::vector<std::uint32_t>& codes;
    bool hexahedra;

    std::size_t size() const { return codes.size(); }
    std::uint32_t element(std::size_t i) const { return hexahedra ? codes[i] / 6 : codes[i]; }
    std::int32_t node(std::size_t i, int k) const {
        const std::int32_t* n = mesh.element(element(i));
        return hexahedra ? n[hexahedron_faces[codes[i] % 6][k]] : n[k];
    }
};

void draw_isometric(Image& image, const Face_List& faces, const Element_Colour& colour_of, int left, int top, int width,
                    int height) {
    const View_Mesh& mesh = faces.mesh;
    Box box = parallel_box(faces.size(), [&](std::size_t i, Box& b) {
        for (int k = 0; k < 4; ++k) {
            const Vec3 p = node_point(mesh, faces.node(i, k));
            b.add(dot(p, view_right), dot(p, view_up));
        }
    });
    if (box.empty()) return;
    const Placement place(box, left, top, width, height);
    std::vector<Screen_Point> points(mesh.node_count());
    const unsigned parts = parallel::worker_count();
    parallel::run(parts, [&](unsigned part) {
        const std::size_t first = parallel::share_begin(points.size(), part, parts),
                          last = parallel::share_begin(points.size(), part + 1, parts);
        for (std::size_t n = first; n < last; ++n) {
            const Vec3 p{mesh.xyz[n * 3], mesh.xyz[n * 3 + 1], mesh.xyz[n * 3 + 2]};
            points[n] = {place.x(dot(p, view_right)), place.y(dot(p, view_up)),
                         static_cast<float>(dot(p, towards_viewer))};
        }
    });
    // The shade of every face, once; either side of a face takes the light.
    std::vector<Rgb> fill(faces.size());
    parallel::run(parts, [&](unsigned part) {
        const std::size_t first = parallel::share_begin(faces.size(), part, parts),
                          last = parallel::share_begin(faces.size(), part + 1, parts);
        for (std::size_t i = first; i < last; ++i) {
            const Vec3 normal = unit(cross(node_point(mesh, faces.node(i, 2)) - node_point(mesh, faces.node(i, 0)),
                                           node_point(mesh, faces.node(i, 3)) - node_point(mesh, faces.node(i, 1))));
            fill[i] = shaded(colour_of(faces.element(i)), static_cast<float>(0.3 + 0.7 * std::fabs(dot(normal, light))));
        }
    });
    auto quad_at = [&](std::size_t i, Screen_Quad& quad) {
        for (int k = 0; k < 4; ++k) quad.corner[k] = points[static_cast<std::size_t>(faces.node(i, k) - 1)];
        quad.fill = fill[i];
        quad.edge = element_side_colour;
        return true;
    };
    // About half of the outer faces of a solid face the viewer.
    const double area = parallel_sum(faces.size(), [&](std::size_t i) {
        Screen_Quad quad;
        quad_at(i, quad);
        return quad_area(quad.corner);
    });
    const double seen = faces.hexahedra ? 0.5 : 1.0;
    Quad_Style style;
    style.depth_test = true;
    if (!faces.codes.empty() && area / (seen * static_cast<double>(faces.size())) >= smallest_area_with_sides)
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
    const double t = std::isnan(scaled_jacobian) ? 0.0 : std::clamp(scaled_jacobian, 0.0, 1.0) * 4.0;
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
    Image image(width, height, picture_background);
    const int scale = std::clamp(std::min(width / 600, height / 450), 1, 4);
    const int line = text_line_height * scale;
    const int margin = std::max(4, std::min(width, height) / 45);
    const int pad = 4 * scale;

    // Materials present, with their element counts.
    std::vector<Legend_Entry> entries;
    std::size_t incomplete = 0;
    {
        // Counted per part, added up in part order.
        const std::size_t elements = mesh.element_count();
        const unsigned parts =
            static_cast<unsigned>(std::min<std::size_t>(parallel::worker_count(), elements / 65536 + 1));
        std::vector<std::int32_t> highest(parts, 0);
        std::vector<std::size_t> missing(parts, 0);
        parallel::run(parts, [&](unsigned part) {
            std::int32_t high = 0;
            std::size_t left_out = 0;
            for (std::size_t e = parallel::share_begin(elements, part, parts);
                 e < parallel::share_begin(elements, part + 1, parts); ++e) {
                high = std::max(high, mesh.material[e]);
                left_out += !mesh.element_is_complete(e);
            }
            highest[part] = high, missing[part] = left_out;
        });
        for (unsigned part = 0; part < parts; ++part) incomplete += missing[part];
        const std::int32_t top = *std::max_element(highest.begin(), highest.end());
        std::size_t below_zero = 0;
        if (top <= (1 << 16)) {
            std::vector<std::vector<std::size_t>> counts(parts,
                                                         std::vector<std::size_t>(static_cast<std::size_t>(top) + 2, 0));
            parallel::run(parts, [&](unsigned part) {
                std::vector<std::size_t> count(counts[part].size(), 0);
                for (std::size_t e = parallel::share_begin(elements, part, parts);
                     e < parallel::share_begin(elements, part + 1, parts); ++e)
                    ++count[static_cast<std::size_t>(std::max(mesh.material[e], -1) + 1)];
                counts[part] = std::move(count);
            });
            for (std::size_t m = 0; m < counts[0].size(); ++m) {
                std::size_t n = 0;
                for (const auto& count : counts) n += count[m];
                if (m == 0) below_zero = n;
                else if (n > 0) entries.push_back({static_cast<std::int32_t>(m - 1), n});
            }
        } else {
            std::map<std::int32_t, std::size_t> count;
            for (std::int32_t m : mesh.material) m < 0 ? ++below_zero : ++count[m];
            for (const auto& [m, n] : count) entries.push_back({m, n});
        }
        if (below_zero > 0) entries.insert(entries.begin(), {-1, below_zero});
    }
    const bool solid = mesh.nodes_per_element == 8;
    std::vector<std::uint32_t> faces;
    if (solid) faces = outer_faces(mesh);
    // Quadrilaterals whose nodes do not all share one z (shells) are seen
    // in the isometric view too, every one of them a face.
    bool in_space = false;
    if (mesh.nodes_per_element == 4 && mesh.coordinates == 3) {
        double low = std::numeric_limits<double>::infinity(), high = -low;
        for (std::size_t e = 0; e < mesh.element_count(); ++e) {
            if (!mesh.element_is_complete(e)) continue;
            faces.push_back(static_cast<std::uint32_t>(e));
            for (int k = 0; k < 4; ++k) {
                const double z = mesh.xyz[static_cast<std::size_t>(mesh.element(e)[k] - 1) * 3 + 2];
                low = std::min(low, z), high = std::max(high, z);
            }
        }
        in_space = low < high;
        if (!in_space) faces.clear();
    }

    std::vector<std::string> heading;
    heading.push_back(names.deck_name.empty() ? std::string("mesh") : names.deck_name);
    heading.push_back(plural(mesh.node_count(), "node", "nodes") + ", " +
                      plural(mesh.element_count(), "element", "elements"));
    if (in_space) heading.push_back("quadrilaterals in space, isometric view");
    else if (mesh.nodes_per_element == 4) heading.push_back("plane: quadrilaterals");
    else if (solid) heading.push_back("solid: hexahedra, " + plural(faces.size(), "outer face", "outer faces"));
    else heading.push_back("no elements");
    if (incomplete > 0) heading.push_back(plural(incomplete, "element", "elements") + " not drawn: nodes missing");
    // By quality, the legend shows the colour scale in place of the
    // materials.
    Element_Colour colour_of = [&](std::size_t e) { return material_colour(mesh.material[e]); };
    std::size_t invalid = 0;
    if (quality) {
        std::vector<std::uint8_t> valid(mesh.element_count(), 1);
        const std::size_t elements = mesh.element_count();
        const unsigned parts =
            static_cast<unsigned>(std::min<std::size_t>(parallel::worker_count(), elements / 65536 + 1));
        std::vector<double> sj(elements, 0.0);
        std::vector<std::size_t> counts(parts, 0);
        parallel::run(parts, [&](unsigned part) {
            double values[8];
            for (std::size_t e = parallel::share_begin(elements, part, parts);
                 e < parallel::share_begin(elements, part + 1, parts); ++e) {
                if (!mesh.element_is_complete(e)) continue;
                valid[e] = quality->measures(e, values) ? 1 : 0;
                sj[e] = values[0];
                counts[part] += valid[e] == 0;
            }
        });
        for (std::size_t c : counts) invalid += c;
        colour_of = [valid = std::move(valid), sj = std::move(sj)](std::size_t e) {
            return valid[e] ? quality_colour(sj[e]) : invalid_colour;
        };
        heading.push_back("colour: scaled Jacobian");
        entries.clear();
    }
    std::vector<std::string> entry_text;
    for (const auto& entry : entries) {
        std::string text = entry.material < 0 ? std::string("<0") : std::to_string(entry.material);
        std::string_view name = names.name_of(entry.material);
        if (!name.empty()) text.append(" ").append(name);
        else if (entry.material == 0) text.append(" no material");
        text.append(" (").append(plural(entry.elements, "element", "elements")).append(")");
        entry_text.push_back(std::move(text));
    }

    std::vector<Rgb> swatch_colour;
    for (const auto& entry : entries) swatch_colour.push_back(material_colour(entry.material));
    if (quality) {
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
    legend_width = std::min(legend_width + 2 * pad, width * 45 / 100);
    const int legend_left = width - margin - legend_width;
    const int legend_right = width - margin;

    const int area_width = legend_left - 2 * margin, area_height = height - 2 * margin;
    if (area_width > 0 && area_height > 0) {
        if (solid || in_space)
            draw_isometric(image, Face_List{mesh, faces, solid}, colour_of, margin, margin, area_width, area_height);
        else if (mesh.nodes_per_element == 4)
            draw_plane(image, mesh, colour_of, margin, margin, area_width, area_height);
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
    const std::size_t shown = cut ? static_cast<std::size_t>(std::max(0, rows - 1)) : entry_text.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const int x = legend_left + pad;
        image.fill_rect(x, y + scale, x + swatch, y + scale + swatch, picture_ink);
        image.fill_rect(x + scale, y + 2 * scale, x + swatch - scale, y + swatch, swatch_colour[i]);
        draw_text(image, x + swatch + pad, y + 2 * scale, entry_text[i], scale, picture_ink, legend_right);
        y += line;
    }
    if (cut && rows > 0)
        draw_text(image, legend_left + pad, y,
                  "... " + plural(entry_text.size() - shown, "more material", "more materials"), scale, picture_ink,
                  legend_right);
    return image;
}

}  // namespace a2m
