#include "check/Quality_Statistics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

namespace {

// The quartiles of one pass through windows that a sample placed, against
// the values sorted: exact where the windows hold the quartiles, and left
// to the rounds (false) where the sample misled, a window would hold more
// than its share or a value is NaN.
TEST(Quality_Statistics, QuartilesFromWindows) {
    struct Case {
        const char* what;
        std::vector<double> values;
        std::size_t sample_step;  // every step-th value; 0: the whole values
        bool found;
    };
    std::vector<double> spread, ties, beside, with_nan;
    std::uint64_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (int k = 0; k < 200000; ++k) spread.push_back(next() * 3 - 1);
    // Nine tenths exactly 1 (the quartiles at the windows' ends), the rest
    // in [0, 2).
    for (int k = 0; k < 200000; ++k) ties.push_back(k % 10 == 0 ? next() * 2 : 1.0);
    // Nine tenths 1 and the rest 2: the sample finds only 1 below 0.9.
    for (int k = 0; k < 200000; ++k) beside.push_back(k % 10 == 9 ? 2.0 : 1.0);
    with_nan = spread;
    with_nan[777] = std::nan("");
    std::vector<Case> cases = {
        {"spread", spread, 16, true},
        {"ties", ties, 16, true},
        {"ties at the ends", beside, 16, true},
        {"whole", {0.0, -0.0, 3, 2, 1, -1e300, 5e-324}, 0, true},
        {"NaN", with_nan, 16, false},
        // A sample of ten leaves every window open: each would hold all.
        {"sample too small", spread, 20000, false},
    };
    // A sample of other values: the quartiles lie below every window.
    std::vector<double> low_sample;
    for (int k = 0; k < 2000; ++k) low_sample.push_back(next() + 10);
    for (const Case& c : cases) {
        std::vector<std::vector<double>> sample(1);
        if (c.sample_step > 0)
            for (std::size_t k = 0; k < c.values.size(); k += c.sample_step) sample[0].push_back(c.values[k]);
        const unsigned parts = 3;
        a2m::check::Quartile_Windows windows(sample, c.sample_step == 0, parts, c.values.size());
        for (std::size_t k = 0; k < c.values.size(); ++k) windows.add(static_cast<unsigned>(k % parts), 0, c.values[k]);
        a2m::check::Measure_Summary s[1];
        ASSERT_EQ(windows.find(c.values.size(), s), c.found) << c.what;
        if (!c.found) continue;
        std::vector<double> sorted = c.values;
        std::sort(sorted.begin(), sorted.end(),
                  [](double a, double b) { return a < b || (a == b && std::signbit(a) && !std::signbit(b)); });
        const std::size_t n = sorted.size();
        const double expected[3] = {sorted[(n + 3) / 4 - 1], sorted[(2 * n + 3) / 4 - 1], sorted[(3 * n + 3) / 4 - 1]};
        const double got[3] = {s[0].lower_quartile, s[0].median, s[0].upper_quartile};
        for (int q = 0; q < 3; ++q) {
            EXPECT_EQ(got[q], expected[q]) << c.what << " quartile " << q + 1;
            EXPECT_EQ(std::signbit(got[q]), std::signbit(expected[q])) << c.what << " quartile " << q + 1;
        }
    }
    {
        std::vector<std::vector<double>> sample = {low_sample};
        a2m::check::Quartile_Windows windows(sample, false, 2, spread.size());
        for (std::size_t k = 0; k < spread.size(); ++k) windows.add(static_cast<unsigned>(k % 2), 0, spread[k]);
        a2m::check::Measure_Summary s[1];
        EXPECT_FALSE(windows.find(spread.size(), s));
    }
}

}  // namespace
