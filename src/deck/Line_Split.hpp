// The split of a stretch of whole lines among the workers: at line starts,
// in shares of about equal size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/Parallel.hpp"

namespace a2m {

// Whether a line starts at `p` of [begin, end]: at `begin` and at `end`,
// after every LF, and after every CR that no LF follows (so CR LF, CR and
// LF each end one line).
inline bool is_line_start(const char* begin, const char* p, const char* end) {
    if (p == begin || p == end) return true;
    return p[-1] == '\n' || (p[-1] == '\r' && *p != '\n');
}

// The first line start at or after `p`.
inline const char* line_start_from(const char* begin, const char* p, const char* end) {
    while (!is_line_start(begin, p, end)) ++p;
    return p;
}

// Splits [begin, end) at line starts into `parts` stretches of about equal
// size: `parts` + 1 starts, the first `begin`, the last `end`, never
// decreasing (a stretch may be empty). A share's start for which
// may_start(start) is false moves on to the next line start, so that lines
// that belong together stay in one stretch.
template <typename May_Start>
std::vector<const char*> line_split(const char* begin, const char* end, unsigned parts, May_Start&& may_start) {
    parts = std::max(parts, 1u);
    const std::size_t size = static_cast<std::size_t>(end - begin);
    std::vector<const char*> starts(parts + 1, end);
    starts[0] = begin;
    for (unsigned part = 1; part < parts; ++part) {
        const char* start = line_start_from(begin, begin + parallel::share_begin(size, part, parts), end);
        while (start < end && !may_start(start)) start = line_start_from(begin, start + 1, end);
        starts[part] = std::max(start, starts[part - 1]);
    }
    return starts;
}

inline std::vector<const char*> line_split(const char* begin, const char* end, unsigned parts) {
    return line_split(begin, end, parts, [](const char*) { return true; });
}

}  // namespace a2m
