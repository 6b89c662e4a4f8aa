// The statistics of a measure over the elements: smallest and largest
// value, the three quartiles by nearest rank, and how many values lie
// outside a range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace a2m::check {

struct Measure_Summary {
    std::size_t count = 0;
    double minimum = 0, lower_quartile = 0, median = 0, upper_quartile = 0, maximum = 0;
};

// The value of rank ceil(p * n) (the first rank for p * n <= 1) of the n
// values in increasing order, for p = 1/4, 1/2, 3/4, found by a parallel
// radix selection (the values, which hold no NaN, are not reordered).
Measure_Summary summarise(const std::vector<double>& values);

// The nearest rank of share p (0 < p <= 1) of n values, 1-based.
std::size_t nearest_rank(double p, std::size_t n);

}  // namespace a2m::check
