// The data lines of a keyword block: the significant lines (not blank, not
// comments) of its ranges, read again from their files window by window, in
// parallel chunks for large windows, or stretch by stretch, each stretch
// read by one worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "deck/Deck_Reading.hpp"
#include "deck/Line_Policy.hpp"

namespace a2m {

// A run of whole lines that a worker reads alone.
struct Data_Chunk {
    const char* begin = nullptr;
    const char* end = nullptr;
};

// Splits whole lines [begin, end) into chunks of whole lines, several when
// they are many. With `records_continue`, a chunk never starts right after a
// line ending in a comma, so that a record continued on the next line stays
// in one chunk.
std::vector<Data_Chunk> data_chunks(const char* begin, const char* end, bool records_continue);

// The end of the whole lines of [first, last) that can be read without the
// bytes after `last`: the start of its last line, or with `records_continue`
// of its last line that does not follow a line ending in a comma; `first`
// when there is none.
const char* whole_lines_end(const char* first, const char* last, bool records_continue);

// The end of the last whole record of [first, last), `first` being a
// record's start: a record goes on in the next line while its line ends in
// a comma and it holds fewer than `items` items (any number when `items` is
// 0). For windows whose every line ends in a comma.
const char* whole_records_end(const char* first, const char* last, int items);

// Reads the data ranges of a block again, window by window, and calls
// window(chunks) with the whole lines (records of `items` items, see
// whole_records_end) of each, in chunks (a record never goes on from one
// range into the next).
template <typename Window>
void for_each_data_window(const Keyword_Block& block, bool records_continue, int items, Window&& window) {
    for (const auto& range : block.data)
        range.file->read_again(range.begin, range.end, [&](char* first, char* last, std::uint64_t, bool at_end) {
            const char* end = at_end ? last : whole_lines_end(first, last, records_continue);
            if (end == first && records_continue && !at_end) end = whole_records_end(first, last, items);
            if (end > first) window(data_chunks(first, end, records_continue));
            return static_cast<std::size_t>(end - first);
        });
}

// A stretch of a block's data that one worker reads on its own: whole lines
// (whole records, see whole_records_end) [begin, end), every CR read as LF.
struct Data_Stretch {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::size_t index = 0;  // among the block's stretches, in file order
    unsigned slot = 0;      // the caller's memory for it until it is placed
};

// A read of a stretch that failed: the stretch, its file and the system's
// reason (empty when the file ended early).
struct Stretch_Read_Failure {
    std::size_t index = SIZE_MAX;  // SIZE_MAX: none
    const Deck_File* file = nullptr;
    std::string reason;
    // Ends the run with the report of Deck_File::read_again.
    [[noreturn]] void report() const { file->report_read_again_failure(reason); }
};

// The stretches of a block's data for for_each_stretch_in_order, and the
// slots (below data_stretch_slots()) that its stretches use.
std::size_t data_stretch_count(const Keyword_Block& block);
unsigned data_stretch_slots();

// Reads the data of a block again in stretches of about a megabyte (the
// read window when that is smaller), each stretch read from its file by one
// worker, which calls rows = take(stretch) on it; then place(slot, index,
// first_row, rows) with the rows of the stretches before it once those are
// taken (on any worker). A slot is given to another stretch only after its
// stretch was placed. A stretch starts at a line start, and with
// `records_continue` only after a line that ends a record of `items` items
// whatever came before it (a line without a trailing comma, or with `items`
// items of its own), so that a record never goes on into the next stretch,
// nor from one range into the next. No stretch is started after one whose
// read failed (which is neither taken nor placed), nor once stop(index)
// says so. Returns the first stretch whose read failed (none: index
// SIZE_MAX), and the rows of all stretches taken in `rows`.
Stretch_Read_Failure for_each_stretch_in_order(
    const Keyword_Block& block, bool records_continue, int items,
    const std::function<std::size_t(const Data_Stretch&)>& take,
    const std::function<void(unsigned slot, std::size_t index, std::size_t first_row, std::size_t rows)>& place,
    const std::function<bool(std::size_t index)>& stop, std::size_t& rows);

// The line as free_lines keeps it: without leading and trailing blanks
// and tabs; empty for a blank line or a comment line ("**").
inline std::string_view significant(std::string_view line) { return kept_text<free_lines>(line); }

// Calls body(line) for every significant line of [begin, end), trimmed;
// stops early when it returns false.
template <typename Body>
void for_each_data_line(const char* begin, const char* end, Body&& body) {
    for (const char* p = begin; p < end;) {
        const Deck_Line line = take_line<free_lines>(p, end);
        if (line.kept() && !body(line.text())) return;
        p = line.next;
    }
}

// Items of a data line: its commas plus one, a trailing comma not counting.
inline int item_count(std::string_view line) {
    int commas = 0;
    for (char c : line) commas += c == ',';
    if (!line.empty() && line.back() == ',') --commas;
    return commas + 1;
}

inline bool ends_in_comma(std::string_view line) { return !line.empty() && line.back() == ','; }

// Calls body(line) for every significant line of the block, trimmed, in
// order; stops early when it returns false. `window`: the bytes read at
// once (Deck_File::read_again).
template <typename Body>
void for_each_block_line(const Keyword_Block& block, Body&& body, std::size_t window = 0) {
    bool going = true;
    for (const auto& range : block.data) {
        range.file->read_again(
            range.begin, range.end,
            [&](char* first, char* last, std::uint64_t, bool at_end) {
                const char* end = at_end ? last : whole_lines_end(first, last, false);
                for_each_data_line(first, end, [&](std::string_view line) { return going = body(line); });
                if (!going) return Deck_File::stop;
                return static_cast<std::size_t>(end - first);
            },
            window);
        if (!going) return;
    }
}

}  // namespace a2m
