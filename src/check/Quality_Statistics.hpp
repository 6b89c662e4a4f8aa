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
// values in increasing order, for p = 1/4, 1/2, 3/4, found as the section
// finds them: the rounds below over the values' rank floats, then the rank
// among the values of the quartile's float (the values, which hold no NaN,
// are not reordered).
Measure_Summary summarise(const std::vector<double>& values);

// The nearest rank of share p (0 < p <= 1) of n values, 1-based.
std::size_t nearest_rank(double p, std::size_t n);

// A value kept in four bytes for the selection of its rank: the float
// nearest to it, except that a value that is not 0 keeps that sign and
// stays apart from 0 (the smallest float of its sign). Values in increasing
// order give floats in non-decreasing order.
float rank_float(double value);

// The quartiles (ranks as above) of several measures over the same values,
// count, found from their rank floats in three rounds of 11, 11 and 10 bits
// of the floats' order: each round counts, in one pass over the values,
// the next bits of those that share the bits found so far. No value is
// kept. Parts of a pass count on their own (count() from several threads,
// one part each); end_round() adds them up.
struct Float_Rank {
    float value = 0;                // the quartile's rank float
    std::size_t rank_in_float = 0;  // its rank among the values of that float, 1-based
};
class Rank_Rounds {
public:
    static constexpr int rounds = 3;
    Rank_Rounds(int measures, unsigned parts);
    // True while a round is open: its pass calls count() for every value.
    bool counting() const { return round_ < rounds; }
    void count(unsigned part, int measure, float value) {
        const std::uint32_t key = order_of(value);
        const int shift = shift_of(round_);
        std::uint32_t* table = tables_[part].data() + static_cast<std::size_t>(measure) * 3 * bins;
        if (round_ == 0) {
            ++table[key >> shift];
            return;
        }
        const std::uint32_t above = key >> (shift + width_of(round_));
        const std::uint32_t digit = (key >> shift) & ((std::uint32_t{1} << width_of(round_)) - 1);
        const std::uint32_t* prefix = prefix_.data() + static_cast<std::size_t>(measure) * 3;
        for (int q = 0; q < 3; ++q)
            if (above == prefix[q]) ++table[static_cast<std::size_t>(q) * bins + digit];
    }
    // In the last round: the float of quartile q's bits found so far and a
    // last digit, and the last digit of a value's float when its bits above
    // are quartile q's (else -1).
    static constexpr std::uint32_t last_digits = 1024;
    bool last_round() const { return round_ == rounds - 1; }
    float last_round_float(int measure, int q, std::uint32_t digit) const;
    int last_digit(int measure, int q, float value) const {
        const std::uint32_t key = order_of(value);
        return (key >> 10) == prefix_[static_cast<std::size_t>(measure) * 3 + static_cast<std::size_t>(q)]
                   ? static_cast<int>(key & (last_digits - 1))
                   : -1;
    }
    // Ends a round; `values` is how many values each measure has.
    void end_round(std::size_t values);
    Float_Rank quartile(int measure, int q) const;

    static std::uint32_t order_of(float value);

private:
    static constexpr std::size_t bins = 2048;
    static int width_of(int round) { return round == 2 ? 10 : 11; }
    static int shift_of(int round) { return round == 0 ? 21 : round == 1 ? 10 : 0; }
    int measures_;
    int round_ = 0;
    std::vector<std::vector<std::uint32_t>> tables_;  // per part: measure, quartile, digit
    std::vector<std::uint32_t> prefix_;               // per measure and quartile: the bits found
    std::vector<std::size_t> remaining_;              // its rank among the values of those bits
};

// The quartiles (ranks as above, in the order of select_value) of several
// measures in one pass over their values, from windows of values around
// them that a sample of the values placed: each window keeps the values
// strictly inside it and counts those below it and at its ends. A quartile
// whose rank falls outside its window, a window that would hold more than
// its share of memory (a third of a measure's values over the measures:
// one value per element in all), or a value that is NaN leaves the
// quartiles to the rounds above. Parts of the pass add on their own
// (add() from several threads, one part each).
class Quartile_Windows {
public:
    // `sample[k]`: measure k's values of a sample (reordered here); with
    // `whole` (few values) no sample, the windows holding every value.
    // `values`: about how many values each measure will have.
    Quartile_Windows(std::vector<std::vector<double>>& sample, bool whole, unsigned parts, std::size_t values);
    void add(unsigned part, int measure, double value) {
        const std::uint64_t key = order_key(value);
        Part& p = parts_[part];
        if (value != value) p.not_a_number = true;
        for (int q = 0; q < 3; ++q) {
            const std::size_t w = static_cast<std::size_t>(measure) * 3 + static_cast<std::size_t>(q);
            const Window& window = windows_[w];
            Counts& c = p.counts[w];
            if (key < window.low) ++c.below;
            else if (key == window.low) ++c.at_low;
            else if (key < window.high) {
                if (c.inside.size() < room_) c.inside.push_back(value);
                else c.full = true;
            } else if (key == window.high) ++c.at_high;
        }
    }
    // After the pass over `values` values of each measure: the quartiles
    // into summary[k], or false when the rounds must find them.
    bool find(std::size_t values, Measure_Summary* summary);

    // The order of select_value: unsigned order of the keys.
    static std::uint64_t order_key(double value);

private:
    struct Window {
        std::uint64_t low = 0, high = ~std::uint64_t{0};
    };
    struct Counts {
        std::size_t below = 0, at_low = 0, at_high = 0;
        bool full = false;
        std::vector<double> inside;
    };
    struct Part {
        std::vector<Counts> counts;
        bool not_a_number = false;
    };
    int measures_;
    std::vector<Window> windows_;
    std::vector<Part> parts_;
    std::size_t room_;  // values inside one window, per part
};

// The interval of the values whose rank float is `f`, or false when it is
// not a closed interval of finite values (f not finite, or apart from 0
// and closer to it than the smallest normal float).
bool values_of_float(float f, double& low, double& high);

// The value of 1-based rank `rank` of the values, in the order of
// summarise (-0 before +0); the values are reordered.
double select_value(std::vector<double>& values, std::size_t rank);

}  // namespace a2m::check
