#include "Deck_Store.hpp"

#include <cstdlib>
#include <string>

#include "Platform.hpp"
#include "Runtime_Error.hpp"

void Deck_Store::Free::operator()(char* p) const { std::free(p); }

namespace {

// Position of the first CR or LF in [p, end), or end.
const char* find_line_end(const char* p, const char* end) {
    std::size_t size = static_cast<std::size_t>(end - p);
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', size));
    const char* limit = lf ? lf : end;
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(limit - p)));
    return cr ? cr : limit;
}

char* allocate(std::size_t bytes) {
    char* block = static_cast<char*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (block == nullptr) Runtime_Error_Allocation(bytes, "allocating the deck store");
    return block;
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

    // One read of the whole file; a file that grows while it is read, or that
    // reports no size, makes the block grow.
    std::size_t capacity = static_cast<std::size_t>(expected) + 1;
    data_.reset(allocate(capacity));
    std::size_t size = 0;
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
        // A read failure ends the deck, as its end does.
        if (!platform::read_file(file, data_.get() + size, capacity - size, got) || got == 0) break;
        size += got;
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
    // Lines only ever shrink, so they are compacted in place: the kept part
    // of each line is moved down to the end of the kept lines before it.
    char* block = data_.get();
    const char* read = block;
    const char* end = block + size;
    char* write = block;
    std::int32_t count = 0;
    while (read < end) {
        const char* line_end = find_line_end(read, end);
        const char* next = line_end;
        if (next < end) next += (*next == '\r' && next + 1 < end && next[1] == '\n') ? 2 : 1;

        // The line as a 256-character record, left-adjusted, trailing blanks dropped.
        const char* cut = line_end - read > static_cast<std::ptrdiff_t>(line_length) ? read + line_length : line_end;
        const char* first = read;
        while (first < cut && *first == ' ') ++first;
        const char* last = cut;
        while (last > first && last[-1] == ' ') --last;
        bool keep = first < last && !(last - first >= 2 && first[0] == '*' && first[1] == '*');
        if (keep) {
            std::size_t length = static_cast<std::size_t>(last - first);
            std::memmove(write, first, length);
            write += length;
            *write++ = '\n';
            ++count;
        }
        read = next;
    }
    used_ = static_cast<std::size_t>(write - block);
    count_ = count;
}
