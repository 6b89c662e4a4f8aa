// The files of a deck, read in windows, and the path rules of included
// files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "deck/Deck_Reader.hpp"

namespace a2m {

// A file of a deck, read in windows by free_lines (deck/Line_Policy)
// whenever its lines are needed: its text is never held whole. Every CR is
// turned into LF on reading, so that CR LF, CR and LF line ends all read as
// LF ends (a CR LF end leaves an empty line behind, which readers skip like
// every blank line).
class Deck_File {
public:
    // Takes a window of the file's bytes [first, last) from file offset
    // `offset` on, the bytes after the last window it took; `at_end` when
    // the window reaches the end of what is read. Returns how many bytes it
    // took (whole lines); the rest comes again at the start of the next
    // window, which is made larger when it took none. At the end it takes
    // all, or returns `stop` to end the reading early.
    static constexpr std::size_t stop = Deck_Reader::stop;
    using Window_Body = std::function<std::size_t(char* first, char* last, std::uint64_t offset, bool at_end)>;

    // Opens the file and reads it from its start to its end. A file that
    // cannot be opened ends the run with "Cannot open file '<path>': <reason>"
    // (status 2), `doing` saying what was being read, as does a read that
    // fails. A compressed file, or one that can be read only once, is read
    // from its copy (Deck_Copy), which goes with this object; a line longer
    // than `longest_line` bytes ends that copy with a report.
    void read(const std::string& path, std::string_view doing, const Window_Body& body, std::size_t longest_line = 0);
    // Reads the bytes [begin, end) of the file again, in windows of
    // `window` bytes (read_window_bytes() when 0; larger for a longer line);
    // a file that cannot be opened or read again, or that ends before
    // `end`, ends the run with a report.
    void read_again(std::uint64_t begin, std::uint64_t end, const Window_Body& body, std::size_t window = 0) const;
    // The file opened again for positioned reads of its bytes by workers
    // (read_file_range_here), which the caller closes; a file that cannot be
    // opened again ends the run with read_again's report.
    platform::File open_again() const;
    // Ends the run with read_again's report of a read of the file again
    // that failed for `reason`, or (an empty reason) that fell short.
    [[noreturn]] void report_read_again_failure(const std::string& reason) const;

    // The number (1-based) of the line that starts at byte `offset`, its
    // line ends counted in the file as it stands (CR LF, CR or LF each end
    // one line); a file that cannot be read again ends the run with a report.
    // Lines asked for in file order cost one reading of the file; not for
    // several threads at once.
    std::int64_t line_at(std::uint64_t offset) const;

    const std::string& path() const { return reader_.path(); }
    // The bytes read on the first reading, and whether they held a CR (a
    // file read again is read as it was then: one that changed since is
    // found by its counts of lines).
    std::uint64_t size() const { return reader_.size(); }
    bool carriage_returns() const { return reader_.carriage_returns(); }

private:
    Deck_Reader reader_{free_lines, "allocating a window of the deck's text"};
};

// Ends the run with the report of a line longer than `longest` bytes that
// starts at byte `offset` of the file `path` (status 2).
[[noreturn]] void report_long_line(std::string_view path, std::uint64_t offset, std::size_t longest,
                                   std::string_view doing);

// At most the first 200 bytes of a line, for a report, "..." after them
// when the line is longer (never cutting a UTF-8 character).
std::string quoted_line(std::string_view line);

// The folder part of a path with its last separator ("/" or "\"), or "" when
// it has none.
std::string_view folder_of(std::string_view path);

// The path of an included file: absolute names as given, relative ones in
// the folder of the including file.
std::string included_path(std::string_view including_file, std::string_view name);

// A path with "." parts and "dir/.." pairs taken out and separators made
// "/", so that two spellings of one file compare equal.
std::string normal_path(std::string_view path);

}  // namespace a2m
