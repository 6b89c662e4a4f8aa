#include "view/Picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "view/Palette.hpp"
#include "view/Record_Stream.hpp"

namespace {

using a2m::Rgb;

// The colours the picture is documented to use, written out.
const Rgb grey{0xA0, 0xA0, 0xA0};
const Rgb orange{0xE6, 0x9F, 0x00};        // material 1
const Rgb sky_blue{0x56, 0xB4, 0xE9};      // material 2
const Rgb bluish_green{0x00, 0x9E, 0x73};  // material 3

std::map<std::uint32_t, std::size_t> colour_counts(const a2m::Image& image, int x0, int x1) {
    std::map<std::uint32_t, std::size_t> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb c = image.at(x, y);
            ++counts[static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b];
        }
    return counts;
}
std::uint32_t key(Rgb c) { return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b; }

TEST(Palette, TwentyColoursAndGrey) {
    EXPECT_EQ(a2m::material_colour(0), grey);
    EXPECT_EQ(a2m::material_colour(1), orange);
    EXPECT_EQ(a2m::material_colour(2), sky_blue);
    EXPECT_EQ(a2m::material_colour(3), bluish_green);
    std::set<std::uint32_t> seen{key(grey), key(a2m::picture_background), key(a2m::element_side_colour)};
    for (int m = 1; m <= a2m::palette_size; ++m) EXPECT_TRUE(seen.insert(key(a2m::material_colour(m))).second) << m;
}

TEST(Palette, MaterialsAfterTheTwentiethTakeColoursOfTheirOwn) {
    // Hues a golden angle apart from 17 degrees, lightness 0.5, 0.66, 0.36 in
    // turn, saturation 0.8 for three materials and 0.55 for the next three
    // (Python's colorsys.hls_to_rgb, times 255, rounded).
    const std::pair<int, a2m::Rgb> spot[] = {
        {21, {230, 83, 25}}, {22, {99, 238, 179}}, {23, {146, 18, 165}}, {24, {175, 198, 57}}, {27, {25, 230, 32}},
    };
    for (const auto& [m, colour] : spot) EXPECT_EQ(a2m::material_colour(m), colour) << m;
    std::set<std::uint32_t> seen{key(grey), key(a2m::picture_background), key(a2m::element_side_colour),
                                 key(a2m::picture_ink), key(a2m::invalid_colour)};
    for (int m = 1; m <= 1000; ++m) EXPECT_TRUE(seen.insert(key(a2m::material_colour(m))).second) << m;
}

// A plane grid of nx x ny unit squares on [0, nx] x [0, ny]; material(i, j)
// of the square in column i and row j.
template <class Material>
a2m::View_Mesh grid(int nx, int ny, const Material& material) {
    a2m::View_Mesh mesh;
    mesh.coordinates = 2;
    mesh.nodes_per_element = 4;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) mesh.xyz.insert(mesh.xyz.end(), {double(i), double(j), 0.0});
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const std::int32_t a = j * (nx + 1) + i + 1;
            mesh.nodes.insert(mesh.nodes.end(), {a, a + 1, a + nx + 2, a + nx + 1});
            mesh.material.push_back(material(i, j));
        }
    return mesh;
}

TEST(Picture, PlaneFillsWithMaterialColours) {
    // Left half material 1, right half material 2.
    const a2m::View_Mesh mesh = grid(8, 4, [](int i, int) { return i < 4 ? 1 : 2; });
    const a2m::Image image = a2m::render_picture(mesh, {}, 600, 300);
    ASSERT_EQ(image.width(), 600);
    ASSERT_EQ(image.height(), 300);
    // Columns mostly of one material's colour.
    int last_orange = -1, first_blue = 600;
    for (int x = 0; x < 600; ++x) {
        int o = 0, b = 0;
        for (int y = 0; y < 300; ++y) o += image.at(x, y) == orange, b += image.at(x, y) == sky_blue;
        if (o > 60) last_orange = x;
        if (b > 60 && x < first_blue) first_blue = x;
        EXPECT_FALSE(o > 60 && b > 60) << x;
    }
    ASSERT_GE(last_orange, 0);
    ASSERT_LT(first_blue, 600);
    EXPECT_LT(last_orange, first_blue);
    EXPECT_LE(first_blue - last_orange, 4);  // the side between them
    // Coarse elements show their sides.
    EXPECT_GT(colour_counts(image, 0, 600)[key(a2m::element_side_colour)], 1000u);
}

TEST(Picture, SidesLeftOutWhereElementsAreSmall) {
    // 200 x 100 elements on a mesh area of about 330 x 250 pixels.
    const a2m::View_Mesh mesh = grid(200, 100, [](int, int) { return 3; });
    const a2m::Image image = a2m::render_picture(mesh, {}, 400, 300);
    auto counts = colour_counts(image, 0, 400);
    EXPECT_EQ(counts[key(a2m::element_side_colour)], 0u);
    EXPECT_GT(counts[key(bluish_green)], 20000u);
}

TEST(Picture, LegendShowsEveryMaterialPresent) {
    // Materials 0, 1 and 3 present, 2 absent; a narrow mesh in the middle of
    // its area, so that the right of the picture holds the legend alone.
    const a2m::View_Mesh mesh = grid(1, 3, [](int, int j) { return j == 0 ? 0 : j == 1 ? 1 : 3; });
    a2m::Material_Names names;
    names.deck_name = "strip.inp";
    names.set(1, "Steel");
    const a2m::Image image = a2m::render_picture(mesh, names, 800, 600);
    auto legend = colour_counts(image, 560, 800);  // right of the mesh area
    EXPECT_GT(legend[key(grey)], 50u);
    EXPECT_GT(legend[key(orange)], 50u);
    EXPECT_GT(legend[key(bluish_green)], 50u);
    EXPECT_EQ(legend[key(sky_blue)], 0u);
    EXPECT_GT(legend[key(a2m::picture_ink)], 500u);  // the text
}

// Two unit cubes on the line of sight, one behind the other: the view looks
// along (-1, -1, -1), so the cube at (-3, -3, -3) hides behind the one at the
// origin whatever their order.
a2m::View_Mesh cubes(bool hidden_first) {
    a2m::View_Mesh mesh;
    mesh.coordinates = 3;
    mesh.nodes_per_element = 8;
    auto add = [&](double o, std::int32_t material) {
        const auto base = static_cast<std::int32_t>(mesh.node_count());
        for (int k = 0; k < 2; ++k)
            for (auto [i, j] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
                mesh.xyz.insert(mesh.xyz.end(), {o + i, o + j, o + k});
        for (int n = 1; n <= 8; ++n) mesh.nodes.push_back(base + n);
        mesh.material.push_back(material);
    };
    if (hidden_first) add(-3, 2), add(0, 1);
    else add(0, 1), add(-3, 2);
    return mesh;
}

TEST(Picture, SolidShowsNearestFacesShaded) {
    for (bool hidden_first : {true, false}) {
        SCOPED_TRACE(hidden_first ? "hidden cube drawn first" : "hidden cube drawn last");
        const a2m::Image image = a2m::render_picture(cubes(hidden_first), {}, 800, 600);
        // Mesh area: left of the legend. The visible cube's three faces in
        // three shades of material 1; nothing of material 2's hue.
        std::set<std::uint32_t> shades;
        std::size_t blue = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 480; ++x) {
                const Rgb c = image.at(x, y);
                if (c == a2m::picture_background || c == a2m::element_side_colour) continue;
                if (c.b > c.r) ++blue;
                else if (c.r > c.g && c.g > c.b) shades.insert(key(c));
            }
        EXPECT_EQ(blue, 0u);
        EXPECT_EQ(shades.size(), 3u);
    }
}

}  // namespace

namespace {

// A wall of quadrilaterals in the x-z plane: seen from above (x-y) it would
// have no area at all; the isometric view shows it.
TEST(Picture, QuadrilateralsInSpaceSeenFromTheSide) {
    a2m::View_Mesh mesh;
    mesh.coordinates = 3;
    mesh.nodes_per_element = 4;
    for (int k = 0; k <= 2; ++k)
        for (int i = 0; i <= 4; ++i) mesh.xyz.insert(mesh.xyz.end(), {double(i), 0.0, double(k)});
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i) {
            const std::int32_t a = k * 5 + i + 1;
            mesh.nodes.insert(mesh.nodes.end(), {a, a + 1, a + 6, a + 5});
            mesh.material.push_back(2);
        }
    const a2m::Image image = a2m::render_picture(mesh, {}, 800, 600);
    std::size_t blue = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 480; ++x) {
            const Rgb c = image.at(x, y);
            if (c != a2m::picture_background && c != a2m::element_side_colour && c.b > c.r && c.b > c.g) ++blue;
        }
    EXPECT_GT(blue, 50000u);
}

}  // namespace

namespace {

TEST(Picture, PlaneOfMoreElementsThanAStretchOfTheFiles) {
    // 1024 x 640 squares: the elements are read in two stretches, the rows
    // of the second at the top of the mesh. The coloured area keeps the
    // grid's shape, 640 / 1024, and its left half is material 1's colour,
    // its right half material 2's. The mesh lies in the middle of the
    // picture's height, below the legend's swatches.
    ASSERT_GT(1024u * 640u, a2m::stream_stretch);
    const a2m::View_Mesh mesh = grid(1024, 640, [](int i, int) { return i < 512 ? 1 : 2; });
    const a2m::Image image = a2m::render_picture(mesh, {}, 800, 800);
    int left = 800, right = -1, top = 800, bottom = -1;
    std::size_t wrong_side = 0;
    for (int y = 200; y < 800; ++y)
        for (int x = 0; x < 800; ++x) {
            const Rgb c = image.at(x, y);
            if (c != orange && c != sky_blue) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_LT(left, right);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const Rgb c = image.at(x, y);
            const bool left_half = 2 * x<left + right - 2, right_half = 2 * x> left + right + 2;
            wrong_side += (left_half && c != orange) || (right_half && c != sky_blue);
        }
    EXPECT_EQ(wrong_side, 0u);
    EXPECT_NEAR(static_cast<double>(bottom - top + 1) / (right - left + 1), 640.0 / 1024.0, 0.01);
}

}  // namespace
