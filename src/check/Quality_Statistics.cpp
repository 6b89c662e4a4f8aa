#include "check/Quality_Statistics.hpp"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>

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

double from_ordered_key(std::uint64_t key) {
    const std::uint64_t bits = (key >> 63) ? key & ~(std::uint64_t{1} << 63) : ~key;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

std::uint64_t Quartile_Windows::order_key(double value) { return ordered_key(value); }

Quartile_Windows::Quartile_Windows(std::vector<std::vector<double>>& sample, bool whole, unsigned parts,
                                   std::size_t values)
    : measures_(static_cast<int>(sample.size())), windows_(sample.size() * 3), parts_(parts), room_(SIZE_MAX) {
    if (!whole) {
        // A third of a measure's values over the measures, shared by the
        // parts (with some slack, as they take unequal shares).
        const std::size_t share = values / (3 * std::max<std::size_t>(1, sample.size()));
        room_ = share / parts + share / (2 * parts) + 1024;
        const double shares[3] = {0.25, 0.5, 0.75};
        // The measures' samples sorted at once.
        parallel::run(static_cast<unsigned>(sample.size()), [&](unsigned k) {
            std::vector<double>& s = sample[k];
            std::sort(s.begin(), s.end(), [](double a, double b) { return ordered_key(a) < ordered_key(b); });
            const auto n = static_cast<double>(s.size());
            for (int q = 0; q < 3; ++q) {
                Window& w = windows_[k * 3 + static_cast<std::size_t>(q)];
                if (s.empty()) continue;
                // Eight standard deviations of the sample's rank each side,
                // and a little more for small samples; a window that reaches
                // an end of the sample stays open there.
                const double p = shares[q];
                const double margin = 8 * std::sqrt(n * p * (1 - p)) + 16;
                const double low = p * n - margin, high = p * n + margin;
                if (low > 0) w.low = ordered_key(s[static_cast<std::size_t>(low)]);
                if (high < n - 1) w.high = ordered_key(s[static_cast<std::size_t>(high)]);
            }
        });
    }
    for (Part& p : parts_) p.counts.resize(windows_.size());
}

bool Quartile_Windows::find(std::size_t values, Measure_Summary* summary) {
    const double shares[3] = {0.25, 0.5, 0.75};
    // The quartiles among the values inside their windows: selected once
    // every window is known to hold its quartile.
    struct Selection {
        std::size_t window, rank;
        double* quartile;
    };
    std::vector<Selection> selections;
    for (const Part& p : parts_)
        if (p.not_a_number) return false;
    for (int k = 0; k < measures_; ++k) {
        double* quartile[3] = {&summary[k].lower_quartile, &summary[k].median, &summary[k].upper_quartile};
        for (int q = 0; q < 3; ++q) {
            const std::size_t w = static_cast<std::size_t>(k) * 3 + static_cast<std::size_t>(q);
            std::size_t below = 0, at_low = 0, at_high = 0, inside = 0;
            for (const Part& p : parts_) {
                const Counts& c = p.counts[w];
                if (c.full) return false;
                below += c.below, at_low += c.at_low, at_high += c.at_high, inside += c.inside.size();
            }
            const std::size_t rank = nearest_rank(shares[q], values);
            // In the window's order: the values at its low end, those
            // inside, those at its high end.
            if (rank <= below) return false;
            std::size_t r = rank - below;
            if (r <= at_low) {
                *quartile[q] = from_ordered_key(windows_[w].low);
                continue;
            }
            r -= at_low;
            if (r <= inside) {
                selections.push_back({w, r, quartile[q]});
                continue;
            }
            r -= inside;
            if (r <= at_high) {
                *quartile[q] = from_ordered_key(windows_[w].high);
                continue;
            }
            return false;
        }
    }
    // One window at a time, each part's values given back as they are
    // gathered: the memory held stays about that of the windows.
    for (const Selection& selection : selections) {
        std::size_t size = 0;
        for (const Part& p : parts_) size += p.counts[selection.window].inside.size();
        std::vector<double> all;
        all.reserve(size);
        for (Part& p : parts_) {
            std::vector<double>& v = p.counts[selection.window].inside;
            all.insert(all.end(), v.begin(), v.end());
            std::vector<double>().swap(v);
        }
        *selection.quartile = select_value(all, selection.rank);
    }
    return true;
}

std::size_t nearest_rank(double p, std::size_t n) {
    // ceil(p * n) in whole numbers for the quartiles: p is k / 4.
    const auto quarters = static_cast<std::size_t>(std::lround(p * 4));
    const std::size_t rank = (quarters * n + 3) / 4;
    return std::max<std::size_t>(rank, 1);
}

float rank_float(double value) {
    constexpr float largest = std::numeric_limits<float>::max();
    if (value > static_cast<double>(largest)) return std::numeric_limits<float>::infinity();
    if (value < -static_cast<double>(largest)) return -std::numeric_limits<float>::infinity();
    float f = static_cast<float>(value);
    if (f == 0 && value != 0)
        f = std::copysign(std::numeric_limits<float>::denorm_min(), static_cast<float>(value > 0 ? 1 : -1));
    return f;
}

std::uint32_t Rank_Rounds::order_of(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits >> 31) ? ~bits : bits | (std::uint32_t{1} << 31);
}

Rank_Rounds::Rank_Rounds(int measures, unsigned parts)
    : measures_(measures),
      tables_(parts, std::vector<std::uint32_t>(static_cast<std::size_t>(measures) * 3 * bins, 0)),
      prefix_(static_cast<std::size_t>(measures) * 3, 0),
      remaining_(static_cast<std::size_t>(measures) * 3, 0) {}

void Rank_Rounds::end_round(std::size_t values) {
    const double shares[3] = {0.25, 0.5, 0.75};
    for (int m = 0; m < measures_; ++m) {
        for (int q = 0; q < 3; ++q) {
            const std::size_t at = static_cast<std::size_t>(m) * 3 + static_cast<std::size_t>(q);
            // The first round's counts are those of every quartile.
            const std::size_t table =
                static_cast<std::size_t>(m) * 3 * bins + (round_ == 0 ? 0 : static_cast<std::size_t>(q) * bins);
            std::size_t rank = round_ == 0 ? (values == 0 ? 0 : nearest_rank(shares[q], values)) : remaining_[at];
            std::uint32_t digit = 0;
            const std::uint32_t digits = std::uint32_t{1} << width_of(round_);
            for (; digit + 1 < digits; ++digit) {
                std::size_t in_digit = 0;
                for (const auto& part : tables_) in_digit += part[table + digit];
                if (rank <= in_digit) break;
                rank -= in_digit;
            }
            prefix_[at] = (round_ == 0 ? 0 : prefix_[at] << width_of(round_)) | digit;
            remaining_[at] = rank;
        }
    }
    for (auto& part : tables_) std::fill(part.begin(), part.end(), 0);
    ++round_;
}

float Rank_Rounds::last_round_float(int measure, int q, std::uint32_t digit) const {
    const std::uint32_t key = prefix_[static_cast<std::size_t>(measure) * 3 + static_cast<std::size_t>(q)] << 10 | digit;
    const std::uint32_t bits = (key >> 31) ? key & ~(std::uint32_t{1} << 31) : ~key;
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Float_Rank Rank_Rounds::quartile(int measure, int q) const {
    const std::size_t at = static_cast<std::size_t>(measure) * 3 + static_cast<std::size_t>(q);
    const std::uint32_t key = prefix_[at];
    const std::uint32_t bits = (key >> 31) ? key & ~(std::uint32_t{1} << 31) : ~key;
    Float_Rank rank;
    std::memcpy(&rank.value, &bits, sizeof rank.value);
    rank.rank_in_float = remaining_[at];
    return rank;
}

bool values_of_float(float f, double& low, double& high) {
    if (f == 0) {
        // Only 0 of that sign gives 0.
        low = high = static_cast<double>(f);
        return true;
    }
    const float below = std::nextafter(f, -std::numeric_limits<float>::infinity());
    const float above = std::nextafter(f, std::numeric_limits<float>::infinity());
    if (!std::isfinite(f) || !std::isfinite(below) || !std::isfinite(above) ||
        std::fabs(f) < std::numeric_limits<float>::min())
        return false;
    // The halfway points between floats are doubles; rounding to even may
    // give either neighbour there, so both ends are taken in.
    low = (static_cast<double>(below) + static_cast<double>(f)) / 2;
    high = (static_cast<double>(f) + static_cast<double>(above)) / 2;
    return true;
}

double select_value(std::vector<double>& values, std::size_t rank) {
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(rank - 1);
    std::nth_element(values.begin(), at, values.end(),
                     [](double a, double b) { return ordered_key(a) < ordered_key(b); });
    return *at;
}

Measure_Summary summarise(const std::vector<double>& values) {
    Measure_Summary s;
    s.count = values.size();
    if (values.empty()) return s;
    s.minimum = *std::min_element(values.begin(), values.end());
    s.maximum = *std::max_element(values.begin(), values.end());
    // The rounds over the values' rank floats, then the values of each
    // quartile's float.
    Rank_Rounds rounds(1, 1);
    while (rounds.counting()) {
        for (double v : values) rounds.count(0, 0, rank_float(v));
        rounds.end_round(values.size());
    }
    double* quartile[3] = {&s.lower_quartile, &s.median, &s.upper_quartile};
    for (int q = 0; q < 3; ++q) {
        const Float_Rank rank = rounds.quartile(0, q);
        std::vector<double> same;
        for (double v : values)
            if (Rank_Rounds::order_of(rank_float(v)) == Rank_Rounds::order_of(rank.value)) same.push_back(v);
        *quartile[q] = select_value(same, rank.rank_in_float);
    }
    return s;
}

}  // namespace a2m::check
