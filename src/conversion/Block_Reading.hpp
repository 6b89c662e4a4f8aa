// Reading every data line of a block of an outlined deck, a window of the
// file at a time, each window in parallel parts.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Byte_Scan.hpp"
#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"
#include "conversion/Deck_Block.hpp"
#include "conversion/Deck_Store.hpp"
#include "record/Record_List_Reading.hpp"

namespace a2m {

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
void Read_Block_Lines(const Deck_Store& deck, const Deck_Block& block, int columns, std::string_view block_name,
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

}  // namespace a2m
