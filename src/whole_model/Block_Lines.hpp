// Reading the data lines of a node or element block in parallel stretches:
// the rows before each stretch, records continued over lines, the report of
// the first line that cannot be read, and the placing of node coordinates
// by their block's *System.
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <cstdint>
#include <memory>
#include <mutex>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"
#include "deck/Data_Lines.hpp"
#include "record/Record_List_Reading.hpp"
#include "whole_model/Angles.hpp"
#include "whole_model/Model.hpp"

namespace a2m::block_lines {

// Calls body(c) for every stretch index, the stretches shared out over the workers.
template <typename Body>
void for_each_chunk(const std::vector<Data_Chunk>& chunks, Body&& body) {
    const unsigned parts = std::min<unsigned>(parallel::worker_count(), static_cast<unsigned>(chunks.size()));
    parallel::run(parts, [&](unsigned part) {
        for (std::size_t c = parallel::share_begin(chunks.size(), part, parts);
             c < parallel::share_begin(chunks.size(), part + 1, parts); ++c)
            body(c);
    });
}

struct Line_Failure {
    bool failed = false;
    record::List_Read_Result result;
    std::string line;
};

[[noreturn]] inline void report_failure(const Line_Failure& failure, const Keyword_Block& block) {
    Runtime_Error(failure.result.message(), "reading the *" + block.line.keyword + " block of '" + block.file->path() +
                                                "', line \"" + quoted_line(failure.line) + "\"");
}

// Rows before each stretch (rows[c]) and in all (rows.back()), counted by
// count(stretch) in parallel.
template <typename Count>
std::vector<std::size_t> chunk_rows(const std::vector<Data_Chunk>& chunks, Count&& count) {
    std::vector<std::size_t> rows(chunks.size() + 1, 0);
    for_each_chunk(chunks, [&](std::size_t c) { rows[c + 1] = count(chunks[c]); });
    for (std::size_t c = 0; c < chunks.size(); ++c) rows[c + 1] += rows[c];
    return rows;
}

// Calls line(p) at the start of every line of [begin, end): it returns the
// line's end (its LF, or `end`) when it took the line as the file holds it,
// null otherwise; then general(text) gets the line as for_each_data_line
// gives it, unless it is blank or a comment. Stops when general returns
// false.
template <typename Line, typename General>
void for_each_raw_line(const char* begin, const char* end, Line&& line, General&& general) {
    const char* p = begin;
    while (p < end) {
        if (const char* taken = line(p)) {
            p = taken < end ? taken + 1 : end;
            continue;
        }
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* line_end = lf ? lf : end;
        const std::string_view text = significant(std::string_view(p, static_cast<std::size_t>(line_end - p)));
        if (!text.empty() && !general(text)) return;
        p = lf ? lf + 1 : end;
    }
}

// A record of element data: one line, and the lines that continue it while
// it ends in a comma and holds fewer than `items` items (any number when
// `items` is 0). take() hands body() each record as it is complete;
// finish() the one still open at the end.
class Record_Join {
public:
    explicit Record_Join(int items) : items_(items) {}
    // Whether the last line taken ends in a comma of a record not yet full.
    bool open() const { return open_; }
    template <typename Body>
    bool take(std::string_view line, Body&& body) {
        if (open_) {
            joined_.append(line);
            have_ += item_count(line);
        } else {
            // Nearly every record: a line of its own, taken as it stands.
            if (!ends_in_comma(line)) return body(line);
            joined_.assign(line);
            have_ = item_count(line);
        }
        open_ = ends_in_comma(line) && (items_ == 0 || have_ < items_);
        if (!open_) return body(std::string_view(joined_));
        return true;
    }
    template <typename Body>
    void finish(Body&& body) {
        if (open_) body(std::string_view(joined_));
        open_ = false;
    }

private:
    int items_;
    std::string joined_;
    bool open_ = false;
    int have_ = 0;
};

template <typename Body>
void for_each_record(const Data_Chunk& chunk, int items, Body&& body) {
    Record_Join join(items);
    for_each_data_line(chunk.begin, chunk.end, [&](std::string_view line) { return join.take(line, body); });
    join.finish(body);
}

inline std::size_t count_lines(const Data_Chunk& chunk) {
    std::size_t n = 0;
    for_each_data_line(chunk.begin, chunk.end, [&](std::string_view) {
        ++n;
        return true;
    });
    return n;
}

// The first failing line of a window's stretches, reported; none: nothing.
inline void report_first_failure(const std::vector<Line_Failure>& failures, const Keyword_Block& block) {
    for (const auto& failure : failures)
        if (failure.failed) report_failure(failure, block);
}

// Turns the coordinates of `count` nodes of a source into x, y, z and
// places them by its *System.
inline void place_nodes(const Node_Source& source, double* xyz, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        double* point = &xyz[3 * i];
        if (source.system == Node_System::cylindrical) {
            const double r = point[0];
            const auto theta = cos_sin_degrees(point[1]);
            point[0] = r * theta[0];
            point[1] = r * theta[1];
        } else if (source.system == Node_System::spherical) {
            const double r = point[0];
            const auto theta = cos_sin_degrees(point[1]), phi = cos_sin_degrees(point[2]);
            point[0] = r * phi[0] * theta[0];
            point[1] = r * phi[0] * theta[1];
            point[2] = r * phi[1];
        }
        if (source.framed) {
            const auto placed = source.frame.apply(point);
            std::copy(placed.begin(), placed.end(), point);
        }
    }
}

// A node line by the general list reading: its label, and its first three
// coordinates in values[1..3] (values left 0 where the line has fewer); a
// failure's item counted in the whole line.
inline record::List_Read_Result read_node_line(std::string_view line, std::int32_t& label, double (&values)[4]) {
    const int wanted = std::min(item_count(line), 4);
    auto result = record::read_list(line, &label, 1);
    if (result.ok() && wanted > 1) {
        const std::size_t comma = line.find(',');
        result = record::read_list(line.substr(comma + 1), values + 1, wanted - 1);
        if (!result.ok()) result.item += 1;
    }
    return result;
}

}  // namespace a2m::block_lines
