// A plain integer of a line, taken with the digits it is written in, and an
// integer field written by copying those digits.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "record/Digit_Words.hpp"

namespace a2m::record {

// An integer as a line writes it: its value and its digits (`length` of
// them from `digits`, after the sign, if `negative`). Left uninitialised by
// default, as lines fill arrays of them by the million.
struct Integer_Digits {
    std::int32_t value;
    const char* digits;
    int length;
    bool negative;
};

// The value that the digits and the sign of `integer` give.
inline std::int64_t value_of_digits(const Integer_Digits& integer) {
    std::int64_t value = 0;
    for (int k = 0; k < integer.length; ++k) value = value * 10 + (integer.digits[k] - '0');
    return integer.negative ? -value : value;
}

// Reads the plain integer at `p`: an optional '-', then 1 to 10 digits whose
// value fits in 32 bits. Returns the position after its last digit, or null
// when `p` holds no such integer (a digit follows the tenth, the value does
// not fit, no digit). Reads no byte at or after `end`. Without `with_value`
// the integer's `value` is left as it was (value_of_digits gives it): the
// same integers are read, only their digits are kept.
template <bool with_value = true>
[[gnu::always_inline]] inline const char* scan_integer_digits(const char* p, const char* end, Integer_Digits& integer) {
    const bool negative = p < end && *p == '-';
    p += negative;
    const char* digits = p;
    std::uint64_t value = 0;
    bool by_word = false;
    if constexpr (std::endian::native == std::endian::little) {
        if (end - p >= 8) {
            by_word = true;
            // Eight bytes at once, lanes of one word.
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const int length = digit_words::word_digit_length(word);
            if (length == 0) return nullptr;
            p += length;
            if (length == 8) {
                // Up to two more digits; an eleventh is too many.
                for (int k = 0; k < 3 && p < end && *p >= '0' && *p <= '9'; ++k) ++p;
                if (p - digits > 10) return nullptr;
            }
            if (with_value || p - digits == 10) {
                // The first eight digits from the word; the ninth and tenth
                // after them.
                std::uint64_t v = digit_words::word_digit_value(word, length);
                for (const char* d = digits + length; d < p; ++d) v = v * 10 + static_cast<unsigned>(*d - '0');
                value = v;
            }
        }
    }
    if (!by_word) {
        while (p < end && *p >= '0' && *p <= '9' && p - digits < 11)
            value = value * 10 + static_cast<unsigned>(*p++ - '0');
        if (p == digits || p - digits > 10) return nullptr;
    }
    if (value > (negative ? 2147483648ULL : 2147483647ULL)) return nullptr;
    if (with_value || !by_word)
        integer.value =
            static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
    integer.digits = digits;
    integer.length = static_cast<int>(p - digits);
    integer.negative = negative;
    return p;
}

// Writes `length` digits (1 to `width`) right-justified in a field of
// `width` characters (8 to 16) at `out`, blanks before them, and returns
// the position after the field. The blanks go by two overlapping 8-byte
// stores, the digits by one 16-byte copy: it reads 16 bytes from `digits`
// and writes up to 15 bytes after the field, which the caller writes again
// afterwards or leaves in room it may spoil.
template <int width>
[[gnu::always_inline]] inline char* write_digits_field_wide(char* out, const char* digits, int length) {
    static_assert(width >= 8 && width <= 16);
    constexpr std::uint64_t blanks = 0x2020202020202020ULL;
    std::memcpy(out, &blanks, 8);
    std::memcpy(out + width - 8, &blanks, 8);
    std::memcpy(out + width - length, digits, 16);
    return out + width;
}

// The same field, touching no byte outside it and reading only the digits.
template <int width>
inline char* write_digits_field(char* out, const char* digits, int length) {
    static_assert(width >= 8 && width <= 16);
    constexpr std::uint64_t blanks = 0x2020202020202020ULL;
    std::memcpy(out, &blanks, 8);
    std::memcpy(out + width - 8, &blanks, 8);
    std::memcpy(out + width - length, digits, static_cast<std::size_t>(length));
    return out + width;
}

}  // namespace a2m::record
