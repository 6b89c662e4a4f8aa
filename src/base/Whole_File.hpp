// One read of a whole file into memory: in parallel positioned reads when it
// is large, and on to its end when it grew since its size was taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Platform.hpp"
#include "base/Source_Place.hpp"

namespace a2m {

// What a read of a range of a file gave: `got` bytes from its start, fewer
// than asked for when the file ended there or a read failed (then `reason`
// says why; it is empty at the file's end).
struct Range_Read {
    std::size_t got = 0;
    std::string reason;
};

// Reads `size` bytes at `offset` into `out`, in parallel positioned reads
// when they are many.
Range_Read read_file_range(platform::File file, std::uint64_t offset, char* out, std::size_t size);
// The same on the calling thread alone, one positioned read after the other
// (for worker threads: no memory is taken but a failure's reason).
Range_Read read_file_range_here(platform::File file, std::uint64_t offset, char* out, std::size_t size);

struct Whole_File {
    char* data = nullptr;  // from std::malloc: the caller releases it with std::free
    std::size_t size = 0;  // the bytes read
    std::size_t room = 0;  // the block's size: always at least size + 1
};

// Reads `file` from its start. A read that fails ends the file where it
// happened, as its end does. Memory that cannot be had ends the run with the
// allocation report, `doing` saying what it was for, at the caller's place.
// The file stays open.
Whole_File read_whole_file(platform::File file, std::string_view doing, Source_Place where = Source_Place::current());

// Bytes of a deck's file that its readers take at once: 16 MB, unless the
// program's test entry set another size before the run (at least 1024, at
// most 1 GB), so that tests can make every block span many windows.
std::size_t read_window_bytes();
void set_read_window_bytes(std::size_t bytes);

}  // namespace a2m
