// Placements of instances: rotations about axes of any length, and
// translations, angles and axes that are not finite numbers, which place
// nothing and are noted (status 3) naming the instance.
#include "whole_model/Transform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Child_Process.hpp"

using namespace test_support;

namespace {

// With nan below, these are the values that are not finite. The expected notes print them as inf,
// -inf and nan.
constexpr double inf = INFINITY;
const double nan = std::nan("");

TEST(Transform, AxesOfAnyLengthAndValuesThatAreNotNumbers) {
    // 120 degrees about the diagonal (1, 1, 1) takes x to y, y to z, z to x.
    const struct {
        const char* name;
        std::array<double, 3> translation;
        // Two points of the axis, then the angle in degrees, so {0, 0, 0, 0, 0, 1, 90} would be a
        // quarter turn about z. Equal points give no direction, which is a fault only when the
        // angle is not 0.
        std::array<double, 7> rotation;
        std::array<double, 3> image_of_x;  // where (1, 0, 0) goes
        // The whole text is compared. Translation and turn are judged apart: two faults are joined
        // by "; " with the translation first, and a refused turn keeps a good translation, as
        // where (1, 0, 0) goes to (2, 0, 0) with an angle of nan.
        const char* fault;
    } cases[] = {
        {"the diagonal", {0, 0, 0}, {0, 0, 0, 1, 1, 1, 120}, {0, 1, 0}, ""},
        {"the diagonal, to 1e308", {0, 0, 0}, {0, 0, 0, 1e308, 1e308, 1e308, 120}, {0, 1, 0}, ""},
        {"the diagonal, of 1e-300", {0, 0, 0}, {0, 0, 0, 1e-300, 1e-300, 1e-300, 120}, {0, 1, 0}, ""},
        {"translated", {1, 2, 3}, {0, 0, 0, 0, 0, 0, 0}, {2, 2, 3}, ""},
        {"a translation that is not a number",
         {nan, 0, 0},
         {0, 0, 0, 0, 0, 0, 0},
         {1, 0, 0},
         "is translated by (nan, 0, 0), not a finite vector: it is not translated"},
        {"an infinite translation",
         {0, -inf, 0},
         {0, 0, 0, 0, 0, 0, 0},
         {1, 0, 0},
         "is translated by (0, -inf, 0), not a finite vector: it is not translated"},
        {"an angle that is not a number",
         {1, 0, 0},
         {0, 0, 0, 0, 0, 1, nan},
         {2, 0, 0},
         "is turned by nan degrees, not a finite angle: it is not turned"},
        {"an infinite angle",
         {0, 0, 0},
         {0, 0, 0, 0, 0, 1, inf},
         {1, 0, 0},
         "is turned by inf degrees, not a finite angle: it is not turned"},
        {"an axis point that is not a number",
         {0, 0, 0},
         {0, nan, 0, 0, 0, 1, 90},
         {1, 0, 0},
         "is turned about an axis through (0, nan, 0) and (0, 0, 1), not finite points: it is not turned"},
        {"an axis of no length",
         {0, 0, 0},
         {1, 2, 3, 1, 2, 3, 30},
         {1, 0, 0},
         "is turned by 30 degrees about an axis of no length (from (1, 2, 3) to itself): it is not turned"},
        {"an axis of no length, no angle", {0, 0, 0}, {1, 2, 3, 1, 2, 3, 0}, {1, 0, 0}, ""},
        {"both",
         {nan, 0, 0},
         {1, 2, 3, 1, 2, 3, 30},
         {1, 0, 0},
         "is translated by (nan, 0, 0), not a finite vector: it is not translated; is turned by 30 degrees about an "
         "axis of no length (from (1, 2, 3) to itself): it is not turned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string fault;
        const a2m::Transform t = a2m::make_transform(c.translation, c.rotation, &fault);
        EXPECT_EQ(fault, c.fault);
        const double x[3] = {1, 0, 0};
        const auto image = t.apply(x);
        // A turn by 120 degrees goes through rounded values, so the image is compared within 1e-12
        // and not exactly.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(image[static_cast<std::size_t>(k)], c.image_of_x[static_cast<std::size_t>(k)], 1e-12) << k;
    }
    // An axis whose difference of points overflows keeps its direction: the
    // turn takes the x direction to y (its first column).
    const a2m::Transform wide = a2m::make_transform({0, 0, 0}, {-1e308, -1e308, -1e308, 1e308, 1e308, 1e308, 120});
    // 1e308 - (-1e308) is 2e308, beyond the largest double (about 1.8e308), so a plain difference
    // would be infinite. The flag is asserted first, since without a turn the matrix entries below
    // would say nothing about the axis.
    ASSERT_TRUE(wide.rotates);
    EXPECT_NEAR(wide.rotation[0][0], 0, 1e-12);
    EXPECT_NEAR(wide.rotation[1][0], 1, 1e-12);
    EXPECT_NEAR(wide.rotation[2][0], 0, 1e-12);
}

// Numbers of a node file's records.
std::vector<double> numbers_of(const std::string& text) {
    // Reading stops at the end or at the first word that is not a number, without an error; the
    // caller's check of the size catches a file cut short that way. CR LF ends count as blanks.
    std::vector<double> numbers;
    std::istringstream in(text);
    for (double value; in >> value;) numbers.push_back(value);
    return numbers;
}

TEST(Transform, PlacementsThatAreNotNumbersAreNotedNamingTheInstance) {
    // The part is a unit square with its corner at (1, 0), off the axis, so that a turn moves
    // every node. Lost, Spun and Pinned each have one fault; Fine has an axis 1e308 long, which is
    // a valid direction.
    const std::string deck =
        "*Part, name=P\n*Node\n1, 1., 0.\n2, 2., 0.\n3, 2., 1.\n4, 1., 1.\n*Element, type=CPS4\n1, 1, 2, 3, 4\n"
        "*End Part\n*Assembly, name=A\n"
        "*Instance, name=Lost, part=P\nNaN, 0., 0.\n*End Instance\n"
        "*Instance, name=Spun, part=P\n0., 0., 0.\n0., 0., 0., 0., 0., 1., inf\n*End Instance\n"
        "*Instance, name=Pinned, part=P\n0., 0., 0.\n5., 5., 0., 5., 5., 0., 90.\n*End Instance\n"
        "*Instance, name=Fine, part=P\n0., 0., 0.\n0., 0., 0., 0., 0., 1e308, 90.\n*End Instance\n"
        "*End Assembly\n";
    Scratch_Directory dir;
    dir.write("model.inp", deck);
    const Child_Result result = run_program({"--batch", "--quiet", "--whole-model", "model.inp"}, "", dir.path());
    EXPECT_EQ(result.status, 3) << result.err;
    for (const char* note :
         {"    Note :: instance Lost is translated by (nan, 0, 0), not a finite vector: it is not translated\r\n",
          "    Note :: instance Spun is turned by inf degrees, not a finite angle: it is not turned\r\n",
          "    Note :: instance Pinned is turned by 90 degrees about an axis of no length (from (5, 5, 0) to "
          "itself): it is not turned\r\n"})
        EXPECT_NE(result.out.find(note), std::string::npos) << note << result.out;
    EXPECT_EQ(result.out.find("instance Fine"), std::string::npos);
    // The nan of Lost's own note stands 23 characters after the start of its name, so the search
    // begins 40 characters on. No later output may hold a nan, which would mean that the refused
    // translation had reached the coordinates.
    EXPECT_EQ(result.out.find("nan", result.out.find("Lost") + 40), std::string::npos);
    // Three instances where the part stands, then the fourth turned by 90
    // degrees about z.
    const std::vector<double> part = {1, 0, 2, 0, 2, 1, 1, 1};
    std::vector<double> expected;
    for (int k = 0; k < 3; ++k) expected.insert(expected.end(), part.begin(), part.end());
    for (std::size_t k = 0; k < part.size(); k += 2) {
        // A quarter turn about z takes (x, y) to (-y, x): the node at (2, 1) goes to (-1, 2).
        expected.push_back(-part[k + 1]);
        expected.push_back(part[k]);
    }
    const std::vector<double> written = numbers_of(dir.read("model.node"));
    // Four instances of four nodes with two coordinates each make 32 numbers. The sizes must agree
    // before the loop, which indexes both lists by the length of one.
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t k = 0; k < written.size(); ++k) EXPECT_NEAR(written[k], expected[k], 1e-12) << k;
}

}  // namespace
