/*
 * Fills memory from a file by positioned reads, so threads can share one open file without a
 * common read position. A range is split into parts that each loop until filled or cut short, and
 * the results are joined into one unbroken count from the start. The whole-file read takes the
 * known size that way, then goes on alone in growing steps until a read gives nothing.
 */
#include "base/Whole_File.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"

namespace a2m {

namespace {

// Files below this size are read by one thread.

}  // namespace

Range_Read read_file_range_here(platform::File file, std::uint64_t offset, char* out, std::size_t size) {
    Range_Read read;
    while (read.got < size) {
        std::size_t got = 0;
        // A read may give fewer bytes than asked, so each turn starts again just after those
        // already held.
        auto status = platform::read_file_at(file, offset + read.got, out + read.got, size - read.got, got);
        if (!status) {
            read.reason = std::move(status.reason);
            break;
        }
        // Success with no bytes is the file's end, so the reason stays empty.
        if (got == 0) break;
        read.got += got;
    }
    return read;
}

Range_Read read_file_range(platform::File file, std::uint64_t offset, char* out, std::size_t size) {
    const unsigned parts = parallel::parts_for_bytes(size);
    std::vector<std::size_t> part_end(parts);
    std::vector<std::string> reasons(parts);
    // Each part writes only its own slots and its own stretch of `out`, so no lock is needed.
    parallel::run(parts, [&](unsigned part) {
        const std::size_t at = parallel::share_begin(size, part, parts);
        const std::size_t stop = parallel::share_begin(size, part + 1, parts);
        Range_Read piece = read_file_range_here(file, offset + at, out + at, stop - at);
        reasons[part] = std::move(piece.reason);
        part_end[part] = at + piece.got;
    });
    // What was read ends at the first part that fell short.
    Range_Read read;
    // Bytes after a gap don't count: with 100 bytes split at 50, a first part that stops at 30
    // gives 30, even if the second was filled.
    for (unsigned part = 0; part < parts; ++part) {
        read.got = part_end[part];
        if (read.got < parallel::share_begin(size, part + 1, parts)) {
            read.reason = std::move(reasons[part]);
            break;
        }
    }
    return read;
}

Whole_File read_whole_file(platform::File file, std::string_view doing, Source_Place where) {
    std::uint64_t expected = 0;
    platform::file_size(file, expected);
    const std::size_t known = static_cast<std::size_t>(expected);

    Whole_File whole;
    // The extra byte keeps room above size, and an empty file still asks for one byte.
    whole.room = known + 1;
    whole.data = static_cast<char*>(std::malloc(whole.room));
    if (whole.data == nullptr) Runtime_Error_Allocation(whole.room, doing, where);

    // The file ends where the read of its known size fell short.
    Range_Read read = read_file_range(file, 0, whole.data, known);
    whole.size = read.got;
    if (whole.size < known) return whole;

    // A file that grew since its size was taken is read to its end.
    for (;;) {
        // A file of 1000 bytes arrives here with room 1001, so the block grows to 1001 + 500 +
        // 65536 = 67037 before the read that looks for more.
        if (whole.size + 1 >= whole.room) {
            std::size_t larger = whole.room + whole.room / 2 + 65536;
            char* grown = static_cast<char*>(std::realloc(whole.data, larger));
            if (grown == nullptr) Runtime_Error_Allocation(larger, doing, where);
            whole.data = grown;
            whole.room = larger;
        }
        std::size_t got = 0;
        if (!platform::read_file_at(file, whole.size, whole.data + whole.size, whole.room - 1 - whole.size, got) ||
            got == 0)
            return whole;
        whole.size += got;
    }
}

namespace {
std::size_t window_bytes = std::size_t{16} << 20;
}

std::size_t read_window_bytes() { return window_bytes; }

void set_read_window_bytes(std::size_t bytes) {
    window_bytes = std::clamp<std::size_t>(bytes, 1024, std::size_t{1} << 30);
}

}  // namespace a2m
