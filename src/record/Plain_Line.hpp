// The shape nearly every node and element line has in the file: plain
// values, one comma and any blanks between each two, blanks before the
// first and after the last, then the line's end.
#pragma once

namespace a2m::record {

namespace plain_line {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool ends_line(char c) { return c == '\n' || c == '\r'; }

// After a value: blanks, then the line's end (true) or one comma and blanks
// before the next value (false, the result at that value). Null when
// neither follows.
[[gnu::always_inline]] inline const char* after_value(const char* p, const char* end, bool& line_ended) {
    // The separators nearly every line has, "," and ", ", before a byte that
    // is neither blank nor a line end: the next value starts at that byte.
    if (end - p > 2 && p[0] == ',') {
        line_ended = false;
        if (p[1] > ' ') return p + 1;
        if (p[1] == ' ' && p[2] > ' ') return p + 2;
    }
    while (p < end && is_blank(*p)) ++p;
    if (p == end || ends_line(*p)) {
        line_ended = true;
        return p;
    }
    line_ended = false;
    if (*p != ',') return nullptr;
    ++p;
    while (p < end && is_blank(*p)) ++p;
    return p;
}

}  // namespace plain_line

// Reads the line from `p` to its end (CR, LF or `end`) when it has that
// shape with at most `max` values: read_value(place, p, end) reads value
// `place` (from 0) at p and returns the position after it, or null when no
// value of its kind stands there. Returns the line's end, with `count` the
// number of values; null for every other line (more than `max` values, an
// empty line, a value that does not read, anything else between values).
template <typename Read_Value>
[[gnu::always_inline]] inline const char* read_plain_line_with(const char* p, const char* end, int max, int& count,
                                                               Read_Value&& read_value) {
    while (p < end && plain_line::is_blank(*p)) ++p;
    for (int place = 0; place < max; ++place) {
        p = read_value(place, p, end);
        if (p == nullptr) return nullptr;
        bool line_ended = false;
        p = plain_line::after_value(p, end, line_ended);
        if (p == nullptr) return nullptr;
        if (line_ended) {
            count = place + 1;
            return p;
        }
    }
    return nullptr;
}

}  // namespace a2m::record
