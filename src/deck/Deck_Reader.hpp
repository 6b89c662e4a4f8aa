// The windowed reader of a deck's file, under both modes: it opens the file
// (or its copy, when it cannot be read by position), reads it in windows of
// whole lines, reads ranges of it again, counts its lines, and says why a
// read failed. The mode's line policy (deck/Line_Policy) decides what a
// window holds: with record_lines a line longer than a window comes cut, as
// its first 256 characters and its line end; with free_lines the window
// grows to hold it and every CR reads as LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/Platform.hpp"
#include "deck/Deck_Copy.hpp"
#include "deck/Line_Policy.hpp"

namespace a2m {

// A window of a file: its bytes [first, last) from file offset `offset`
// on, whole lines but perhaps the last one. `file_end` is where the window
// ends in the file: offset + (last - first), but for a cut line's window
// (past the rest of the line, skipped). `at_end` when the window reaches
// the end of what is read.
struct Deck_Window {
    char* first = nullptr;
    char* last = nullptr;
    std::uint64_t offset = 0;
    std::uint64_t file_end = 0;
    bool at_end = false;
};

class Deck_Reader {
public:
    // A body takes a window and returns how many bytes of it it took, whole
    // lines from its start; the rest comes again at the start of the next
    // window (if it took none of a full window, the policy decides: a cut
    // line or a larger window). At the end it takes all, or returns `stop`
    // to end the reading early.
    static constexpr std::size_t stop = static_cast<std::size_t>(-1);
    using Window_Body = std::size_t (*)(void* context, const Deck_Window& window);

    // `window_use` names the memory of a window in the report when it
    // cannot be had.
    Deck_Reader(const Line_Policy& policy, std::string_view window_use) : policy_(&policy), window_use_(window_use) {}
    ~Deck_Reader();
    Deck_Reader(const Deck_Reader&) = delete;
    Deck_Reader& operator=(const Deck_Reader&) = delete;

    // Opens the file `path`, or its copy (Deck_Copy, a line longer than
    // `longest_line` bytes ending the copy with a report: the policy's
    // `longest`, or 0 for none), for the first reading. A file that cannot
    // be opened ends the run with "Cannot open file '<path>': <reason>"
    // (status 2), `doing` saying what was being read.
    void open(const std::string& path, std::string_view doing, std::size_t longest_line);
    // The size of the opened file (0 when unknown), for a progress line.
    std::uint64_t opened_size() const;
    // Reads the opened file from its start to its end in windows of
    // `window` bytes (read_window_bytes() when 0) and closes it. A read that
    // fails returns false, `reason` saying why.
    bool read_all(Window_Body body, void* context, std::string& reason, std::size_t window = 0);
    // Reads the bytes [begin, end) of the file again (opened again), in
    // windows of `window` bytes (read_window_bytes() when 0); a read that
    // fails or falls short returns false, `reason` saying why (empty when
    // the file ended early). A file that cannot be opened again ends the run
    // with "Cannot open file '<name>': <reason>", `doing` saying what was
    // being read.
    bool read_again(std::uint64_t begin, std::uint64_t end, Window_Body body, void* context, std::string& reason,
                    std::string_view name, std::string_view doing, std::size_t window = 0) const;
    // The file opened again for reading pieces of it; the same report when
    // it cannot be.
    platform::File open_again(std::string_view name, std::string_view doing) const;
    // Reads the bytes [begin, end) of `file` by record_lines on the calling
    // thread alone, in windows of `window` bytes through `memory` (of window
    // + 258 bytes). For worker threads: it takes no memory from the heap; a
    // read that fails or falls short returns false, `reason` saying why
    // (empty when the file ended early).
    static bool read_here(platform::File file, std::uint64_t begin, std::uint64_t end, char* memory, std::size_t window,
                          Window_Body body, void* context, std::string& reason);

    // The body of a window-taking callable, for the functions above.
    template <typename Body>
    static Window_Body body_of(Body&) {
        return [](void* context, const Deck_Window& window) -> std::size_t {
            return (*static_cast<std::remove_reference_t<Body>*>(context))(window);
        };
    }

    // The number (1-based) of the line that starts at byte `offset`, its
    // line ends counted in the file as it stands (CR LF, CR or LF each end
    // one line); a file that cannot be read ends the run with a report
    // naming `name`. Lines asked for in file order cost one reading of the
    // file; not for several threads at once.
    std::int64_t line_at(std::uint64_t offset, std::string_view name, std::string_view doing) const;

    // The file as given to open, and the file read: itself or its copy.
    const std::string& path() const { return path_; }
    const std::string& read_path() const { return read_path_; }
    // The bytes the first reading read, and whether it met a CR (or ended
    // before the file's end).
    std::uint64_t size() const { return size_; }
    bool carriage_returns() const { return carriage_returns_; }
    const Line_Policy& policy() const { return *policy_; }
    // Removes the copy, if any.
    void release();

private:
    const Line_Policy* policy_;
    std::string_view window_use_;
    std::string path_;
    std::string read_path_;
    std::shared_ptr<Deck_Copy> copy_;
    platform::File file_{};
    bool open_ = false;
    std::uint64_t size_ = 0;
    bool carriage_returns_ = false;
    // Where line_at counted to, and the line ends before that byte.
    mutable std::uint64_t lines_counted_to_ = 0;
    mutable std::int64_t line_ends_before_ = 0;
    mutable bool counted_after_cr_ = false;
};

}  // namespace a2m
