// A plain decimal as nearly every deck line writes its numbers: an optional
// '-', digits with an optional point, an optional exponent with E or e and
// an optional sign. Read into its parts, without rounding.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "record/Digit_Words.hpp"

namespace a2m::record {

struct Plain_Decimal {
    bool negative = false;
    std::uint64_t digits = 0;  // every digit of the text as one whole number (below 10^19)
    int digit_count = 0;       // digits of the text, leading and trailing zeros included: 1 to 19
    int power = 0;             // the value is digits x 10^power
};

namespace plain_decimal {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

using digit_words::powers_of_ten;
using digit_words::word_digit_length;
using digit_words::word_digit_run;
using digit_words::word_digit_value;

// The run of digits at p: its length (up to 8) and its value, eight bytes
// at a time when the text holds eight more bytes, one by one otherwise.
[[gnu::always_inline]] inline int digit_run_8(const char* p, const char* end, std::uint64_t& value) {
    if constexpr (std::endian::native == std::endian::little) {
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            return word_digit_run(word, value);
        }
    }
    int length = 0;
    std::uint64_t v = 0;
    for (; length < 8 && p < end && is_digit(*p); ++p, ++length) v = v * 10 + static_cast<unsigned>(*p - '0');
    value = v;
    return length;
}

// All the digits at p: appends them to `accumulated` (which wraps after 19
// digits; the callers reject such long runs by `count`) and adds their
// number to `count`. Returns the position after them.
[[gnu::always_inline]] inline const char* read_digits(const char* p, const char* end, std::uint64_t& accumulated,
                                                      int& count) {
    for (;;) {
        std::uint64_t chunk = 0;
        const int length = digit_run_8(p, end, chunk);
        accumulated = accumulated * powers_of_ten[length] + chunk;
        count += length;
        p += length;
        if (length < 8) return p;
    }
}

}  // namespace plain_decimal

// Scans the plain decimal at p: [-]digits[.digits][E|e[+|-]digits], at least
// one digit before the exponent. Returns the position after it, or null when
// the text at p is no such decimal, or has more than 19 digits before the
// exponent or more than 4 exponent digits (what follows the decimal is not
// looked at; the caller decides whether it ends the value).
[[gnu::always_inline]] inline const char* scan_plain_decimal(const char* p, const char* end, Plain_Decimal& decimal) {
    using plain_decimal::is_digit;
    const bool negative = p < end && *p == '-';
    p += negative;
    std::uint64_t digits = 0;
    int count = 0;
    int fraction_digits = 0;
    bool read = false;
    if constexpr (std::endian::native == std::endian::little) {
        if (end - p >= 9) {
            std::uint64_t first;
            std::memcpy(&first, p, sizeof first);
            const int whole = plain_decimal::word_digit_length(first);
            if (whole < 8 && p[whole] == '.') {
                // The bytes after the point moved down one lane over it: one
                // run takes the digits on both sides.
                std::uint64_t after;
                std::memcpy(&after, p + 1, sizeof after);
                const std::uint64_t below_point = whole == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * whole);
                count = plain_decimal::word_digit_run((first & below_point) | (after & ~below_point), digits);
                fraction_digits = count - whole;
                p += 1 + count;
                if (count == 8) {
                    int more = 0;
                    p = plain_decimal::read_digits(p, end, digits, more);
                    count += more;
                    fraction_digits += more;
                }
                read = true;
            } else if (whole < 8) {
                // Digits without a point.
                digits = plain_decimal::word_digit_value(first, whole);
                count = whole;
                p += whole;
                read = true;
            }
        }
    }
    if (!read) {
        p = plain_decimal::read_digits(p, end, digits, count);
        if (p < end && *p == '.') {
            p = plain_decimal::read_digits(p + 1, end, digits, fraction_digits);
            count += fraction_digits;
        }
    }
    if (count == 0 || count > 19) return nullptr;
    int exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool exponent_negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        const char* exponent_digits = p;
        for (; p < end && is_digit(*p) && p - exponent_digits < 4; ++p) exponent = exponent * 10 + (*p - '0');
        if (p == exponent_digits || (p < end && is_digit(*p))) return nullptr;
        if (exponent_negative) exponent = -exponent;
    }
    decimal.negative = negative;
    decimal.digits = digits;
    decimal.digit_count = count;
    decimal.power = exponent - fraction_digits;
    return p;
}

// The double nearest to the decimal when its digits (at most 2^53) and its
// power of ten (at most 22 in size) are both exact doubles: one rounded
// multiplication or division gives it. False for every other decimal.
[[gnu::always_inline]] inline bool exact_double_of(const Plain_Decimal& decimal, double& value) {
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (decimal.digits > (std::uint64_t{1} << 53) || decimal.power < -22 || decimal.power > 22) return false;
    double magnitude = static_cast<double>(decimal.digits);
    magnitude = decimal.power < 0 ? magnitude / powers[-decimal.power] : magnitude * powers[decimal.power];
    value = decimal.negative ? -magnitude : magnitude;
    return true;
}

// The double nearest to the decimal scanned from [text, text_end): the
// exact conversion where it applies, the full one otherwise. False when the
// value lies beyond the range of a double.
[[gnu::always_inline]] inline bool double_of(const Plain_Decimal& decimal, const char* text, const char* text_end,
                                             double& value) {
    if (exact_double_of(decimal, value)) return true;
    const auto result = std::from_chars(text, text_end, value, std::chars_format::general);
    return result.ec == std::errc() && result.ptr == text_end;
}

}  // namespace a2m::record
