// Checks the 20-character exponent field against the C library's correctly
// rounded "%.11e" (rearranged into the field's shape) on many values:
//   a2m_exponent_check [--values N] [--threads T] [--seed S]
// Values come in equal shares from five families: random bit patterns, random
// magnitudes of deck coordinates (10^-17 to 10^17), short decimal texts read
// by strtod, exact ties of the twelfth digit and their neighbours (scaled by
// powers of two and ten), and runs of consecutive doubles around powers of
// ten. Prints the count per family and every mismatch (at most 20), and exits
// with 1 when there is one.
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "record/Record_Fields.hpp"

namespace {

void reference_field(double value, char out[21]) {
    char text[64];
    std::snprintf(text, sizeof text, "%.11e", std::fabs(value));
    int exponent = std::atoi(std::strchr(text, 'e') + 1) + (value != 0.0 ? 1 : 0);
    char number[40];
    int magnitude = std::abs(exponent);
    if (magnitude < 100)
        std::snprintf(number, sizeof number, "%s0.%c%.11sE%c%02d", std::signbit(value) ? "-" : "", text[0], text + 2,
                      exponent < 0 ? '-' : '+', magnitude);
    else
        std::snprintf(number, sizeof number, "%s0.%c%.11s%c%03d", std::signbit(value) ? "-" : "", text[0], text + 2,
                      exponent < 0 ? '-' : '+', magnitude);
    // The number is at most 20 characters: right-justify it in the field.
    std::size_t length = std::strlen(number);
    std::memset(out, ' ', 20 - length);
    std::memcpy(out + 20 - length, number, length + 1);
}

constexpr int families = 5;
const char* const family_names[families] = {"random bit patterns", "deck magnitudes", "short decimals",
                                            "twelfth-digit ties", "runs around powers of ten"};

double value_of(int family, std::mt19937_64& generator, std::uint64_t index) {
    switch (family) {
    case 0: {
        for (;;) {
            std::uint64_t bits = generator();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            if (std::isfinite(value)) return value;
        }
    }
    case 1: {
        double u = std::uniform_real_distribution<double>(-17.0, 17.0)(generator);
        return std::pow(10.0, u) * (generator() % 2 ? 1.0 : -1.0);
    }
    case 2: {
        char text[48];
        int digits = 1 + static_cast<int>(generator() % 13);
        std::uint64_t mantissa = generator() % 10000000000000ULL;
        int exponent = static_cast<int>(generator() % 60) - 30;
        std::snprintf(text, sizeof text, "%.*" PRIu64 "e%d", digits, mantissa, exponent);
        return std::strtod(text, nullptr);
    }
    case 3: {
        double n = static_cast<double>(100000000000ULL + generator() % 900000000000ULL);
        double base;
        switch (generator() % 5) {
        case 0: base = n + 0.5; break;
        case 1: base = n * 10 + 5; break;
        case 2: base = n * 100 + 50; break;
        case 3: base = std::nextafter(n + 0.5, 0.0); break;
        default: base = std::nextafter(n + 0.5, 1e300); break;
        }
        return std::ldexp(base, static_cast<int>(generator() % 121) - 60);
    }
    default: {
        // 4096 consecutive doubles on each side of 10^j.
        int j = static_cast<int>((index / 8192) % 81) - 40;
        double power = std::pow(10.0, j);
        std::uint64_t bits;
        std::memcpy(&bits, &power, sizeof bits);
        bits += (index % 8192) - 4096;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t total = 400000000;
    unsigned threads = 6;
    std::uint64_t seed = 20261224;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--values") total = std::strtoull(argv[i + 1], nullptr, 10);
        else if (option == "--threads") threads = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (option == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: a2m_exponent_check [--values N] [--threads T] [--seed S]\n");
            return 2;
        }
    }
    if (threads == 0) threads = 1;
    std::atomic<std::uint64_t> counts[families] = {};
    std::atomic<std::uint64_t> mismatches{0};
    std::mutex report;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::mt19937_64 generator(seed + t);
            std::uint64_t local[families] = {};
            for (std::uint64_t i = t; i < total; i += threads) {
                const int family = static_cast<int>(i % families);
                const double value = value_of(family, generator, i / families);
                char field[21] = {};
                char expected[21];
                a2m::record::write_exponent_field(field, value);
                reference_field(value, expected);
                ++local[family];
                if (std::memcmp(field, expected, 20) != 0) {
                    if (mismatches.fetch_add(1) < 20) {
                        std::lock_guard<std::mutex> lock(report);
                        std::printf("MISMATCH %a: \"%.20s\" expected \"%s\"\n", value, field, expected);
                    }
                }
            }
            for (int f = 0; f < families; ++f) counts[f] += local[f];
        });
    }
    for (auto& worker : workers) worker.join();
    std::uint64_t checked = 0;
    for (int f = 0; f < families; ++f) {
        std::printf("%-28s %12" PRIu64 "\n", family_names[f], counts[f].load());
        checked += counts[f];
    }
    std::printf("checked %" PRIu64 " values, %" PRIu64 " mismatches\n", checked, mismatches.load());
    return mismatches == 0 ? 0 : 1;
}
