#include "base/Whole_File.hpp"

#include <cstdlib>
#include <vector>

#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"

namespace a2m {

namespace {

// Files below this size are read by one thread.
constexpr std::size_t parallel_threshold = std::size_t{4} << 20;

}  // namespace

Whole_File Read_Whole_File(platform::File file, std::string_view doing, Source_Place where) {
    std::uint64_t expected = 0;
    platform::file_size(file, expected);
    const std::size_t known = static_cast<std::size_t>(expected);

    Whole_File whole;
    whole.room = known + 1;
    whole.data = static_cast<char*>(std::malloc(whole.room));
    if (whole.data == nullptr) Runtime_Error_Allocation(whole.room, doing, where);

    unsigned parts = known < parallel_threshold ? 1u : parallel::worker_count();
    std::vector<std::size_t> part_end(parts);
    parallel::run(parts, [&](unsigned part) {
        std::size_t at = parallel::share_begin(known, part, parts);
        std::size_t stop = parallel::share_begin(known, part + 1, parts);
        while (at < stop) {
            std::size_t got = 0;
            if (!platform::read_file_at(file, at, whole.data + at, stop - at, got) || got == 0) break;
            at += got;
        }
        part_end[part] = at;
    });
    // The file ends at the first part that stopped short.
    for (unsigned part = 0; part < parts; ++part) {
        whole.size = part_end[part];
        if (whole.size < parallel::share_begin(known, part + 1, parts)) return whole;
    }

    // A file that grew since its size was taken is read to its end.
    for (;;) {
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

}  // namespace a2m
