#include "deck/Deck_Block.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/Byte_Scan.hpp"
#include "base/Parallel.hpp"
#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"
#include "deck/Header_Case.hpp"

namespace a2m {

namespace {

// The first line at or after `from` whose first character is '*'.
const char* next_keyword_line(const char* block_begin, const char* from, const char* end) {
    for (const char* p = from; p < end;) {
        const char* star = static_cast<const char*>(std::memchr(p, '*', static_cast<std::size_t>(end - p)));
        if (star == nullptr) return end;
        if (star == block_begin || star[-1] == '\n') return star;
        p = star + 1;
    }
    return end;
}

const char* after_line(const char* p, const char* end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    return lf ? lf + 1 : end;
}

std::int64_t count_lines(const char* begin, const char* end) {
    std::int64_t lines = 0;
    for (const char* p = begin; p < end; ++p) lines += *p == '\n';
    return lines;
}

// The keyword lines that begin in [from, end), in deck order. The range is
// searched in parallel parts: after the node block it holds the element
// block, the largest part of the deck.
std::vector<const char*> keyword_lines(const char* deck_begin, const char* from, const char* end) {
    const std::size_t bytes = static_cast<std::size_t>(end - from);
    const unsigned parts =
        static_cast<unsigned>(std::clamp<std::size_t>(bytes / parallel::parallel_bytes, 1, parallel::worker_count()));
    std::vector<std::vector<const char*>> found(parts);
    parallel::run(parts, [&](unsigned part) {
        const char* begin = from + parallel::share_begin(bytes, part, parts);
        const char* stop = from + parallel::share_begin(bytes, part + 1, parts);
        for (const char* line = next_keyword_line(deck_begin, begin, stop); line < stop;
             line = next_keyword_line(deck_begin, line + 1, stop))
            found[part].push_back(line);
    });
    std::vector<const char*> lines;
    for (const auto& part : found) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

}  // namespace

const char* find_line_starting_with(const Deck_Store& deck, std::string_view text, const char* from) {
    const char* begin = deck.data();
    const char* end = begin + deck.bytes();
    if (from == nullptr) from = begin;
    std::string_view rest(from, static_cast<std::size_t>(end - from));
    for (std::size_t at = 0; at < rest.size();) {
        std::size_t found = rest.find(text, at);
        if (found == std::string_view::npos) return nullptr;
        const char* line = from + found;
        if (line == begin || line[-1] == '\n') return line;
        at = found + 1;
    }
    return nullptr;
}

Deck_Block find_deck_block(const Deck_Store& deck, std::string_view keyword) {
    Deck_Block block;
    const char* deck_begin = deck.data();
    const char* deck_end = deck_begin + deck.bytes();
    const char* header = a2m::find_header_line(deck, keyword);
    if (header == nullptr) return block;
    const char* first = after_line(header, deck_end);
    const char* end = next_keyword_line(deck_begin, first, deck_end);

    block.header = header;
    block.end = end;
    block.run = deck.run_after(header);
    const std::int64_t lines = block.run ? block.run->lines : 0;
    if (lines > max_block_records)
        Runtime_Error("The " + std::string(keyword) + " block has more than " + std::to_string(max_block_records) +
                          " data lines",
                      "finding the " + std::string(keyword) + " block");
    block.records = static_cast<std::int32_t>(lines);
    return block;
}

std::string block_line(const Deck_Store& deck, const Deck_Block& block, std::int32_t row) {
    if (block.run == nullptr) return {};
    // Only the stretch between the marks around the row is read.
    const auto& marks = block.run->marks;
    std::size_t mark = 0;
    while (mark + 1 < marks.size() && marks[mark + 1].row <= row) ++mark;
    const std::uint64_t begin = marks.empty() ? block.run->file_begin : marks[mark].file_offset;
    const std::uint64_t end = mark + 1 < marks.size() ? marks[mark + 1].file_offset : block.run->file_end;
    std::string found;
    std::int64_t first_row = marks.empty() ? 0 : marks[mark].row;
    deck.read_kept_lines(begin, end, [&](const std::vector<Deck_Store::Kept_Part>& parts) {
        for (const auto& part : parts) {
            if (row >= first_row && row < first_row + part.rows) {
                const char* p = part.begin;
                for (std::int64_t at = first_row; at < row; ++at) p = after_line(p, part.end);
                found.assign(p, static_cast<std::size_t>(after_line(p, part.end) - p - 1));
            }
            first_row += part.rows;
        }
    });
    return found;
}

namespace {

// The line ends in [p, end), a piece of a file read in pieces: CR LF, CR and
// LF each end one line; `after_cr` says whether the piece before ended in a
// CR, and is set for the next. LF ends are counted a word at a time; the CRs
// of a deck with CR ends are found one by one.
std::int64_t count_line_ends(const char* p, const char* end, bool& after_cr) {
    if (p == end) return 0;
    std::int64_t ends = bytes::count_byte(p, end, '\n');
    if (after_cr && *p == '\n') --ends;
    for (const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
         cr != nullptr; cr = static_cast<const char*>(std::memchr(cr + 1, '\r', static_cast<std::size_t>(end - cr - 1))))
        if (cr + 1 == end || cr[1] != '\n') ++ends;
    after_cr = end[-1] == '\r';
    return ends;
}

// Reads the deck's file on from where `file` stands into `buffer`, at most
// `most` bytes; a read that fails or finds the file ended ends the run with
// a report.
std::size_t read_on(const Deck_Store& deck, platform::File& file, std::vector<char>& buffer, std::uint64_t most) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), most));
    std::size_t got = 0;
    if (auto status = platform::read_file(file, buffer.data(), want, got); !status || (got == 0 && want > 0)) {
        platform::close_file(file);
        Runtime_Error(status ? "The deck ended before its end was read: it changed while it was converted"
                             : "Cannot read file '" + deck.path() + "': " + status.reason,
                      "reading the deck again");
    }
    return got;
}

// The number of the line that starts at byte `offset` of the deck's file,
// read from its start through `file`, which then stands at `offset`.
std::int64_t line_at(const Deck_Store& deck, platform::File& file, std::vector<char>& buffer, std::uint64_t offset) {
    std::int64_t line = 1;
    bool after_cr = false;
    for (std::uint64_t at = 0; at < offset;) {
        const std::size_t got = read_on(deck, file, buffer, offset - at);
        line += count_line_ends(buffer.data(), buffer.data() + got, after_cr);
        at += got;
    }
    return line;
}

}  // namespace

std::int64_t header_line_number(const Deck_Store& deck, const char* header) {
    const Deck_Store::Data_Run* run = deck.run_after(header);
    if (run == nullptr) return 0;
    platform::File file = deck.open_again();
    std::vector<char> buffer(std::size_t{1} << 20);
    const std::int64_t line = line_at(deck, file, buffer, run->file_header);
    platform::close_file(file);
    return line;
}

std::int64_t block_line_number(const Deck_Store& deck, const Deck_Block& block, std::int64_t row) {
    if (block.run == nullptr || row < 0 || row >= block.run->lines) return 0;
    // The lines up to the mark before the row are only counted; from there
    // on, the run's kept lines are told apart: a line is kept when its first
    // 256 characters hold text after the leading blanks that is no comment
    // ("**" first). The mark is a line start: no LF of a CR LF end follows.
    const auto& marks = block.run->marks;
    std::size_t mark = 0;
    while (mark + 1 < marks.size() && marks[mark + 1].row <= row) ++mark;
    const std::uint64_t from = marks.empty() ? block.run->file_begin : marks[mark].file_offset;
    std::int64_t kept_row = marks.empty() ? 0 : marks[mark].row;

    platform::File file = deck.open_again();
    std::vector<char> buffer(std::size_t{1} << 20);
    std::int64_t line = line_at(deck, file, buffer, from);
    bool after_cr = false;
    std::size_t column = 0;  // characters of the line seen so far
    int text = 0;            // characters of text seen after the leading blanks, up to 2
    bool star = false;       // the text begins with "*"
    bool comment = false;    // the text begins with "**"
    // The line that has just ended: true when it is the row's.
    auto line_ends = [&] {
        const bool kept = text > 0 && !comment;
        column = 0;
        text = 0;
        star = comment = false;
        return kept && kept_row++ == row;
    };
    std::int64_t found = 0;
    for (std::uint64_t at = from; found == 0 && at < block.run->file_end;) {
        const std::size_t got = read_on(deck, file, buffer, block.run->file_end - at);
        for (std::size_t k = 0; k < got && found == 0; ++k) {
            const char c = buffer[k];
            if (after_cr && c == '\n') {
                after_cr = false;
                continue;
            }
            after_cr = c == '\r';
            if (c == '\n' || c == '\r') {
                if (line_ends()) found = line;
                ++line;
                continue;
            }
            if (column++ >= Deck_Store::line_length) continue;
            if (text == 0 && c == ' ') continue;
            if (text == 0) star = c == '*';
            else if (text == 1) comment = star && c == '*';
            if (text < 2) ++text;
        }
        at += got;
    }
    // The deck's last line, without a line end.
    if (found == 0 && column > 0 && line_ends()) found = line;
    platform::close_file(file);
    return found;
}

Block_Count_Shape outline_shape(const Deck_Block& block, bool element_lines) {
    Block_Count_Shape shape;
    if (block.run == nullptr) return shape;
    shape.num_dim = element_lines ? block.run->element_dim : block.run->node_dim;
    shape.illegal_lines = element_lines ? block.run->element_illegal : block.run->node_illegal;
    shape.first_illegal_row = element_lines ? block.run->element_first_illegal : block.run->node_first_illegal;
    return shape;
}

Further_Blocks count_further_blocks(const Deck_Store& deck, const Deck_Block& block, std::string_view keyword) {
    Further_Blocks further;
    if (block.header == nullptr) return further;
    const char* deck_begin = deck.data();
    const char* deck_end = deck_begin + deck.bytes();
    const std::vector<const char*> lines = keyword_lines(deck_begin, block.end, deck_end);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const char* line = lines[k];
        const char* next = after_line(line, deck_end);
        // The keyword: the text before the first comma, blanks removed.
        std::size_t at = 0;
        bool same = true;
        for (const char* p = line; p < next && *p != ',' && *p != '\n'; ++p) {
            if (*p == ' ') continue;
            if (at >= keyword.size() || !a2m::same_header_letter(deck, *p, keyword[at])) {
                same = false;
                break;
            }
            ++at;
        }
        if (same && at == keyword.size()) {
            if (further.blocks == 0) further.first = line;
            ++further.blocks;
            if (const Deck_Store::Data_Run* run = deck.run_after(line)) further.lines += run->lines;
            else further.lines += count_lines(next, k + 1 < lines.size() ? lines[k + 1] : deck_end);
        }
    }
    return further;
}

}  // namespace a2m
