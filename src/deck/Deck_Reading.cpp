#include "deck/Deck_Reading.hpp"

#include "base/Progress_Line.hpp"

#include <algorithm>
#include <cstring>

#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"
#include "deck/Line_Policy.hpp"
#include "deck/Line_Split.hpp"
#include "deck/Star_Lines.hpp"

namespace a2m {

namespace {

// Include files nested deeper than this are taken for a loop that the
// comparison of paths did not see (links, other spellings).
constexpr std::size_t max_include_depth = 100;
// Openings of include files in one deck: beyond them the deck is taken for
// one whose files include each other over and over (30 files that each
// include the next twice would open 2^29 times).
constexpr std::size_t max_include_openings = 10'000;

const char* line_end(const char* p, const char* end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    return lf ? lf : end;
}

// The star lines of [begin, end) (whole lines), in order, and the data
// lines before the first of them (`lines_before`).
std::vector<Star_Line> star_lines(const char* begin, const char* end, std::int64_t& lines_before) {
    const std::size_t size = static_cast<std::size_t>(end - begin);
    unsigned parts = parallel::parts_for_bytes(size);
    struct Found {
        std::int64_t lead = 0;
        std::vector<Star_Line> stars;
    };
    std::vector<Found> found(parts);
    const std::vector<const char*> starts = line_split(begin, end, parts);
    parallel::run(parts, [&](unsigned part) {
        find_star_lines_here(starts[part], starts[part + 1], found[part].lead, found[part].stars);
    });
    std::vector<Star_Line> all;
    lines_before = 0;
    for (auto& part : found) {
        (all.empty() ? lines_before : all.back().lines_after) += part.lead;
        all.insert(all.end(), part.stars.begin(), part.stars.end());
    }
    return all;
}

// The lines of [begin, end) (whole lines) that hold more than blanks.
std::int64_t text_lines(const char* begin, const char* end) {
    const unsigned parts = parallel::parts_for_bytes(static_cast<std::size_t>(end - begin));
    const std::vector<const char*> starts = line_split(begin, end, parts);
    std::vector<std::int64_t> lines(parts, 0);
    parallel::run(parts, [&](unsigned part) { lines[part] = count_text_lines_here(starts[part], starts[part + 1]); });
    std::int64_t all = 0;
    for (const std::int64_t count : lines) all += count;
    return all;
}

// The start of the first line of [first, last) longer than `longest` bytes
// (its line end not counted), or null. The lines that end within `longest`
// bytes of a line's start are short: only the last line end of each such
// stretch is looked for, from the stretch's end back.
const char* first_long_line(const char* first, const char* last, std::size_t longest) {
    const char* start = first;
    while (static_cast<std::size_t>(last - start) > longest) {
        const char* lf = start + longest;  // the last byte a short line's end may take
        while (lf >= start && *lf != '\n') --lf;
        if (lf < start) return start;
        start = lf + 1;
    }
    return nullptr;
}

bool ends_with_comma(std::string_view text) {
    text = trim_blanks(text);
    return !text.empty() && text.back() == ',';
}
}  // namespace

void Deck_Text::load(const std::string& path) {
    files_.clear();
    blocks_.clear();
    include_openings_ = 0;
    std::vector<std::string> open_files{normal_path(path)};
    walk(*files_.emplace_back(std::make_unique<Deck_File>()), path, "opening the deck", open_files);
}

void Deck_Text::release() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    files_.clear();
}

void Deck_Text::add_data(const Deck_File& file, std::uint64_t begin, std::uint64_t end, std::int64_t lines) {
    if (begin >= end || blocks_.empty()) return;
    Keyword_Block& block = blocks_.back();
    block.lines += lines;
    // A range read in two windows is one range.
    if (!block.data.empty() && block.data.back().file == &file && block.data.back().end == begin) {
        block.data.back().end = end;
        block.data.back().lines += lines;
        return;
    }
    block.data.push_back({&file, begin, end, lines});
}

std::string Keyword_Block::place() const { return "line " + std::to_string(file->line_at(at)) + " of " + file->path(); }

void Deck_Text::read_data_file(const Deck_File& including, const std::vector<std::string>& open_files) {
    std::string name(blocks_.back().line.value("INPUT"));
    const std::string& path = including.path();
    if (name.empty())
        Runtime_Error("An *" + blocks_.back().line.keyword + " line names no file for its data",
                      "reading the data files of '" + path + "'");
    std::string named = included_path(path, name);
    if (std::find(open_files.begin(), open_files.end(), normal_path(named)) != open_files.end())
        Runtime_Error("The data file '" + named + "' is a file of the deck itself",
                      "reading the data files of '" + path + "'");
    // Data files count with the include files that the deck opens.
    if (++include_openings_ > max_include_openings)
        Runtime_Error("The deck opens include and data files more than " + std::to_string(max_include_openings) +
                          " times (the last: '" + named + "')",
                      "reading the data files of '" + path + "'");
    Deck_File& data = *files_.emplace_back(std::make_unique<Deck_File>());
    const std::string doing = "opening a data file of '" + path + "'";
    // The file's lines are all data lines of the block: they are only
    // counted here, and read when the block is; none may be longer than a
    // deck's line (the rest of a window without a line end counts as one).
    data.read(
        named, doing,
        [&](char* first, char* last, std::uint64_t offset, bool at_end) -> std::size_t {
            // Whole lines only, but at the end.
            const char* end = last;
            if (!at_end) {
                while (end > first && end[-1] != '\n') --end;
                if (static_cast<std::size_t>(last - end) > free_lines.longest)
                    report_long_line(data.path(), offset + static_cast<std::uint64_t>(end - first), free_lines.longest,
                                     doing);
            }
            if (const char* long_line = first_long_line(first, end, free_lines.longest))
                report_long_line(data.path(), offset + static_cast<std::uint64_t>(long_line - first),
                                 free_lines.longest, doing);
            add_data(data, offset, offset + static_cast<std::uint64_t>(end - first), text_lines(first, end));
            return static_cast<std::size_t>(end - first);
        },
        free_lines.longest);
}

void Deck_Text::walk(Deck_File& file, const std::string& path, std::string_view doing,
                     std::vector<std::string>& open_files) {
    file.read(
        path, doing,
        [&](char* first, char* last, std::uint64_t offset, bool at_end) -> std::size_t {
            // Whole lines only, but at the end; none longer than a deck's line
            // may be (the rest of a window without a line end counts as a line).
            if (const char* long_line = first_long_line(first, last, free_lines.longest))
                report_long_line(file.path(), offset + static_cast<std::uint64_t>(long_line - first),
                                 free_lines.longest, doing);
            const char* end = last;
            if (!at_end) {
                const char* lf = first;
                for (const char* p = last; p > first; --p)
                    if (p[-1] == '\n') {
                        lf = p;
                        break;
                    }
                end = lf;
            }
            if (&file == files_.front().get()) progress::advance(static_cast<std::uint64_t>(end - first));
            auto at = [&](const char* p) { return offset + static_cast<std::uint64_t>(p - first); };
            std::int64_t lines = 0;
            std::vector<Star_Line> stars = star_lines(first, end, lines);
            const char* p = first;
            for (const Star_Line& star_line : stars) {
                const char* star = star_line.start;
                if (star < p) continue;  // taken as a continuation of a keyword line
                add_data(file, at(p), at(star), lines);
                lines = star_line.lines_after;
                const char* text_end = line_end(star, end);
                std::string_view text(star, static_cast<std::size_t>(text_end - star));
                p = text_end < end ? text_end + 1 : end;
                std::string_view trimmed = trim_blanks(text);
                if (trimmed.size() >= 2 && trimmed[1] == '*') continue;  // a comment

                // A keyword line ending in a comma goes on in the next line that is
                // not blank, unless that is a keyword or comment line itself.
                std::string joined(trimmed);
                while (ends_with_comma(joined)) {
                    if (p == end) {
                        if (at_end) break;
                        return static_cast<std::size_t>(star - first);  // read again with the lines after it
                    }
                    const char* next_end = line_end(p, end);
                    std::string_view next = trim_blanks(std::string_view(p, static_cast<std::size_t>(next_end - p)));
                    if (!next.empty() && next.front() == '*') break;
                    if (!next.empty()) --lines;
                    joined.append(next);
                    p = next_end < end ? next_end + 1 : end;
                }
                Keyword_Line line = parse_keyword_line(joined);
                if (line.is("INCLUDE")) {
                    std::string name(line.value("INPUT"));
                    const std::string& including = file.path();
                    if (name.empty())
                        Runtime_Error("An *Include line names no file",
                                      "reading the include files of '" + including + "'");
                    std::string included = included_path(including, name);
                    std::string normal = normal_path(included);
                    if (std::find(open_files.begin(), open_files.end(), normal) != open_files.end() ||
                        open_files.size() > max_include_depth)
                        Runtime_Error("The include file '" + included + "' includes itself",
                                      "reading the include files of '" + including + "'");
                    if (++include_openings_ > max_include_openings)
                        Runtime_Error("The deck opens include files more than " + std::to_string(max_include_openings) +
                                          " times (the last: '" + included + "')",
                                      "reading the include files of '" + including + "'");
                    open_files.push_back(normal);
                    walk(*files_.emplace_back(std::make_unique<Deck_File>()), included,
                         "opening an include file of '" + including + "'", open_files);
                    open_files.pop_back();
                    continue;
                }
                const bool data_elsewhere =
                    (line.is("NODE") || line.is("ELEMENT") || line.is("NSET") || line.is("ELSET")) && line.has("INPUT");
                blocks_.push_back({std::move(line), {}, &file, at(star), 0});
                if (data_elsewhere) read_data_file(file, open_files);
            }
            add_data(file, at(p), at(end), lines);
            return static_cast<std::size_t>(end - first);
        },
        free_lines.longest);
}

}  // namespace a2m
