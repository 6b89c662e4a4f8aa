// Byte searches eight bytes at a time in one 64-bit word ("lanes"), for the
// short lines of a deck where a library call per line costs more than the
// search itself. The first byte of a word is its lowest lane. The line end
// search that also counts a byte has a sixteen-byte form for targets with
// SSE2 vector instructions (every x86-64 one).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The sum of the lanes of a word whose lanes each hold less than 256 and
// whose sum is less than 65536.
inline std::int32_t lanes_sum(std::uint64_t lanes) {
    constexpr std::uint64_t even_lanes = 0x00FF00FF00FF00FFULL;
    const std::uint64_t pairs = (lanes & even_lanes) + ((lanes >> 8) & even_lanes);
    return static_cast<std::int32_t>((pairs * 0x0001000100010001ULL) >> 48);
}

// The end of the line that runs on from `p`: its first CR or LF in
// [p, end), or end, provided it lies at `limit` or before; `others` then
// gets the number of `other` bytes before it (plus `counted`). Null (and
// `others` unset) when the line goes on past `limit`. One pass over the
// line, a word at a time up to `limit`, never loading past `end`. `limit`
// lies at most 2000 bytes after `p` (a deck line's cut is 256 characters).
inline const char* find_line_end_counting_words(const char* p, const char* end, const char* limit, char other,
                                                std::int32_t& others, std::int32_t counted = 0) {
    // Each word adds at most one to a lane of `counts`: some 250 words at
    // most before `limit` is passed, so no lane overflows.
    std::uint64_t counts = 0;
    for (; end - p >= 8; p += 8) {
        if (p > limit) return nullptr;
        const std::uint64_t word = load_word(p);
        const std::uint64_t stop = lanes_equal(word, '\n') | lanes_equal(word, '\r');
        const std::uint64_t marks = lanes_equal(word, other);
        if (stop != 0) {
            const char* line_end = p + first_lane(stop);
            if (line_end > limit) return nullptr;
            others = counted + lanes_sum(counts) + lanes_marked(lanes_before(marks, stop));
            return line_end;
        }
        counts += marks >> 7;
    }
    std::int32_t count = counted + lanes_sum(counts);
    for (; p < end && *p != '\n' && *p != '\r'; ++p) count += *p == other;
    if (p > limit) return nullptr;
    others = count;
    return p;
}

#if defined(__SSE2__)
// The same, sixteen bytes at a time with the processor's vector
// instructions, the last bytes before `end` a word at a time.
inline const char* find_line_end_counting_vectors(const char* p, const char* end, const char* limit, char other,
                                                  std::int32_t& others) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i wanted = _mm_set1_epi8(other);
    const __m128i zero = _mm_setzero_si128();
    // Minus the marks of each lane so far (a match is -1): at most 125
    // blocks before `limit` is passed, so no lane overflows.
    __m128i counts = zero;
    auto total = [&](__m128i lanes) {
        const __m128i sums = _mm_sad_epu8(_mm_sub_epi8(zero, lanes), zero);
        return static_cast<std::int32_t>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    };
    for (; end - p >= 16; p += 16) {
        if (p > limit) return nullptr;
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i marks = _mm_cmpeq_epi8(block, wanted);
        const int stop = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)));
        if (stop != 0) {
            const int lane = std::countr_zero(static_cast<unsigned>(stop));
            if (p + lane > limit) return nullptr;
            const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            const __m128i before = _mm_cmplt_epi8(lanes, _mm_set1_epi8(static_cast<char>(lane)));
            others = total(_mm_add_epi8(counts, _mm_and_si128(marks, before)));
            return p + lane;
        }
        counts = _mm_add_epi8(counts, marks);
    }
    return find_line_end_counting_words(p, end, limit, other, others, total(counts));
}
#endif

// The faster of the two above that the build's target has.
inline const char* find_line_end_counting(const char* p, const char* end, const char* limit, char other,
                                          std::int32_t& others) {
#if defined(__SSE2__)
    return find_line_end_counting_vectors(p, end, limit, other, others);
#else
    return find_line_end_counting_words(p, end, limit, other, others);
#endif
}

}  // namespace a2m::bytes
