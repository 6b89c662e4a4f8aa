// The deck of the default run, read in windows of its file: its outline in
// memory, its data lines read again from the file when a stage needs them.
//
// The deck is read by the windowed reader (deck/Deck_Reader) and its lines
// by record_lines (deck/Line_Policy): a line is kept when it is significant
// (not blank, not a comment starting with "**"), left-adjusted, cut at 256
// characters and without trailing blanks (every reader of a deck line
// treats them as padding). The outline keeps, in file order and each followed by a line feed, the first
// kept line before any keyword line, then every keyword line ("*" first)
// and the first kept line after it; of the run of data lines after each
// keyword line it knows where the run lies in the file, how many lines it
// holds, what their item counts give, and marks to start reading it from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Platform.hpp"
#include "deck/Deck_Reader.hpp"
#include "deck/Line_Policy.hpp"

namespace a2m {

class Deck_Store {
public:
    static constexpr std::size_t line_length = record_lines.cut;

    // Reads the deck file in windows and keeps its outline (see above): of
    // `window_size` bytes (at least 1024) when given, of window_bytes()
    // otherwise. A deck that cannot be read by position (compressed, or
    // readable only once) is read from its copy (Deck_Copy), removed by
    // release(). A deck that cannot be opened or read, or an outline that
    // cannot be allocated, ends the run with a report.
    void load_outline(std::string_view path, std::size_t window_size = 0);
    void release();
    // The file the deck is read from: as given to load_outline, or its copy.
    const std::string& path() const { return reader_.read_path(); }
    // Whether block headers are matched in any letter case (--ignore-case)
    // or in exact case.
    void match_headers_in_any_case(bool any_case) { headers_in_any_case_ = any_case; }
    bool headers_in_any_case() const { return headers_in_any_case_; }

    // A run of data lines after a keyword line of an outline.
    struct Data_Run {
        std::size_t header = 0;         // offset of the keyword line in data()
        std::uint64_t file_header = 0;  // where the keyword line begins in the file
        std::uint64_t file_begin = 0;   // its lines in the file: from the line after the keyword line
        std::uint64_t file_end = 0;     // up to the next keyword line or the end of the file
        std::int64_t lines = 0;         // kept lines
        // The dimension that the item counts give when the run is read as
        // node lines (3 or 4 items) or element lines (5 or 9): the last line
        // with one of the two counts decides; 0 when none has. And how many
        // lines have neither count.
        std::int8_t node_dim = 0;
        std::int8_t element_dim = 0;
        std::int64_t node_illegal = 0;
        std::int64_t element_illegal = 0;
        // The first line of neither count (its row in the run), -1 when none.
        std::int64_t node_first_illegal = -1;
        std::int64_t element_first_illegal = -1;
        // Places to start reading the run from: a line start in the file and
        // how many of the run's kept lines lie before it, in file order, the
        // run's start first. About one a part of each window of the first
        // pass, so that the run can be read again in pieces whose first line
        // number is known.
        struct Mark {
            std::uint64_t file_offset = 0;
            std::int64_t row = 0;
        };
        std::vector<Mark> marks;
    };
    // The run after the keyword line at `header` (a line of data()); null
    // when the store is not an outline.
    const Data_Run* run_after(const char* header) const;
    const std::vector<Data_Run>& runs() const { return runs_; }

    // Kept lines of a window: each followed by a line feed, `rows` of them
    // (at most chunk_rows), a piece of work for one thread.
    static constexpr std::int64_t chunk_rows = 4096;
    struct Kept_Part {
        const char* begin = nullptr;
        const char* end = nullptr;
        std::int64_t rows = 0;
    };
    using Window_Body = std::function<void(const std::vector<Kept_Part>& parts)>;
    // Reads the bytes [begin, end) of the outlined deck's file again, a
    // window at a time, and calls window(parts) with the kept lines of each
    // window in file order, in parts of at most chunk_rows lines.
    void read_kept_lines(std::uint64_t begin, std::uint64_t end, const Window_Body& window) const;

    // Bytes of the file read at once: 16 MB, or what the test entry of the
    // program set (at least 1024).
    static std::size_t window_bytes();

    // The deck's file, opened again for reading pieces of it; a failure
    // ends the run with a report.
    platform::File open_again() const;
    // Reads the bytes [begin, end) of `file` again on the calling thread
    // alone, through `buffer` (of window + line_length + 2 bytes), and calls
    // body(context, first, last) for each stretch of whole lines of the file
    // as they stand (a line longer than the window comes as its first 256
    // characters and its line end). For worker threads: it takes no memory
    // from the heap, and a read that falls short returns false, `reason`
    // saying why (empty when the file ended early), instead of ending the run.
    using Raw_Lines_Body = void (*)(void* context, const char* first, const char* last);
    static bool read_raw_lines(platform::File file, std::uint64_t begin, std::uint64_t end, char* buffer,
                               std::size_t window, Raw_Lines_Body body, void* context, std::string& reason);

    // One line of the file as the deck keeps it: `text` left-adjusted, cut
    // at 256 characters and without trailing blanks; `next` is where the
    // following line starts. Blank lines and comments ("**" first) are not
    // kept.
    struct Kept_Line {
        std::string_view text;
        const char* next = nullptr;
        bool kept = false;
    };
    static Kept_Line take_kept_line(const char* read, const char* end) {
        const Deck_Line line = take_line<record_lines>(read, end);
        return {line.text(), line.next, line.kept()};
    }
    // Where the line that ends at `line_end` (its CR or LF, or `end`) is
    // followed by the next one.
    static const char* after_line_end(const char* line_end, const char* end) {
        return a2m::after_line_end(line_end, end);
    }

    // Number of lines kept (n).
    std::int32_t size() const { return count_; }

    // Forward walk over the kept lines; `offset` identifies a line so that a
    // stage can come back to it.
    class Cursor {
    public:
        Cursor(const char* position, const char* end) : position_(position), end_(end) { find_end(); }
        bool at_end() const { return position_ == end_; }
        std::string_view line() const { return {position_, static_cast<std::size_t>(line_end_ - position_)}; }
        void next() {
            position_ = line_end_ + 1;
            find_end();
        }
        const char* position() const { return position_; }

    private:
        void find_end() {
            if (position_ == end_) {
                line_end_ = end_;
                return;
            }
            line_end_ =
                static_cast<const char*>(std::memchr(position_, '\n', static_cast<std::size_t>(end_ - position_)));
        }
        const char* position_;
        const char* end_;
        const char* line_end_ = nullptr;
    };

    Cursor begin() const { return {data_.get(), data_.get() + used_}; }
    // The line at `position`; a null position is the end of the deck.
    Cursor at(const char* position) const {
        const char* end = data_.get() + used_;
        return {position ? position : end, end};
    }
    const char* data() const { return data_.get(); }
    std::size_t bytes() const { return used_; }

private:
    struct Free {
        void operator()(char* p) const;
    };

    std::unique_ptr<char[], Free> data_;
    std::size_t used_ = 0;
    std::int32_t count_ = 0;
    bool outlined_ = false;
    bool headers_in_any_case_ = false;
    Deck_Reader reader_{record_lines, "allocating the deck store"};
    std::vector<Data_Run> runs_;
};

}  // namespace a2m
