#include "check/Quality_Statistics.hpp"

#include <gtest/gtest.h>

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
    std::vector<double> none;
    EXPECT_EQ(a2m::check::summarise(none).count, 0u);
}

}  // namespace
