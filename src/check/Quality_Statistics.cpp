#include "check/Quality_Statistics.hpp"

#include <algorithm>
#include <cmath>

namespace a2m::check {

std::size_t nearest_rank(double p, std::size_t n) {
    // ceil(p * n) in whole numbers for the quartiles: p is k / 4.
    const auto quarters = static_cast<std::size_t>(std::lround(p * 4));
    const std::size_t rank = (quarters * n + 3) / 4;
    return std::max<std::size_t>(rank, 1);
}

Measure_Summary summarise(std::vector<double>& values) {
    Measure_Summary s;
    s.count = values.size();
    if (values.empty()) return s;
    auto at_rank = [&](std::size_t rank, std::vector<double>::iterator from) {
        auto place = values.begin() + static_cast<std::ptrdiff_t>(rank - 1);
        std::nth_element(from, place, values.end());
        return place;
    };
    // Each selection leaves the larger values after its place, so the next
    // one searches only those.
    auto q1 = at_rank(nearest_rank(0.25, s.count), values.begin());
    s.lower_quartile = *q1;
    s.minimum = *std::min_element(values.begin(), q1 + 1);
    auto q2 = at_rank(nearest_rank(0.5, s.count), q1);
    s.median = *q2;
    auto q3 = at_rank(nearest_rank(0.75, s.count), q2);
    s.upper_quartile = *q3;
    s.maximum = *std::max_element(q3, values.end());
    return s;
}

}  // namespace a2m::check
