#include "deck/Deck_Files.hpp"

#include "base/Progress_Line.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Parallel.hpp"
#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"
#include "base/Whole_File.hpp"

namespace a2m {

namespace {

void carriage_returns_to_line_feeds(char* data, std::size_t size) {
    unsigned parts = parallel::parts_for_bytes(size);
    parallel::run(parts, [&](unsigned part) {
        char* p = data + parallel::share_begin(size, part, parts);
        char* stop = data + parallel::share_begin(size, part + 1, parts);
        while (p < stop) {
            p = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
            if (p == nullptr) break;
            *p++ = '\n';
        }
    });
}

struct Buffer {
    char* data = nullptr;
    std::size_t room = 0;
    ~Buffer() { std::free(data); }
    void grow(std::size_t bytes) {
        char* larger = static_cast<char*>(std::realloc(data, bytes));
        if (larger == nullptr) Runtime_Error_Allocation(bytes, "allocating a window of the deck's text");
        data = larger;
        room = bytes;
    }
};

// Reads [begin, end) of `file` (to its end when `to_end`) window by window;
// a read that fails or falls short of `end` is reported by `fail(reason)`
// (an empty reason: the file ended early). Returns the offset where the
// reading ended.
template <typename Fail>
std::uint64_t read_windows(platform::File file, std::uint64_t begin, std::uint64_t end, bool to_end,
                           const Deck_File::Window_Body& body, Fail&& fail) {
    const std::size_t window = read_window_bytes();
    Buffer buffer;
    // A small file or range needs no full window.
    std::uint64_t known = end - begin;
    if (to_end) {
        std::uint64_t size = 0;
        known = platform::file_size(file, size) && size > begin ? size - begin : 0;
    }
    buffer.grow(static_cast<std::size_t>(std::min<std::uint64_t>(window, known + 1)));
    std::uint64_t base = begin;  // the file offset of buffer.data[0]
    std::size_t have = 0;
    bool at_end = false;
    for (;;) {
        if (have == buffer.room) buffer.grow(buffer.room * 2);
        std::size_t want = buffer.room - have;
        if (!to_end) want = static_cast<std::size_t>(std::min<std::uint64_t>(want, end - (base + have)));
        Range_Read read = read_file_range(file, base + have, buffer.data + have, want);
        if (read.got < want) {
            if (!read.reason.empty() || !to_end) fail(read.reason);
            at_end = true;
        }
        carriage_returns_to_line_feeds(buffer.data + have, read.got);
        have += read.got;
        if (!to_end && base + have == end) at_end = true;
        std::size_t took = body(buffer.data, buffer.data + have, base, at_end);
        if (took == Deck_File::stop) return base + have;
        if (at_end) return base + have;
        std::memmove(buffer.data, buffer.data + took, have - took);
        have -= took;
        base += took;
    }
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

void Deck_File::read(const std::string& path, std::string_view doing, const Window_Body& body, std::size_t longest_line) {
    path_ = path;
    copy_ = std::make_shared<Deck_Copy>();
    const std::string& source = copy_->make(path, doing, longest_line);
    platform::File file;
    auto status = platform::open_for_reading(source, file);
    if (!status) Runtime_Error("Cannot open file '" + path + "': " + status.reason, doing);
    // The progress line follows the deck's own file (read as a copy when it
    // must be: then the copy's size), not its include files.
    std::uint64_t bytes = 0;
    if (!platform::file_size(file, bytes)) bytes = 0;
    progress::Stage reading("Reading the deck", bytes, progress::Unit::bytes);
    size_ = read_windows(file, 0, 0, true, body, [&](const std::string& reason) {
        platform::close_file(file);
        Runtime_Error("Cannot read file '" + path + "': " + reason, doing);
    });
    platform::close_file(file);
}

void Deck_File::read_again(std::uint64_t begin, std::uint64_t end, const Window_Body& body) const {
    if (begin >= end) return;
    platform::File file;
    const std::string doing = "reading the file '" + path_ + "' again";
    auto status = platform::open_for_reading(copy_ ? copy_->read_path() : path_, file);
    if (!status) Runtime_Error("Cannot open file '" + path_ + "': " + status.reason, doing);
    read_windows(file, begin, end, false, body, [&](const std::string& reason) {
        platform::close_file(file);
        Runtime_Error(reason.empty() ? "The file '" + path_ + "' ended early: it changed while it was converted"
                                     : "Cannot read file '" + path_ + "': " + reason,
                      doing);
    });
    platform::close_file(file);
}

std::int64_t Deck_File::line_at(std::uint64_t offset) const {
    platform::File file;
    const std::string doing = "reading the file '" + path_ + "' again";
    auto status = platform::open_for_reading(copy_ ? copy_->read_path() : path_, file);
    if (!status) Runtime_Error("Cannot open file '" + path_ + "': " + status.reason, doing);
    std::vector<char> buffer(std::size_t{1} << 16);
    // Lines asked for in file order are counted on from the last one.
    if (offset < lines_counted_to_) {
        lines_counted_to_ = 0;
        line_ends_before_ = 0;
        counted_after_cr_ = false;
    }
    std::int64_t ends = line_ends_before_;
    bool after_cr = counted_after_cr_;
    for (std::uint64_t at = lines_counted_to_; at < offset;) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), offset - at));
        Range_Read read = read_file_range_here(file, at, buffer.data(), want);
        if (read.got < want) {
            platform::close_file(file);
            Runtime_Error(read.reason.empty() ? "The file '" + path_ + "' ended early: it changed while it was converted"
                                              : "Cannot read file '" + path_ + "': " + read.reason,
                          doing);
        }
        for (std::size_t k = 0; k < read.got; ++k) {
            const char c = buffer[k];
            if (c == '\r' || (c == '\n' && !after_cr)) ++ends;
            after_cr = c == '\r';
        }
        at += read.got;
    }
    platform::close_file(file);
    lines_counted_to_ = offset;
    line_ends_before_ = ends;
    counted_after_cr_ = after_cr;
    return ends + 1;
}

void report_long_line(std::string_view path, std::uint64_t offset, std::size_t longest, std::string_view doing) {
    std::string message = "The file '";
    message.append(path).append("' has a line longer than ").append(std::to_string(longest));
    message.append(" bytes (from byte ").append(std::to_string(offset)).append(" on): it is not the text of a deck");
    Runtime_Error(message, doing);
}

std::string quoted_line(std::string_view line) {
    constexpr std::size_t most = 200;
    if (line.size() <= most) return std::string(line);
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    return std::string(line.substr(0, cut)) + "...";
}

std::string_view folder_of(std::string_view path) {
    std::size_t last = path.find_last_of("/\\");
    return last == std::string_view::npos ? std::string_view{} : path.substr(0, last + 1);
}

std::string included_path(std::string_view including_file, std::string_view name) {
    bool absolute = (!name.empty() && is_separator(name[0])) ||
                    (name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')));
    if (absolute) return std::string(name);
    return std::string(folder_of(including_file)).append(name);
}

std::string normal_path(std::string_view path) {
    std::vector<std::string_view> parts;
    bool rooted = !path.empty() && is_separator(path[0]);
    std::size_t at = 0;
    int ups = 0;  // leading ".." parts of a relative path
    while (at <= path.size()) {
        std::size_t next = at;
        while (next < path.size() && !is_separator(path[next])) ++next;
        std::string_view part = path.substr(at, next - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            else if (!rooted) ++ups;
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = next + 1;
    }
    std::string result = rooted ? "/" : "";
    for (int k = 0; k < ups; ++k) result += "../";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) result += '/';
        result += parts[k];
    }
    return result;
}

}  // namespace a2m
