#include "check/Quality_Statistics.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/Parallel.hpp"

namespace a2m::check {

namespace {

// The value's bits turned so that unsigned order is the order of the values
// (negative values below positive ones, -0 just below +0).
std::uint64_t ordered_key(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (std::uint64_t{1} << 63);
}

double value_of(std::uint64_t key) {
    const std::uint64_t bits = (key >> 63) ? key & ~(std::uint64_t{1} << 63) : ~key;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

constexpr int digit_bits = 16;
constexpr std::size_t digits = std::size_t{1} << digit_bits;
// Keys few enough to be gathered and selected among directly.
constexpr std::size_t few = 65536;

// The value of 1-based rank `rank` of the values: a radix selection, 16 bits
// of the key a round, each round one parallel pass over the values that
// counts the next digit of the keys that share the digits found so far.
double select_rank(const std::vector<double>& values, std::size_t rank) {
    const std::size_t n = values.size();
    const unsigned parts =
        static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(parallel::worker_count(), n / 65536 + 1)));
    std::vector<std::vector<std::uint32_t>> counts(parts);
    std::uint64_t prefix = 0;
    std::size_t remaining = rank;  // rank among the keys that share the prefix
    for (int shift = 64 - digit_bits; shift >= 0; shift -= digit_bits) {
        const std::uint64_t mask = shift + digit_bits >= 64 ? 0 : ~std::uint64_t{0} << (shift + digit_bits);
        parallel::run(parts, [&](unsigned part) {
            std::vector<std::uint32_t>& count = counts[part];
            count.assign(digits, 0);
            const std::size_t first = parallel::share_begin(n, part, parts),
                              last = parallel::share_begin(n, part + 1, parts);
            for (std::size_t i = first; i < last; ++i) {
                const std::uint64_t key = ordered_key(values[i]);
                if ((key & mask) == prefix) ++count[(key >> shift) & (digits - 1)];
            }
        });
        std::uint64_t digit = 0;
        std::size_t in_digit = 0;
        for (; digit < digits; ++digit) {
            in_digit = 0;
            for (const auto& count : counts) in_digit += count[digit];
            if (remaining <= in_digit) break;
            remaining -= in_digit;
        }
        prefix |= digit << shift;
        if (shift == 0 || in_digit > few) continue;
        // Few keys share the prefix now: they are gathered and the rank
        // taken among them.
        const std::uint64_t kept_mask = ~std::uint64_t{0} << shift;
        std::vector<std::vector<std::uint64_t>> kept(parts);
        parallel::run(parts, [&](unsigned part) {
            const std::size_t first = parallel::share_begin(n, part, parts),
                              last = parallel::share_begin(n, part + 1, parts);
            for (std::size_t i = first; i < last; ++i) {
                const std::uint64_t key = ordered_key(values[i]);
                if ((key & kept_mask) == prefix) kept[part].push_back(key);
            }
        });
        std::vector<std::uint64_t> all;
        all.reserve(in_digit);
        for (const auto& k : kept) all.insert(all.end(), k.begin(), k.end());
        std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(remaining - 1), all.end());
        return value_of(all[remaining - 1]);
    }
    return value_of(prefix);
}

}  // namespace

std::size_t nearest_rank(double p, std::size_t n) {
    // ceil(p * n) in whole numbers for the quartiles: p is k / 4.
    const auto quarters = static_cast<std::size_t>(std::lround(p * 4));
    const std::size_t rank = (quarters * n + 3) / 4;
    return std::max<std::size_t>(rank, 1);
}

Measure_Summary summarise(const std::vector<double>& values) {
    Measure_Summary s;
    s.count = values.size();
    if (values.empty()) return s;
    s.minimum = *std::min_element(values.begin(), values.end());
    s.maximum = *std::max_element(values.begin(), values.end());
    s.lower_quartile = select_rank(values, nearest_rank(0.25, s.count));
    s.median = select_rank(values, nearest_rank(0.5, s.count));
    s.upper_quartile = select_rank(values, nearest_rank(0.75, s.count));
    return s;
}

}  // namespace a2m::check
