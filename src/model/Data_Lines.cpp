/*
 * Cuts ranges of data lines into chunks that start and stop at line starts, so that each can be
 * read by itself. Cuts are first placed by size, then moved forward to a line start and, where
 * records may continue, past lines that follow a trailing comma. The chunks keep the order of the
 * text, and none spans two ranges.
 */
#include "model/Data_Lines.hpp"

#include "base/Parallel.hpp"

namespace a2m {

namespace {

constexpr std::size_t chunk_bytes = std::size_t{1} << 20;

const char* next_line_start(const char* p, const char* begin, const char* end) {
    if (p <= begin) return begin;
    if (p[-1] == '\n') return p;
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    return lf ? lf + 1 : end;
}

// Whether the significant line before `p` (a line start) ends in a comma.
bool follows_comma(const char* p, const char* begin) {
    // Lines with nothing significant are stepped over, so a blank line between a comma and its
    // continuation does not hide the comma.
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

std::vector<Data_Chunk> data_chunks(const std::vector<Data_Range>& data, bool records_continue) {
    std::vector<Data_Chunk> chunks;
    const unsigned workers = parallel::worker_count();
    for (const auto& range : data) {
        std::size_t size = static_cast<std::size_t>(range.end - range.begin);
        // Below 4 MiB a range stays whole; from there on, 8 workers give 32 parts.
        unsigned parts = size < 4 * chunk_bytes ? 1u : workers * 4;
        const char* start = range.begin;
        for (unsigned part = 1; part <= parts; ++part) {
            const char* stop = range.end;
            if (part < parts) {
                stop = next_line_start(range.begin + parallel::share_begin(size, part, parts), range.begin, range.end);
                // stop + 1 makes the search leave the current line; on an empty line it is already
                // the next line's start.
                while (records_continue && stop < range.end && follows_comma(stop, range.begin))
                    stop = next_line_start(stop + 1, range.begin, range.end);
            }
            // A long line or record can push one cut past later ones; those parts are empty and
            // their text is already in a chunk.
            if (stop <= start) continue;
            chunks.push_back({start, stop});
            start = stop;
        }
    }
    return chunks;
}

}  // namespace a2m
