// Reading every data line of a block of an outlined deck, a window of the
// file at a time, each window in parallel parts.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/Byte_Scan.hpp"
#include "base/Parallel.hpp"
#include "base/Progress_Line.hpp"
#include "base/Runtime_Error.hpp"
#include "deck/Deck_Block.hpp"
#include "deck/Deck_Store.hpp"
#include "base/Platform.hpp"
#include "record/Record_List_Reading.hpp"

namespace a2m {

// The fast readers of a line as the file holds it are a shortcut to what
// the general list reading of the line as the deck keeps it gives. Set (by
// tests and fuzzers before a run; the program never sets it), every line
// goes the general way, so that runs both ways can be compared byte for byte.
inline bool& general_line_reading_forced() {
    static bool forced = false;
    return forced;
}

// The report of a line that cannot be read.
[[noreturn]] inline void report_line_failure(const record::List_Read_Result& result, std::int64_t row,
                                             std::string_view block_name, const std::string& line) {
    Runtime_Error(result.message(), "reading line " + std::to_string(row + 1) + " of the " + std::string(block_name) +
                                        " block, \"" + line + "\"");
}

// Reads each line of the block as a list of as many values as its item
// count (its commas plus one; at most `max_values`; the rest of a longer
// line is not read) and keeps values 2 to columns + 1 of each line of a
// window in a row of that window's table (`columns` values a row). The
// first value, the label, is read but not kept. Places that a line leaves
// empty stay 0.
//
// After each line, check_line(part, row, values, wanted, kept) sees all
// values read and the row kept in the table (which it may change), `row`
// counted in the block from 0 and `part` below parallel::worker_count().
// After each window, window_done(first_row, rows, table) gets its rows in
// order, on the calling thread.
//
// A line that cannot be read ends the run with a report of the first such
// line of the block, before window_done sees its window.
template <typename Value, int max_values, typename Check_Line, typename Window_Done>
void read_block_lines(const Deck_Store& deck, const Deck_Block& block, int columns, std::string_view block_name,
                      Check_Line&& check_line, Window_Done&& window_done) {
    if (block.run == nullptr || block.records == 0) return;
    struct Line_Failure {
        std::int64_t row = -1;  // -1: none
        record::List_Read_Result result;
        std::string line;  // shown in the report, so that the user can find it
    };
    // The parts of a window are read in batches, so that the table of a
    // batch stays within a fixed size, however short the lines.
    constexpr std::size_t batch_parts = 128;
    std::vector<Value> table;
    std::int64_t window_row = 0;
    deck.read_kept_lines(block.run->file_begin, block.run->file_end, [&](const std::vector<Deck_Store::Kept_Part>& all_parts) {
        for (std::size_t batch = 0; batch < all_parts.size(); batch += batch_parts) {
            const Deck_Store::Kept_Part* parts = all_parts.data() + batch;
            const std::size_t count = std::min(batch_parts, all_parts.size() - batch);
            std::vector<std::int64_t> first_rows(count);
            std::int64_t rows = 0;
            for (std::size_t part = 0; part < count; ++part) {
                first_rows[part] = rows;
                rows += parts[part].rows;
            }
            if (window_row + rows > block.records)
                Runtime_Error("The deck has more lines than when it was first read: it changed while it was converted",
                              "reading the " + std::string(block_name) + " block");
            table.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
            std::vector<Line_Failure> failures(count);
            std::atomic<std::size_t> next_part{0};
            const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(parallel::worker_count(), count));
            parallel::run(threads, [&](unsigned thread) {
                for (std::size_t part = next_part++; part < count; part = next_part++) {
                    const char* p = parts[part].begin;
                    const char* end = parts[part].end;
                    for (std::int64_t k = first_rows[part]; k < first_rows[part] + parts[part].rows; ++k) {
                        std::int32_t commas = 0;
                        const char* lf = bytes::find_counting(p, end, '\n', ',', commas);
                        const std::string_view line(p, static_cast<std::size_t>(lf - p));
                        p = lf + 1;
                        Value values[max_values] = {};
                        const std::int32_t wanted = std::min<std::int32_t>(commas + 1, max_values);
                        auto result = record::read_list(line, values, wanted);
                        if (!result.ok()) {
                            failures[part] = {window_row + k, result, std::string(line)};
                            break;
                        }
                        Value* kept = table.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(columns);
                        std::copy(values + 1, values + 1 + columns, kept);
                        check_line(thread, static_cast<std::int32_t>(window_row + k), static_cast<const Value*>(values),
                                   wanted, kept);
                    }
                }
            });
            for (const auto& failure : failures)
                if (failure.row >= 0) report_line_failure(failure.result, failure.row, block_name, failure.line);
            window_done(window_row, rows, static_cast<const Value*>(table.data()));
            window_row += rows;
        }
    });
    if (window_row != block.records)
        Runtime_Error("The deck has fewer lines than when it was first read: it changed while it was converted",
                      "reading the " + std::string(block_name) + " block");
}

// What a reading of a block that writes its records hands back: whether a
// write of the records failed, and the system's reason for the first that
// did.
struct Block_Writing {
    bool write_failed = false;
    std::string write_reason;
};

namespace block_reading {

// Memory of one worker: a window of the file and a stretch of records.
inline constexpr std::size_t window_bytes = std::size_t{1} << 20;
inline constexpr std::size_t record_bytes = std::size_t{2} << 20;
// Bytes after a window and after a stretch of records that a fast reader or
// writer may touch beyond the data (whole words at a time), never used.
inline constexpr std::size_t record_slack = 64;

// A line that cannot be read, held without taking memory from the heap.
struct Failed_Line {
    std::int64_t row = -1;  // -1: none
    record::List_Read_Result result;
    char text[Deck_Store::line_length];
    std::size_t size = 0;
};

// A stretch of a run between two of its marks.
struct Piece {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::int64_t first_row = 0;
    std::int64_t rows = 0;
};

// The reading of one piece by one worker: the lines of the file as they come,
// each turned into its record in the worker's stretch, which goes to the
// output file whenever it is full.
template <typename Value, int max_values, typename Fast_Line, typename Compose>
struct Piece_Reader {
    unsigned worker;
    Fast_Line& fast_line;
    Compose& compose;
    platform::File output;
    std::size_t record_size;
    std::size_t records_per_stretch;
    char* records;
    std::atomic<bool>& write_failed;
    std::mutex& write_lock;
    std::mutex& reason_lock;
    std::string& write_reason;
    Failed_Line& failed;
    std::int64_t row = 0;
    std::int64_t end_row = 0;
    std::int64_t stretch_first = 0;
    std::size_t stretch_used = 0;
    bool stopped = false;
    bool too_many = false;

    static void take(void* self, const char* first, const char* last) {
        static_cast<Piece_Reader*>(self)->lines(first, last);
    }

    void write_stretch() {
        if (stretch_used > 0 && !write_failed.load(std::memory_order_relaxed)) {
            // One writer at a time: writers of one file at once only spin
            // on the file system's lock of the file.
            std::unique_lock<std::mutex> turn(write_lock);
            auto status = platform::write_file_at(output, static_cast<std::uint64_t>(stretch_first) * record_size,
                                                  records, stretch_used * record_size);
            turn.unlock();
            if (!status) {
                std::lock_guard<std::mutex> hold(reason_lock);
                if (!write_failed.exchange(true)) write_reason = std::move(status.reason);
            }
        }
        stretch_first = row;
        stretch_used = 0;
    }

    void lines(const char* read, const char* last) {
        while (read < last && !stopped) {
            if (row >= end_row) {
                // A line more than the outline counted (if it is kept).
                if (Deck_Store::take_kept_line(read, last).kept) {
                    too_many = true;
                    stopped = true;
                    return;
                }
            } else if (!general_line_reading_forced()) {
                char* out = records + stretch_used * record_size;
                const char* line_end = fast_line(worker, row, read, last, out);
                if (line_end != nullptr) {
                    // Nearly every line: read and written as it stands in the file.
                    read = Deck_Store::after_line_end(line_end, last);
                    ++row;
                    if (++stretch_used == records_per_stretch) write_stretch();
                    continue;
                }
            }
            Value values[max_values] = {};
            std::int32_t wanted = 0;
            const char* next;
            {
                // Any other line: as the deck keeps it, by the general rule.
                const Deck_Store::Kept_Line line = Deck_Store::take_kept_line(read, last);
                next = line.next;
                if (!line.kept) {
                    read = next;
                    continue;
                }
                const std::int32_t commas = static_cast<std::int32_t>(
                    bytes::count_byte(line.text.data(), line.text.data() + line.text.size(), ','));
                wanted = std::min<std::int32_t>(commas + 1, max_values);
                const record::List_Read_Result result = record::read_list(line.text, values, wanted);
                if (!result.ok()) {
                    failed.row = row;
                    failed.result = result;
                    failed.size = line.text.size();
                    std::memcpy(failed.text, line.text.data(), failed.size);
                    stopped = true;
                    return;
                }
            }
            if (row >= end_row) {
                too_many = true;
                stopped = true;
                return;
            }
            compose(worker, row, static_cast<const Value*>(values), wanted, records + stretch_used * record_size);
            ++row;
            if (++stretch_used == records_per_stretch) write_stretch();
            read = next;
        }
    }
};

}  // namespace block_reading

// Reads each data line of an outlined deck's block once, with the values,
// the item counts and the report of the first line that cannot be read that
// read_block_lines gives, and writes a record for each: compose(worker, row,
// values, wanted, out) puts the record of line `row` (counted from 0;
// `record_size` bytes) at `out`, `worker` below parallel::worker_count().
// Before that, fast_line(worker, row, p, end, out) sees the line as the file
// holds it, from `p` (its first byte) up to `end` (the end of the stretch of
// whole lines it is in): for a line of the shape nearly every line has, it
// does what compose would do for it (with the values and the item count
// that read_list gives for the line as the deck keeps it) and returns the
// line's end, its CR or LF or `end`; for any other line it returns null,
// having done nothing but perhaps write at `out`. A line whose end lies
// more than 256 characters after `p` is such another line: the deck keeps
// it cut.
// The records go to `output` at row * record_size, by positioned writes from
// every worker, each reading its own pieces of the block (the stretches
// between the outline's marks of the run). A write that fails stops the
// writing but not the reading, so that a line that cannot be read is still
// the one reported; the failure is handed back.
template <typename Value, int max_values, typename Fast_Line, typename Compose>
Block_Writing write_block_records(const Deck_Store& deck, const Deck_Block& block, std::string_view block_name,
                                  platform::File output, std::size_t record_size, Fast_Line&& fast_line,
                                  Compose&& compose) {
    using namespace block_reading;
    Block_Writing writing;
    if (block.run == nullptr || block.records == 0) return writing;
    const Deck_Store::Data_Run& run = *block.run;
    std::vector<Piece> pieces;
    for (std::size_t k = 0; k < run.marks.size(); ++k) {
        const bool last = k + 1 == run.marks.size();
        Piece piece;
        piece.begin = run.marks[k].file_offset;
        piece.end = last ? run.file_end : run.marks[k + 1].file_offset;
        piece.first_row = run.marks[k].row;
        piece.rows = (last ? run.lines : run.marks[k + 1].row) - piece.first_row;
        pieces.push_back(piece);
    }
    const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(parallel::worker_count(), pieces.size()));
    const std::size_t records_per_stretch = std::max<std::size_t>(1, record_bytes / record_size);
    // Every worker's memory, taken here: worker threads take none.
    // (The window follows the deck's own when that is smaller, as tests set it.)
    const std::size_t window = std::min(window_bytes, Deck_Store::window_bytes());
    const std::size_t window_room = window + Deck_Store::line_length + 2 + record_slack;
    const std::size_t worker_bytes = window_room + records_per_stretch * record_size + record_slack;
    std::vector<std::unique_ptr<char[]>> memory(workers);
    for (auto& own : memory) {
        own.reset(new (std::nothrow) char[worker_bytes]);
        if (!own)
            Runtime_Error_Allocation(worker_bytes,
                                     "allocating the reading of the " + std::string(block_name) + " block");
    }
    std::vector<Failed_Line> failed(workers);
    struct Read_Failure {
        std::int64_t row = -1;  // the first row of the piece; -1: none
        bool too_many = false;
        bool too_few = false;
        std::string reason;  // of a read that failed; empty when the file ended early
    };
    std::vector<Read_Failure> read_failures(workers);
    // The smallest row known to fail: pieces after it need not be read.
    std::atomic<std::int64_t> first_failure{INT64_MAX};
    std::atomic<bool> write_failed{false};
    std::mutex write_lock, reason_lock;
    std::atomic<std::size_t> next_piece{0};
    platform::File input = deck.open_again();
    parallel::run(workers, [&](unsigned worker) {
        Piece_Reader<Value, max_values, Fast_Line, Compose> reader{worker,
                                                                   fast_line,
                                                                   compose,
                                                                   output,
                                                                   record_size,
                                                                   records_per_stretch,
                                                                   memory[worker].get() + window_room,
                                                                   write_failed,
                                                                   write_lock,
                                                                   reason_lock,
                                                                   writing.write_reason,
                                                                   failed[worker]};
        for (std::size_t k = next_piece++; k < pieces.size(); k = next_piece++) {
            const Piece& piece = pieces[k];
            if (piece.first_row > first_failure.load()) break;
            reader.row = reader.stretch_first = piece.first_row;
            reader.end_row = piece.first_row + piece.rows;
            reader.stretch_used = 0;
            std::string reason;
            const bool read = Deck_Store::read_raw_lines(input, piece.begin, piece.end, memory[worker].get(), window,
                                                         &decltype(reader)::take, &reader, reason);
            reader.write_stretch();
            progress::advance(static_cast<std::uint64_t>(reader.row - piece.first_row));
            std::int64_t failing_row = -1;
            if (reader.stopped && !reader.too_many) failing_row = failed[worker].row;
            else if (!read || reader.too_many || reader.row != reader.end_row) {
                Read_Failure& failure = read_failures[worker];
                if (failure.row < 0) {
                    failure.row = piece.first_row;
                    failure.too_many = reader.too_many;
                    failure.too_few = read && !reader.too_many;
                    failure.reason = std::move(reason);
                }
                failing_row = piece.first_row;
            }
            if (failing_row >= 0) {
                std::int64_t known = first_failure.load();
                while (failing_row < known && !first_failure.compare_exchange_weak(known, failing_row)) {}
                break;
            }
        }
    });
    platform::close_file(input);
    // The first line of the block that cannot be read is reported; all the
    // pieces before it were read whole.
    const Failed_Line* first = nullptr;
    for (const auto& line : failed)
        if (line.row >= 0 && (first == nullptr || line.row < first->row)) first = &line;
    const Read_Failure* read_failure = nullptr;
    for (const auto& failure : read_failures)
        if (failure.row >= 0 && (read_failure == nullptr || failure.row < read_failure->row)) read_failure = &failure;
    if (first != nullptr && (read_failure == nullptr || first->row < read_failure->row))
        report_line_failure(first->result, first->row, block_name, std::string(first->text, first->size));
    if (read_failure != nullptr) {
        if (read_failure->too_many)
            Runtime_Error("The deck has more lines than when it was first read: it changed while it was converted",
                          "reading the " + std::string(block_name) + " block");
        if (read_failure->too_few)
            Runtime_Error("The deck has fewer lines than when it was first read: it changed while it was converted",
                          "reading the " + std::string(block_name) + " block");
        Runtime_Error(read_failure->reason.empty()
                          ? std::string("The deck ended before its end was read: it changed while it was converted")
                          : "Cannot read the deck again: " + read_failure->reason,
                      "reading the deck");
    }
    writing.write_failed = write_failed.load();
    return writing;
}

}  // namespace a2m
