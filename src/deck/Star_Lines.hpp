// The star lines of text read by free_lines (deck/Line_Policy): the lines
// whose first character other than blanks is "*" (keyword and comment
// lines), and how many data lines (not blank) stand between them. The text
// is looked at 64 bytes at a time through masks of its line feeds, blanks
// and stars, without a search per line: nearly every line of a deck is a
// data line, and only where a star line starts is a block looked at line by
// line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Byte_Scan.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The marks of 64 bytes in three instructions on processors with the
// AVX-512 byte instructions, chosen when the program runs.
#define A2M_WIDE_BYTE_MARKS 1
#endif

namespace a2m {

// Of 64 bytes, bit k standing for byte k: the line feeds, the blanks of
// free_lines (space and TAB) and the stars.
struct Byte_Marks {
    std::uint64_t line_feeds = 0;
    std::uint64_t blanks = 0;
    std::uint64_t stars = 0;
};

// The marks of the 64 bytes from `p`, a word at a time.
inline Byte_Marks byte_marks_words(const char* p) {
    // The top bit of each lane of a lanes_equal mask, gathered into the
    // mask's lowest byte (lane k to bit k).
    auto gather = [](std::uint64_t lanes) { return ((lanes >> 7) * 0x0102040810204080ULL) >> 56; };
    Byte_Marks marks;
    for (int w = 0; w < 8; ++w) {
        const std::uint64_t word = bytes::load_word(p + 8 * w);
        const int shift = 8 * w;
        marks.line_feeds |= gather(bytes::lanes_equal(word, '\n')) << shift;
        marks.blanks |= gather(bytes::lanes_equal(word, ' ') | bytes::lanes_equal(word, '\t')) << shift;
        marks.stars |= gather(bytes::lanes_equal(word, '*')) << shift;
    }
    return marks;
}

#if defined(__SSE2__)
// The same, sixteen bytes at a time with the processor's vector instructions.
inline Byte_Marks byte_marks_vectors(const char* p) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i star = _mm_set1_epi8('*');
    Byte_Marks marks;
    for (int v = 0; v < 4; ++v) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * v));
        const int shift = 16 * v;
        auto bits = [](__m128i equal) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(equal)));
        };
        marks.line_feeds |= bits(_mm_cmpeq_epi8(block, lf)) << shift;
        marks.blanks |= bits(_mm_or_si128(_mm_cmpeq_epi8(block, space), _mm_cmpeq_epi8(block, tab))) << shift;
        marks.stars |= bits(_mm_cmpeq_epi8(block, star)) << shift;
    }
    return marks;
}
#endif

// The faster of the two that the build's target has.
inline Byte_Marks byte_marks(const char* p) {
#if defined(__SSE2__)
    return byte_marks_vectors(p);
#else
    return byte_marks_words(p);
#endif
}

#if defined(A2M_WIDE_BYTE_MARKS)
// The same, the 64 bytes at once with the AVX-512 byte instructions; only
// where wide_byte_marks() says the processor has them.
[[gnu::target("avx512bw")]] inline Byte_Marks byte_marks_wide(const char* p) {
    const __m512i block = _mm512_loadu_si512(p);
    Byte_Marks marks;
    marks.line_feeds = _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8('\n'));
    marks.blanks =
        _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(' ')) | _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8('\t'));
    marks.stars = _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8('*'));
    return marks;
}

inline bool wide_byte_marks() {
    static const bool has = __builtin_cpu_supports("avx512bw");
    return has;
}
#else
inline bool wide_byte_marks() { return false; }
#endif

// The number of bits set, without the library call that a target without
// a population count instruction makes of std::popcount.
inline int bits_set(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// A star line: where it starts, and the data lines between it and the next
// star line.
struct Star_Line {
    const char* start = nullptr;
    std::int64_t lines_after = 0;
};

namespace star_lines_detail {

// A scan between two blocks: the count that data lines go to, whether a
// line starts at the next block's first byte, and whether a line's leading
// blanks run on into it.
struct Scan {
    std::int64_t* count;
    std::uint64_t line_start = 1;
    std::uint64_t blank_run = 0;
};

// The marks of the `size` bytes (at most 64) from `p`, and the first byte
// other than blanks of each line whose such byte stands there (`first`).
template <Byte_Marks (*marks_of)(const char*)>
[[gnu::always_inline]] inline Byte_Marks block_marks(const char* p, std::size_t size, Scan& scan, std::uint64_t& first) {
    Byte_Marks marks;
    std::uint64_t within = ~std::uint64_t{0};
    if (size == 64) {
        marks = marks_of(p);
    } else {
        // The last bytes, after them zeros: no line feed, blank or star.
        char last[64] = {};
        std::memcpy(last, p, size);
        marks = marks_of(last);
        within = (std::uint64_t{1} << size) - 1;
    }
    const std::uint64_t starts = (marks.line_feeds << 1) | scan.line_start;
    scan.line_start = marks.line_feeds >> 63;
    // At a line's start, or where the run of blanks from its start ends (the
    // carry of adding the run's first bit to the blanks lands there).
    const std::uint64_t blank_starts = starts & marks.blanks;
    std::uint64_t sum = 0;
    const bool over = __builtin_add_overflow(marks.blanks, blank_starts, &sum);
    const bool over_again = __builtin_add_overflow(sum, scan.blank_run, &sum);
    scan.blank_run = (over || over_again) ? 1 : 0;
    first = ((starts & ~marks.blanks) | (sum & ~marks.blanks)) & within;
    return marks;
}

// The lines whose first byte other than blanks stands in the `size` bytes
// (at most 64) from `p`, a block of [begin, end).
template <Byte_Marks (*marks_of)(const char*)>
[[gnu::always_inline]] inline void scan_block(const char* begin, const char* p, std::size_t size, Scan& scan,
                                              std::vector<Star_Line>& stars) {
    std::uint64_t first = 0;
    const Byte_Marks marks = block_marks<marks_of>(p, size, scan, first);
    // A line whose first such byte is its line feed is blank.
    const std::uint64_t star_lines = first & marks.stars;
    std::uint64_t data_lines = first & ~marks.stars & ~marks.line_feeds;
    for (std::uint64_t left = star_lines; left != 0; left &= left - 1) {
        const std::uint64_t star = left & (0 - left);
        *scan.count += bits_set(data_lines & (star - 1));
        data_lines &= ~(star - 1);
        const char* start = p + std::countr_zero(star);
        while (start > begin && start[-1] != '\n') --start;
        stars.push_back({start, 0});
        scan.count = &stars.back().lines_after;
    }
    *scan.count += bits_set(data_lines);
}

}  // namespace star_lines_detail

// The star lines of [begin, end), which starts at a line start, appended to
// `stars` in order; `lead` gets the data lines before the first of them.
// A line ends at LF; the last one may have none. `marks_of` gives the marks
// of 64 bytes (byte_marks, or one of its forms).
template <Byte_Marks (*marks_of)(const char*) = byte_marks>
void find_star_lines(const char* begin, const char* end, std::int64_t& lead, std::vector<Star_Line>& stars) {
    star_lines_detail::Scan scan{&lead};
    for (const char* p = begin; p < end; p += 64)
        star_lines_detail::scan_block<marks_of>(begin, p, end - p >= 64 ? 64 : static_cast<std::size_t>(end - p), scan,
                                                stars);
}

#if defined(A2M_WIDE_BYTE_MARKS)
// The same through byte_marks_wide, compiled for the processors that have
// it (wide_byte_marks()).
[[gnu::target("avx512bw")]] inline void find_star_lines_wide(const char* begin, const char* end, std::int64_t& lead,
                                                             std::vector<Star_Line>& stars) {
    star_lines_detail::Scan scan{&lead};
    for (const char* p = begin; p < end; p += 64)
        star_lines_detail::scan_block<byte_marks_wide>(begin, p, end - p >= 64 ? 64 : static_cast<std::size_t>(end - p),
                                                       scan, stars);
}
#endif

// The lines of [begin, end), which starts at a line start, that hold more
// than blanks. A line ends at LF; the last one may have none.
template <Byte_Marks (*marks_of)(const char*) = byte_marks>
[[gnu::always_inline]] inline std::int64_t count_text_lines(const char* begin, const char* end) {
    std::int64_t lines = 0;
    star_lines_detail::Scan scan{&lines};
    for (const char* p = begin; p < end; p += 64) {
        std::uint64_t first = 0;
        const Byte_Marks marks =
            star_lines_detail::block_marks<marks_of>(p, end - p >= 64 ? 64 : static_cast<std::size_t>(end - p), scan,
                                                     first);
        lines += bits_set(first & ~marks.line_feeds);
    }
    return lines;
}

#if defined(A2M_WIDE_BYTE_MARKS)
[[gnu::target("avx512bw")]] inline std::int64_t count_text_lines_wide(const char* begin, const char* end) {
    return count_text_lines<byte_marks_wide>(begin, end);
}
#endif

// Both by the fastest form that the processor has.
inline std::int64_t count_text_lines_here(const char* begin, const char* end) {
#if defined(A2M_WIDE_BYTE_MARKS)
    if (wide_byte_marks()) return count_text_lines_wide(begin, end);
#endif
    return count_text_lines(begin, end);
}
inline void find_star_lines_here(const char* begin, const char* end, std::int64_t& lead, std::vector<Star_Line>& stars) {
#if defined(A2M_WIDE_BYTE_MARKS)
    if (wide_byte_marks()) {
        find_star_lines_wide(begin, end, lead, stars);
        return;
    }
#endif
    find_star_lines(begin, end, lead, stars);
}

}  // namespace a2m
