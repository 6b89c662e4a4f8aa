#include "deck/Data_Lines.hpp"

#include "base/Parallel.hpp"
#include "deck/Line_Split.hpp"

namespace a2m {

namespace {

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
    const std::size_t size = static_cast<std::size_t>(end - begin);
    const unsigned parts = size < parallel::parallel_bytes ? 1u : parallel::worker_count() * 4;
    const std::vector<const char*> starts = line_split(begin, end, parts, [&](const char* start) {
        return !records_continue || !follows_comma(start, begin);
    });
    std::vector<Data_Chunk> chunks;
    for (unsigned part = 0; part < parts; ++part)
        if (starts[part] < starts[part + 1]) chunks.push_back({starts[part], starts[part + 1]});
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
