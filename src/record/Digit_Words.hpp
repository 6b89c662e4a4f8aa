// Decimal digits eight at a time, as the lanes of one 64-bit word (the first
// byte of the text in the lowest lane): the run of digits that eight bytes
// begin with and its value, and the eight digits of a number below 10^8.
// The one place where the readers and writers of numbers get these.
#pragma once

#include <bit>
#include <cstdint>

namespace a2m::record::digit_words {

inline constexpr std::uint64_t powers_of_ten[] = {1ULL,
                                                  10ULL,
                                                  100ULL,
                                                  1000ULL,
                                                  10000ULL,
                                                  100000ULL,
                                                  1000000ULL,
                                                  10000000ULL,
                                                  100000000ULL,
                                                  1000000000ULL,
                                                  10000000000ULL,
                                                  100000000000ULL,
                                                  1000000000000ULL,
                                                  10000000000000ULL,
                                                  100000000000000ULL,
                                                  1000000000000000ULL,
                                                  10000000000000000ULL,
                                                  100000000000000000ULL,
                                                  1000000000000000000ULL,
                                                  10000000000000000000ULL};

// The number of leading digits (0 to 8) of eight bytes.
[[gnu::always_inline]] inline int word_digit_length(std::uint64_t word) {
    const std::uint64_t x = word - 0x3030303030303030ULL;
    // A lane's top bit is set where the byte is no digit: below '0' (the
    // subtraction borrowed, which only disturbs the lanes above) or above
    // '9' (x + 0x76 reaches 0x80). Lanes below the first such one carry and
    // borrow nothing.
    const std::uint64_t not_digit = (x | (x + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
    return not_digit == 0 ? 8 : std::countr_zero(not_digit) / 8;
}

// The value of the first `length` lanes of the word, all digits.
[[gnu::always_inline]] inline std::uint64_t word_digit_value(std::uint64_t word, int length) {
    if (length == 0) return 0;
    // The digits into the top lanes, then pairs, fours and eights combined
    // (each lane holds one digit 0 to 9 now).
    std::uint64_t v = ((word - 0x3030303030303030ULL) << (8 * (8 - length))) & 0x0F0F0F0F0F0F0F0FULL;
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
    v = (v * 10000 + (v >> 32)) & 0x00000000FFFFFFFFULL;
    return v;
}

// Both: the length of the leading run of digits, its value in `value`.
[[gnu::always_inline]] inline int word_digit_run(std::uint64_t word, std::uint64_t& value) {
    const int length = word_digit_length(word);
    value = word_digit_value(word, length);
    return length;
}

// The four digits of a number below 10^4 in the low 32 bits, the eight of
// a number below 10^8 in all 64, first digit in the lowest byte. Each lane
// is split in two by a multiplication and a shift: n * 10486 >> 20 is n / 100
// for every n below 10^4 (and the products stay within 32-bit lanes), and
// n * 103 >> 10 is n / 10 for every n below 100 (within 16-bit lanes).
[[gnu::always_inline]] inline std::uint64_t digit_lanes(std::uint64_t groups_of_four) {
    std::uint64_t v = groups_of_four;  // one number below 10^4 in each 32-bit lane
    const std::uint64_t hundreds = ((v * 10486) >> 20) & 0x0000007F0000007FULL;
    v = hundreds | ((v - hundreds * 100) << 16);  // one number below 100 in each 16-bit lane
    const std::uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000FULL;
    v = tens | ((v - tens * 10) << 8);  // one digit in each byte
    return v | 0x3030303030303030ULL;
}

// The eight digits of a number below 10^8, with leading zeros, as the bytes
// of one word in memory order on a little-endian target.
[[gnu::always_inline]] inline std::uint64_t eight_digits(std::uint32_t value) {
    return digit_lanes(value / 10000 | (static_cast<std::uint64_t>(value % 10000) << 32));
}

}  // namespace a2m::record::digit_words
