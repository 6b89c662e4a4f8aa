#include "conversion/Deck_Store.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Byte_Scan.hpp"
#include "base/Parallel.hpp"
#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"

namespace a2m {

void Deck_Store::Free::operator()(char* p) const { std::free(p); }

namespace {

// Below this size a deck is read and filtered on one thread.
constexpr std::size_t parallel_threshold = std::size_t{4} << 20;

// Position of the first CR or LF in [p, end), or end. The search widens
// from a small window, so a deck whose lines end in CR alone costs no more
// than one with LF ends.
const char* find_line_end(const char* p, const char* end) {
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

// A line starts after every LF, and after every CR that no LF follows.
bool is_line_start(const char* block, const char* p, const char* end) {
    if (p == block || p == end) return true;
    return p[-1] == '\n' || (p[-1] == '\r' && *p != '\n');
}

const char* next_line_start(const char* block, const char* p, const char* end) {
    while (!is_line_start(block, p, end)) ++p;
    return p;
}

char* allocate(std::size_t bytes) {
    char* block = static_cast<char*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (block == nullptr) Runtime_Error_Allocation(bytes, "allocating the deck store");
    return block;
}

// Keeps the significant lines of [read, end), each as a 256-character
// record left-adjusted, without trailing blanks and followed by LF, from
// `write` on; lines only ever shrink, so this works in place. Returns the
// end of what was kept.
char* keep_lines(const char* read, const char* end, char* write, std::int64_t& count) {
    constexpr std::ptrdiff_t record = static_cast<std::ptrdiff_t>(Deck_Store::line_length);
    while (read < end) {
        const char* line_end = find_line_end(read, end);
        const char* next = line_end;
        if (next < end) next += (*next == '\r' && next + 1 < end && next[1] == '\n') ? 2 : 1;

        // Longer lines are cut at 256 characters and the rest skipped.
        const char* cut = line_end - read > record ? read + record : line_end;
        const char* first = read;
        while (first < cut && *first == ' ') ++first;
        const char* last = cut;
        while (last > first && last[-1] == ' ') --last;
        bool comment = last - first >= 2 && first[0] == '*' && first[1] == '*';
        if (first < last && !comment) {
            std::size_t length = static_cast<std::size_t>(last - first);
            std::memmove(write, first, length);
            write += length;
            *write++ = '\n';
            ++count;
        }
        read = next;
    }
    return write;
}

}  // namespace

void Deck_Store::load(std::string_view path) {
    release();
    platform::File file;
    std::string name(path);
    auto status = platform::open_for_reading(path, file);
    if (!status) Runtime_Error("Cannot open file '" + name + "': " + status.reason, "opening the deck");
    std::uint64_t expected = 0;
    platform::file_size(file, expected);

    // One read of the whole file, in parallel parts for a large one. A read
    // failure ends the deck where it happened, as its end does.
    std::size_t capacity = static_cast<std::size_t>(expected) + 1;
    data_.reset(allocate(capacity));
    const std::size_t known = static_cast<std::size_t>(expected);
    unsigned parts = known < parallel_threshold ? 1u : parallel::worker_count();
    std::vector<std::size_t> part_end(parts);
    parallel::run(parts, [&](unsigned part) {
        std::size_t begin = parallel::share_begin(known, part, parts);
        std::size_t stop = parallel::share_begin(known, part + 1, parts);
        std::size_t at = begin;
        while (at < stop) {
            std::size_t got = 0;
            if (!platform::read_file_at(file, at, data_.get() + at, stop - at, got) || got == 0) break;
            at += got;
        }
        part_end[part] = at;
    });
    std::size_t size = 0;
    for (unsigned part = 0; part < parts; ++part) {
        size = part_end[part];
        if (size < parallel::share_begin(known, part + 1, parts)) break;
    }

    // A file that grew since its size was taken is read to its end.
    if (size == known) {
        for (;;) {
            if (size == capacity) {
                std::size_t larger = capacity + capacity / 2 + 65536;
                char* grown = static_cast<char*>(std::realloc(data_.get(), larger));
                if (grown == nullptr) Runtime_Error_Allocation(larger, "allocating the deck store");
                (void)data_.release();
                data_.reset(grown);
                capacity = larger;
            }
            std::size_t got = 0;
            if (!platform::read_file_at(file, size, data_.get() + size, capacity - size, got) || got == 0) break;
            size += got;
        }
    }
    platform::close_file(file);
    keep_significant_lines(size);
}

void Deck_Store::load_bytes(std::string_view bytes) {
    release();
    data_.reset(allocate(bytes.size() + 1));  // room for the last line's line feed
    std::memcpy(data_.get(), bytes.data(), bytes.size());
    keep_significant_lines(bytes.size());
}

void Deck_Store::release() {
    data_.reset();
    used_ = 0;
    count_ = 0;
}

void Deck_Store::keep_significant_lines(std::size_t size) {
    // Parts start at line starts, so each keeps its own lines in place; the
    // parts are then closed up in order. A part's kept lines can reach one
    // byte past its end (the LF added to a last line without one), which
    // only happens in the last part, where the block has room for it.
    char* block = data_.get();
    const char* end = block + size;
    unsigned parts = size < parallel_threshold ? 1u : parallel::worker_count();
    std::vector<const char*> starts(parts + 1);
    for (unsigned part = 0; part < parts; ++part)
        starts[part] = next_line_start(block, block + parallel::share_begin(size, part, parts), end);
    starts[parts] = end;
    for (unsigned part = 1; part <= parts; ++part) starts[part] = std::max(starts[part], starts[part - 1]);

    std::vector<char*> kept_end(parts);
    std::vector<std::int64_t> counts(parts, 0);
    parallel::run(parts, [&](unsigned part) {
        char* write = block + (starts[part] - block);
        kept_end[part] = keep_lines(starts[part], starts[part + 1], write, counts[part]);
    });

    char* write = block;
    std::int64_t count = 0;
    for (unsigned part = 0; part < parts; ++part) {
        char* from = block + (starts[part] - block);
        std::size_t length = static_cast<std::size_t>(kept_end[part] - from);
        if (from != write) std::memmove(write, from, length);
        write += length;
        count += counts[part];
    }
    used_ = static_cast<std::size_t>(write - block);
    count_ = static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX));
}

}  // namespace a2m
