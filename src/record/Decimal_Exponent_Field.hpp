// The 20-character exponent field of a plain decimal, written straight from
// its digits when that gives the very field that the nearest double gives.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "record/Plain_Decimal.hpp"

namespace a2m::record {

namespace decimal_field {

using digit_words::digit_lanes;
using digit_words::eight_digits;

// The number of digits of a nonzero number (1 to 20).
[[gnu::always_inline]] inline int digit_count(std::uint64_t value) {
    const int estimate = ((64 - std::countl_zero(value)) * 1233) >> 12;  // about log10(2^bits)
    return estimate - (value < plain_decimal::powers_of_ten[estimate]) + 1;
}

}  // namespace decimal_field

// Writes the field at `out`, as write_exponent_field writes it for the double
// nearest to the decimal, and returns the position after it, when the
// decimal has at most 12 significant digits and its field has an exponent
// of two digits (from -99 to 99), and for zeros of either sign. Returns null
// for every other decimal, having written nothing: the caller then writes
// the field of the double.
//
// Why the digits are the field's: let D = 0.d1...d12 x 10^E, d1 > 0,
// -99 <= E <= 99, so 10^-100 <= |D| < 10^99, well within the normal doubles
// (2^-1022, about 2.2E-308, to 1.8E+308). The nearest double x then differs
// from D by at most half a unit in its 53rd bit: |x - D| <= 2^-53 |D|
// < 2^-53 10^E. The field rounds x to 12 significant digits; those numbers
// lie u = 10^(E-12) apart from 10^(E-1) to 10^E, and |x - D| < 2^-53 10^12 u,
// below 1.2E-4 u, far less than u/2: D is the 12-digit number nearest to x,
// without a tie. If x falls below 10^(E-1) (D is 10^(E-1), x just under it),
// the 12-digit numbers there lie u/10 apart, and
// |x - D| <= 2^-53 10^(E-1) < 1.2E-4 u/10: x rounds up to 10^(E-1) = D
// again. Either way the field shows D's digits and exponent, and x has D's
// sign. A zero reads as a zero of its sign whatever its exponent.
[[gnu::always_inline]] inline char* write_decimal_exponent_field(char* out, const Plain_Decimal& decimal) {
    if constexpr (std::endian::native != std::endian::little) return nullptr;
    std::uint64_t digits = decimal.digits;
    int exponent = 0;
    if (digits != 0) {
        const int count = decimal_field::digit_count(digits);
        if (count > 12) {
            // Only trailing zeros beyond the twelfth digit.
            const std::uint64_t dropped = plain_decimal::powers_of_ten[count - 12];
            if (digits % dropped != 0) return nullptr;
            digits /= dropped;
        } else {
            digits *= plain_decimal::powers_of_ten[12 - count];
        }
        exponent = count + decimal.power;
        if (exponent < -99 || exponent > 99) return nullptr;
    }
    // " -0." or "  0." and the first four digits; eight digits; "E+12".
    const auto high = static_cast<std::uint32_t>(digits / 100000000);
    const auto low = static_cast<std::uint32_t>(digits % 100000000);
    const std::uint64_t head =
        (decimal.negative ? 0x2E302D20ULL : 0x2E302020ULL) | (decimal_field::digit_lanes(high) << 32);
    const std::uint64_t tail = decimal_field::eight_digits(low);
    const unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    const std::uint32_t exponent_part =
        0x30302B45u + (exponent < 0 ? 0x0200u : 0u) + ((magnitude / 10) << 16) + ((magnitude % 10) << 24);
    std::memcpy(out, &head, 8);
    std::memcpy(out + 8, &tail, 8);
    std::memcpy(out + 16, &exponent_part, 4);
    return out + 20;
}

}  // namespace a2m::record
