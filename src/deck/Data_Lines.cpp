#include "deck/Data_Lines.hpp"

#include "base/Parallel.hpp"

namespace a2m {

namespace {

const char* next_line_start(const char* p, const char* begin, const char* end) {
    if (p <= begin) return begin;
    if (p[-1] == '\n') return p;
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    return lf ? lf + 1 : end;
}

// Whether the significant line before `p` (a line start) ends in a comma.
bool follows_comma(const char* p, const char* begin) {
    while (p > begin) {
        const char* line_end = p - 1;  // its LF
        const char* start = line_end;
        while (start > begin && start[-1] != '\n') --start;
        std::string_view line = significant(std::string_view(start, static_cast<std::size_t>(line_end - start)));
        if (!line.empty()) return ends_in_comma(line);
        p = start;
    }
    return false;
}

}  // namespace

std::vector<Data_Chunk> data_chunks(const char* begin, const char* end, bool records_continue) {
    std::vector<Data_Chunk> chunks;
    std::size_t size = static_cast<std::size_t>(end - begin);
    unsigned parts = size < parallel::parallel_bytes ? 1u : parallel::worker_count() * 4;
    const char* start = begin;
    for (unsigned part = 1; part <= parts; ++part) {
        const char* stop = end;
        if (part < parts) {
            stop = next_line_start(begin + parallel::share_begin(size, part, parts), begin, end);
            while (records_continue && stop < end && follows_comma(stop, begin))
                stop = next_line_start(stop + 1, begin, end);
        }
        if (stop <= start) continue;
        chunks.push_back({start, stop});
        start = stop;
    }
    return chunks;
}

const char* whole_lines_end(const char* first, const char* last, bool records_continue) {
    const char* end = last;
    while (end > first && end[-1] != '\n') --end;
    while (records_continue && end > first && follows_comma(end, first)) {
        --end;  // onto the LF that ends the line before
        while (end > first && end[-1] != '\n') --end;
    }
    return end;
}

const char* whole_records_end(const char* first, const char* last, int items) {
    const char* cut = first;
    bool open = false;
    int have = 0;
    for (const char* p = first; p < last;) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(last - p)));
        if (lf == nullptr) break;
        std::string_view line = significant(std::string_view(p, static_cast<std::size_t>(lf - p)));
        if (!line.empty()) {
            have = (open ? have : 0) + item_count(line);
            open = ends_in_comma(line) && (items == 0 || have < items);
        }
        if (!open) cut = lf + 1;
        p = lf + 1;
    }
    return cut;
}

}  // namespace a2m
