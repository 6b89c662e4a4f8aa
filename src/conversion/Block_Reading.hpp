// Reading every data line of a block into a table, in parallel parts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/Deck_Block.hpp"
#include "base/Parallel.hpp"
#include "record/Record_List_Reading.hpp"
#include "base/Runtime_Error.hpp"

namespace a2m {

// Reads each line of the block as a list of as many values as its item
// count (from `shape`; at most `max_values`; the rest of a longer line is not read) and
// keeps values 2 to columns + 1 of line i in row i of `table` (`columns`
// values a row). The first value, the label, is read but not kept. Places
// that a line leaves empty stay 0.
//
// After each line, check_line(part, row, values, wanted, kept) sees all
// values read and the row kept in the table (which it may change): the
// stages check labels and node numbers there, while the line is at hand.
//
// The parts are read at the same time; the failing line reported is the
// first of the block, as a reading in order would find it.
template <typename Value, int max_values, typename Check_Line>
void Read_Block_Lines(const Deck_Block& block, const Block_Shape& shape, int columns, Value* table,
                      std::string_view block_name, Check_Line&& check_line) {
    struct Line_Failure {
        std::int32_t row = -1;  // -1: none
        record::List_Read_Result result;
        std::string_view line;  // shown in the report, so that the user can find it
    };
    const unsigned parts = static_cast<unsigned>(block.parts.size());
    std::vector<Line_Failure> failures(parts);
    parallel::run(parts, [&](unsigned part) {
        For_Each_Line(block.parts[part], [&](std::int32_t row, std::string_view line) {
            Value values[max_values] = {};
            std::int32_t wanted = std::min<std::int32_t>(shape.item_counts[static_cast<std::size_t>(row)], max_values);
            auto result = record::read_list(line, values, wanted);
            if (!result.ok()) {
                failures[part] = {row, result, line};
                return false;
            }
            Value* kept = table + static_cast<std::size_t>(row) * columns;
            std::copy(values + 1, values + 1 + columns, kept);
            check_line(part, row, static_cast<const Value*>(values), wanted, kept);
            return true;
        });
    });
    for (const auto& failure : failures)
        if (failure.row >= 0)
            Runtime_Error(failure.result.message(), "reading line " + std::to_string(failure.row + 1) + " of the " +
                                                        std::string(block_name) + " block, \"" +
                                                        std::string(failure.line) + "\"");
}

}  // namespace a2m
