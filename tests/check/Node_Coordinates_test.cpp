// Coordinates kept as the node file's digits and exponent: the same double
// as the decimal text read by strtod, on every power of ten kept and on
// the coordinates of other shapes kept on the side.
#include "check/Node_Coordinates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using a2m::check::Node_Coordinates;

double decimal(bool negative, std::uint64_t digits, int power) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%llue%d", negative ? "-" : "", static_cast<unsigned long long>(digits), power);
    return std::strtod(text, nullptr);
}

TEST(Node_Coordinates, SameDoubleAsTheDecimalText) {
    struct Case {
        bool negative;
        std::uint64_t digits;
        int power;
    };
    std::vector<Case> cases = {
        {true, 165000000000, -10},  // -0.165000000000E+02
        {false, 999999999999, 22}, {false, 999999999999, -22}, {true, 1, -22}, {false, 0, 0}, {true, 0, -12},
        {false, 259499987120, -9}, {false, 123456789012, 0},
    };
    std::uint64_t seed = 99;
    for (int k = 0; k < 100000; ++k) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        cases.push_back({(seed >> 63) != 0, (seed >> 8) % 1000000000000ULL,
                         static_cast<int>((seed >> 2) % 45) - Node_Coordinates::largest_power});
    }
    Node_Coordinates coordinates(cases.size() + 2);
    std::vector<std::vector<std::pair<std::size_t, double>>> others(2);
    for (std::size_t i = 0; i < cases.size(); ++i)
        coordinates.set_usual(i, cases[i].negative, cases[i].digits, cases[i].power);
    // Other shapes, set by two parts in no order: a coordinate beyond the
    // powers kept and an infinite one.
    coordinates.set_other(cases.size() + 1, 1.5e-300, others[1]);
    coordinates.set_other(cases.size(), -HUGE_VAL, others[0]);
    coordinates.take_others(others);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const double expected = decimal(cases[i].negative, cases[i].digits, cases[i].power);
        const double got = coordinates[i];
        EXPECT_EQ(got, expected) << i;
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << i;
    }
    EXPECT_EQ(coordinates[cases.size()], -HUGE_VAL);
    EXPECT_EQ(coordinates[cases.size() + 1], 1.5e-300);
}

}  // namespace
