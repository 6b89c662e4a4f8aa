#include "check/Quality_Statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(Quality_Statistics, NearestRankQuartiles) {
    struct Case {
        std::vector<double> values;
        double minimum, q1, median, q3, maximum;
    };
    const Case cases[] = {
        // Ranks ceil(n / 4), ceil(n / 2), ceil(3 n / 4) of the sorted values.
        {{7}, 7, 7, 7, 7, 7},
        {{2, 1}, 1, 1, 1, 2, 2},
        {{3, 1, 4, 2}, 1, 1, 2, 3, 4},
        {{5, 1, 4, 2, 3}, 1, 2, 3, 4, 5},                 // ranks 2, 3, 4
        {{9, 8, 7, 6, 5, 4, 3, 2, 1}, 1, 3, 5, 7, 9},     // ranks 3, 5, 7
        {{-1, 0.5, 0.5, 0.5, 1, 1}, -1, 0.5, 0.5, 1, 1},  // ranks 2, 3, 5
        // Values that one float holds: ranks 1, 2, 3 of 1 - 1e-12, 1, 1 + 1e-12, 1 + 2e-12.
        {{1 + 1e-12, 1, 1 + 2e-12, 1 - 1e-12}, 1 - 1e-12, 1 - 1e-12, 1, 1 + 1e-12, 1 + 2e-12},
        // Values below the floats' range apart from 0, and beyond it.
        {{1e-300, 0, -1e-300, 5e-324}, -1e-300, -1e-300, 0, 5e-324, 1e-300},
        {{1e300, -1e300, 1e299}, -1e300, -1e300, 1e299, 1e300, 1e300},
    };
    for (const auto& c : cases) {
        std::vector<double> values = c.values;
        const a2m::check::Measure_Summary s = a2m::check::summarise(values);
        EXPECT_EQ(s.count, c.values.size());
        EXPECT_EQ(s.minimum, c.minimum);
        EXPECT_EQ(s.lower_quartile, c.q1);
        EXPECT_EQ(s.median, c.median);
        EXPECT_EQ(s.upper_quartile, c.q3);
        EXPECT_EQ(s.maximum, c.maximum);
    }
    // -0 before +0: ranks 2, 3 and 4 of -0, -0, 0, 0, 0.
    const a2m::check::Measure_Summary zeros = a2m::check::summarise({0.0, -0.0, 0.0, -0.0, 0.0});
    EXPECT_TRUE(std::signbit(zeros.lower_quartile));
    EXPECT_FALSE(std::signbit(zeros.median));
    EXPECT_FALSE(std::signbit(zeros.upper_quartile));
    std::vector<double> none;
    EXPECT_EQ(a2m::check::summarise(none).count, 0u);
}

// The doubles that give one rank float: up to the halfway points to the
// floats on either side; 0 alone for 0; none for an infinite float or one
// closer to 0 than the smallest normal float.
TEST(Quality_Statistics, ValuesOfARankFloat) {
    struct Case {
        float f;
        bool interval;
        double low, high;
    };
    const Case cases[] = {
        {1.0f, true, 1 - std::ldexp(1.0, -25), 1 + std::ldexp(1.0, -24)},
        {-2.0f, true, -2 - std::ldexp(1.0, -23), -2 + std::ldexp(1.0, -24)},
        {0.0f, true, 0, 0},
        {std::numeric_limits<float>::infinity(), false, 0, 0},
        {std::numeric_limits<float>::denorm_min(), false, 0, 0},
    };
    for (const Case& c : cases) {
        double low = 0, high = 0;
        ASSERT_EQ(a2m::check::values_of_float(c.f, low, high), c.interval) << c.f;
        if (!c.interval) continue;
        EXPECT_EQ(low, c.low) << c.f;
        EXPECT_EQ(high, c.high) << c.f;
    }
    EXPECT_EQ(a2m::check::rank_float(1e-300), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(a2m::check::rank_float(-1e-300), -std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(a2m::check::rank_float(1e300), std::numeric_limits<float>::infinity());
}

}  // namespace
