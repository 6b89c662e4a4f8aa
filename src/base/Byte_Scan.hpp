// Byte searches eight bytes at a time in one 64-bit word ("lanes"), for the
// short lines of a deck where a library call per line costs more than the
// search itself. The first byte of a word is its lowest lane.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace a2m::bytes {

inline constexpr std::uint64_t low_bits = 0x0101010101010101ULL;
inline constexpr std::uint64_t high_bits = 0x8080808080808080ULL;

inline std::uint64_t load_word(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The top bit of every lane that holds `byte`, and no other bit. Exact: no
// carry crosses a lane.
inline std::uint64_t lanes_equal(std::uint64_t word, char byte) {
    const std::uint64_t t = word ^ (low_bits * static_cast<unsigned char>(byte));
    return ~(((t & ~high_bits) + ~high_bits) | t) & high_bits;
}

// The number of lanes a mask of lanes_equal marks.
inline int lanes_marked(std::uint64_t mask) { return static_cast<int>(((mask >> 7) * low_bits) >> 56); }

// The index of the lowest marked lane; the mask is not zero.
inline int first_lane(std::uint64_t mask) { return std::countr_zero(mask) >> 3; }

// The marks of the lanes below the lowest marked lane of `stop` (all lanes
// when `stop` is zero).
inline std::uint64_t lanes_before(std::uint64_t mask, std::uint64_t stop) {
    return stop == 0 ? mask : mask & ((stop & (0 - stop)) - 1);
}

// The number of times `byte` occurs in [p, end).
inline std::int64_t count_byte(const char* p, const char* end, char byte) {
    std::int64_t count = 0;
    for (; end - p >= 8; p += 8) count += lanes_marked(lanes_equal(load_word(p), byte));
    for (; p < end; ++p) count += *p == byte;
    return count;
}

// The first `byte` in [p, end), or end: for short ranges such as a deck
// line (a library search is faster over long ones).
inline const char* find_byte(const char* p, const char* end, char byte) {
    for (; end - p >= 8; p += 8) {
        const std::uint64_t stop = lanes_equal(load_word(p), byte);
        if (stop != 0) return p + first_lane(stop);
    }
    while (p < end && *p != byte) ++p;
    return p;
}

// The first `byte` in [p, end), or end; `others` gets the number of `other`
// bytes before it.
inline const char* find_counting(const char* p, const char* end, char byte, char other, std::int32_t& others) {
    std::int32_t count = 0;
    for (; end - p >= 8; p += 8) {
        const std::uint64_t word = load_word(p);
        const std::uint64_t stop = lanes_equal(word, byte);
        count += lanes_marked(lanes_before(lanes_equal(word, other), stop));
        if (stop != 0) {
            others = count;
            return p + first_lane(stop);
        }
    }
    for (; p < end && *p != byte; ++p) count += *p == other;
    others = count;
    return p;
}

}  // namespace a2m::bytes
