#include "deck/Deck_Reader.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"
#include "base/Whole_File.hpp"

namespace a2m {

namespace {

// Turns every CR of the bytes into LF; whether there was one.
bool carriage_returns_to_line_feeds(char* data, std::size_t size) {
    unsigned parts = parallel::parts_for_bytes(size);
    std::atomic<bool> found{false};
    parallel::run(parts, [&](unsigned part) {
        char* p = data + parallel::share_begin(size, part, parts);
        char* stop = data + parallel::share_begin(size, part + 1, parts);
        while (p < stop) {
            p = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
            if (p == nullptr) break;
            *p++ = '\n';
            found.store(true, std::memory_order_relaxed);
        }
    });
    return found.load();
}

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

// The most characters a policy keeps of a line that it cuts.
constexpr std::size_t max_cut = 256;
static_assert(record_lines.cut <= max_cut && free_lines.cut <= max_cut);

// The memory of the windows: the caller's, of a fixed size, or the heap's,
// made larger when a line needs it. `room` is what a window may fill.
class Window_Memory {
public:
    Window_Memory(char* memory, std::size_t room) : data_(memory), room_(room) {}
    Window_Memory(std::size_t room, std::size_t slack, std::string_view use) : slack_(slack), use_(use), owned_(true) {
        grow(room);
    }
    ~Window_Memory() {
        if (owned_) std::free(data_);
    }
    Window_Memory(const Window_Memory&) = delete;
    Window_Memory& operator=(const Window_Memory&) = delete;

    char* data() const { return data_; }
    std::size_t room() const { return room_; }
    void grow(std::size_t room) {
        const std::size_t bytes = room + slack_;
        char* larger = static_cast<char*>(std::realloc(data_, bytes == 0 ? 1 : bytes));
        if (larger == nullptr) Runtime_Error_Allocation(bytes, use_);
        data_ = larger;
        room_ = room;
    }

private:
    char* data_ = nullptr;
    std::size_t room_ = 0;
    std::size_t slack_ = 0;
    std::string_view use_;
    bool owned_ = false;
};

// Reads [begin, end) of a file (on to its end with `to_end`) through
// `memory` in windows of whole lines and hands each to the body (see
// Deck_Reader::Window_Body). read(offset, out, size) gives a Range_Read. A
// read that fails, or one that falls short without `to_end`, stops the
// reading and returns false, `reason` saying why (empty when the file ended
// early). `reached` gets where the reading ended.
template <typename Read>
bool read_windows(const Line_Policy& policy, Window_Memory& memory, std::uint64_t begin, std::uint64_t end, bool to_end,
                  Read&& read_range, Deck_Reader::Window_Body body, void* context, std::string& reason,
                  std::uint64_t& reached, bool* carriage_returns = nullptr) {
    // A line that fills a window: cut at this many characters (the window
    // keeps them and its line end), or the window made larger.
    const std::size_t cut = policy.cut;
    char long_line[max_cut + 2];
    std::size_t have = 0;
    std::uint64_t at = begin;    // next byte of the file to read
    std::uint64_t base = begin;  // where memory.data()[0] lies in the file
    std::uint64_t long_start = 0;
    bool skipping = false, at_end = false;
    for (;;) {
        if (have == memory.room() && cut == 0) memory.grow(memory.room() * 2);
        char* data = memory.data();
        if (!at_end) {
            std::size_t want = memory.room() - have;
            if (!to_end) want = static_cast<std::size_t>(std::min<std::uint64_t>(want, end - at));
            Range_Read read = read_range(at, data + have, want);
            const std::size_t got = read.got;
            if (got < want) {
                if (!to_end || !read.reason.empty()) {
                    reason = std::move(read.reason);
                    reached = at + got;
                    return false;
                }
                at_end = true;
            }
            if (policy.cr_is_lf && carriage_returns_to_line_feeds(data + have, got) && carriage_returns != nullptr)
                *carriage_returns = true;
            have += got;
            at += got;
            if (!to_end && at == end) at_end = true;
        }
        if (skipping) {
            // The rest of a cut line: skipped up to its end.
            std::size_t line_end = 0;
            while (line_end < have && !is_line_end(data[line_end])) ++line_end;
            if (line_end == have) {
                base += have;
                have = 0;
                if (!at_end) continue;
                body(context, {long_line, long_line + cut, long_start, base, true});
                reached = base;
                return true;
            }
            long_line[cut] = data[line_end];
            body(context, {long_line, long_line + cut + 1, long_start, base + line_end + 1, false});
            skipping = false;
            std::memmove(data, data + line_end + 1, have - line_end - 1);
            have -= line_end + 1;
            base += line_end + 1;
        }
        const std::size_t took = body(context, {data, data + have, base, base + have, at_end});
        if (took == Deck_Reader::stop || at_end) {
            // (Bytes not read may hold a CR.)
            if (!at_end && carriage_returns != nullptr) *carriage_returns = true;
            reached = base + have;
            return true;
        }
        if (took == 0 && have == memory.room() && cut > 0) {
            // A line without its end in a whole window: only its first
            // characters count.
            std::memcpy(long_line, data, cut);
            long_start = base;
            skipping = true;
            base += have;
            have = 0;
            continue;
        }
        std::memmove(data, data + took, have - took);
        have -= took;
        base += took;
    }
}

}  // namespace

Deck_Reader::~Deck_Reader() { release(); }

void Deck_Reader::release() {
    if (open_) platform::close_file(file_);
    open_ = false;
    copy_.reset();
    path_.clear();
    read_path_.clear();
    size_ = 0;
    carriage_returns_ = false;
    lines_counted_to_ = 0;
    line_ends_before_ = 0;
    counted_after_cr_ = false;
}

void Deck_Reader::open(const std::string& path, std::string_view doing, std::size_t longest_line) {
    release();
    path_ = path;
    copy_ = std::make_shared<Deck_Copy>();
    read_path_ = copy_->make(path, doing, longest_line);
    auto status = platform::open_for_reading(read_path_, file_);
    if (!status) Runtime_Error("Cannot open file '" + path + "': " + status.reason, doing);
    open_ = true;
}

std::uint64_t Deck_Reader::opened_size() const {
    std::uint64_t bytes = 0;
    if (!open_ || !platform::file_size(file_, bytes)) return 0;
    return bytes;
}

bool Deck_Reader::read_all(Window_Body body, void* context, std::string& reason, std::size_t window) {
    if (window == 0) window = read_window_bytes();
    // A small file needs no full window when the window may grow.
    std::size_t room = window;
    if (policy_->cut == 0) room = static_cast<std::size_t>(std::min<std::uint64_t>(window, opened_size() + 1));
    bool read = false;
    {
        Window_Memory memory(room, policy_->cut > 0 ? policy_->cut + 2 : 0, window_use_);
        auto read_range = [&](std::uint64_t offset, char* out, std::size_t size) {
            return read_file_range(file_, offset, out, size);
        };
        read = read_windows(*policy_, memory, 0, 0, true, read_range, body, context, reason, size_, &carriage_returns_);
    }
    platform::close_file(file_);
    open_ = false;
    return read;
}

platform::File Deck_Reader::open_again(std::string_view name, std::string_view doing) const {
    platform::File file;
    auto status = platform::open_for_reading(read_path_, file);
    if (!status) Runtime_Error("Cannot open file '" + std::string(name) + "': " + status.reason, doing);
    return file;
}

bool Deck_Reader::read_again(std::uint64_t begin, std::uint64_t end, Window_Body body, void* context, std::string& reason,
                             std::string_view name, std::string_view doing, std::size_t window) const {
    if (begin >= end) return true;
    platform::File file = open_again(name, doing);
    if (window == 0) window = read_window_bytes();
    std::size_t room = window;
    if (policy_->cut == 0) room = static_cast<std::size_t>(std::min<std::uint64_t>(window, end - begin + 1));
    bool read = false;
    {
        Window_Memory memory(room, policy_->cut > 0 ? policy_->cut + 2 : 0, window_use_);
        auto read_range = [&](std::uint64_t offset, char* out, std::size_t size) {
            return read_file_range(file, offset, out, size);
        };
        std::uint64_t reached = 0;
        read = read_windows(*policy_, memory, begin, end, false, read_range, body, context, reason, reached);
    }
    platform::close_file(file);
    return read;
}

bool Deck_Reader::read_here(platform::File file, std::uint64_t begin, std::uint64_t end, char* memory,
                            std::size_t window, Window_Body body, void* context, std::string& reason) {
    Window_Memory windows(memory, window);
    auto read_range = [&](std::uint64_t offset, char* out, std::size_t size) {
        return read_file_range_here(file, offset, out, size);
    };
    std::uint64_t reached = 0;
    return read_windows(record_lines, windows, begin, end, false, read_range, body, context, reason, reached);
}

std::int64_t Deck_Reader::line_at(std::uint64_t offset, std::string_view name, std::string_view doing) const {
    platform::File file = open_again(name, doing);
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
            Runtime_Error(read.reason.empty()
                              ? "The file '" + std::string(name) + "' ended early: it changed while it was converted"
                              : "Cannot read file '" + std::string(name) + "': " + read.reason,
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

}  // namespace a2m
