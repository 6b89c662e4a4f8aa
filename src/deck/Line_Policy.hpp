// The line filter of both modes: how a line of a deck's file is found and
// which of its characters a reader keeps. Each mode reads by one named
// policy, side by side here:
//
// - record_lines, the default run: a line ends at LF, at CR or at CR LF;
//   it is kept left-adjusted, cut at 256 characters (the rest of the line
//   is skipped) and without trailing blanks, a blank being the space alone
//   (TAB is text).
// - free_lines, the whole model (--whole-model): the reader turns every CR
//   into LF as it reads a window, so that a line ends at LF alone (a CR LF
//   end leaves an empty line behind); a line has any length up to 1 MB (a
//   longer one ends the run: it is no deck text); it is kept without
//   leading and trailing blanks, spaces and TABs.
//
// Under both, a line that holds only blanks and a comment ("**" first,
// after the blanks) are not kept.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/Byte_Scan.hpp"

namespace a2m {

// The longest line, in bytes, of a deck read by free_lines: a longer one
// (a binary file, a file of zeros) is no deck text.
inline constexpr std::size_t longest_deck_line = std::size_t{1} << 20;

struct Line_Policy {
    std::size_t cut;      // characters of a line kept (the rest skipped); 0: all
    std::size_t longest;  // bytes of the longest line that is deck text; 0: any
    bool cr_is_lf;        // every CR read as LF
    bool tab_is_blank;    // TAB trimmed like a space
};

inline constexpr Line_Policy record_lines{256, 0, false, false};
inline constexpr Line_Policy free_lines{0, longest_deck_line, true, true};

// Position of the first CR or LF in [p, end), or end. The search widens
// from a small window, so a deck whose lines end in CR alone costs no more
// than one with LF ends.
inline const char* find_line_end(const char* p, const char* end) {
    // Deck lines are short: the first 256 bytes a word at a time, without a
    // library call per line.
    const char* scan_end = end - p > 256 ? p + 256 : end;
    for (; scan_end - p >= 8; p += 8) {
        const std::uint64_t word = bytes::load_word(p);
        const std::uint64_t ends = bytes::lanes_equal(word, '\n') | bytes::lanes_equal(word, '\r');
        if (ends != 0) return p + bytes::first_lane(ends);
    }
    for (; p < scan_end; ++p)
        if (*p == '\n' || *p == '\r') return p;
    if (p == end) return end;
    std::size_t window = 512;
    for (const char* from = p;;) {
        std::size_t size = std::min<std::size_t>(window, static_cast<std::size_t>(end - from));
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', size));
        const char* limit = lf ? lf : from + size;
        const char* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(limit - from)));
        if (cr) return cr;
        if (lf || limit == end) return limit;
        from = limit;
        window *= 2;
    }
}

// Where the line that ends at `line_end` (its CR or LF, or `end`) is
// followed by the next one.
inline const char* after_line_end(const char* line_end, const char* end) {
    if (line_end == end) return end;
    return line_end + ((*line_end == '\r' && line_end + 1 < end && line_end[1] == '\n') ? 2 : 1);
}

template <const Line_Policy& policy>
constexpr bool is_blank(char c) {
    return c == ' ' || (policy.tab_is_blank && c == '\t');
}

// One line of a window as the policy keeps it: [first, last) is its text;
// `next` is where the following line starts.
struct Deck_Line {
    const char* first;
    const char* last;
    const char* next;
    bool kept() const { return first < last && !(last - first >= 2 && first[0] == '*' && first[1] == '*'); }
    std::string_view text() const { return {first, static_cast<std::size_t>(last - first)}; }
};

// The text of a line [first, line_end) as the policy keeps it: cut, then
// without leading and trailing blanks.
template <const Line_Policy& policy>
Deck_Line trim_line(const char* first, const char* line_end, const char* next) {
    const char* last =
        policy.cut > 0 && static_cast<std::size_t>(line_end - first) > policy.cut ? first + policy.cut : line_end;
    while (first < last && is_blank<policy>(*first)) ++first;
    while (last > first && is_blank<policy>(last[-1])) --last;
    return {first, last, next};
}

// The line that starts at `read`, in a window that ends at `end`.
template <const Line_Policy& policy>
Deck_Line take_line(const char* read, const char* end) {
    if constexpr (policy.cr_is_lf) {
        const char* lf = static_cast<const char*>(std::memchr(read, '\n', static_cast<std::size_t>(end - read)));
        return trim_line<policy>(read, lf ? lf : end, lf ? lf + 1 : end);
    } else {
        const char* line_end = find_line_end(read, end);
        return trim_line<policy>(read, line_end, after_line_end(line_end, end));
    }
}

// A line's text as the policy keeps it; empty when it is not kept.
template <const Line_Policy& policy>
std::string_view kept_text(std::string_view line) {
    const Deck_Line kept = trim_line<policy>(line.data(), line.data() + line.size(), nullptr);
    return kept.kept() ? kept.text() : std::string_view{};
}

}  // namespace a2m
