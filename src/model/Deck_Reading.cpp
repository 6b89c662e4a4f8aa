/*
 * Reads a deck and its include files into one sequence of keyword blocks. walk goes through a
 * file's star lines in order: the text between them becomes data of the latest block, a keyword
 * line opens a new block, and an *Include line loads its file and walks it on the spot. Blocks
 * hold pointers into the files' text instead of copies, so files_ must live as long as blocks_ is
 * used.
 */
#include "model/Deck_Reading.hpp"

#include <algorithm>
#include <cstring>

#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"

namespace a2m {

namespace {

constexpr std::size_t parallel_threshold = std::size_t{4} << 20;
// Include files nested deeper than this are taken for a loop that the
// comparison of paths did not see (links, other spellings).
constexpr std::size_t max_include_depth = 100;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

const char* line_end(const char* p, const char* end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    return lf ? lf : end;
}

// The starts of the lines whose first character other than blanks and tabs
// is "*", in order.
std::vector<const char*> star_lines(const Deck_File& file) {
    const char* begin = file.begin();
    const std::size_t size = file.size();
    unsigned parts = size < parallel_threshold ? 1u : parallel::worker_count();
    std::vector<std::vector<const char*>> found(parts);
    // A part looks only for stars in its own share but may step back over blanks into the one
    // before. So a line whose leading blanks cross a cut is found once, by the part that holds its
    // star.
    parallel::run(parts, [&](unsigned part) {
        const char* p = begin + parallel::share_begin(size, part, parts);
        const char* stop = begin + parallel::share_begin(size, part + 1, parts);
        while (p < stop) {
            const char* star = static_cast<const char*>(std::memchr(p, '*', static_cast<std::size_t>(stop - p)));
            if (star == nullptr) break;
            const char* start = star;
            while (start > begin && is_blank(start[-1])) --start;
            // A star after other text, as in "a * b", is passed over, since the step back ends at
            // neither a line feed nor the file's start.
            if (start == begin || start[-1] == '\n') found[part].push_back(start);
            p = star + 1;
        }
    });
    std::vector<const char*> all;
    // Joining the parts in their order keeps the starts in file order, which walk depends on.
    for (auto& part : found) all.insert(all.end(), part.begin(), part.end());
    return all;
}

bool ends_with_comma(std::string_view text) {
    text = trim_blanks(text);
    return !text.empty() && text.back() == ',';
}

}  // namespace

void Deck_Text::load(const std::string& path) {
    files_.clear();
    blocks_.clear();
    auto file = std::make_unique<Deck_File>();
    file->load(path, "opening the deck");
    files_.push_back(std::move(file));
    // The deck itself is the first open file, so an include that leads back to it is caught too.
    std::vector<std::string> open_files{normal_path(path)};
    walk(*files_.back(), open_files);
}

void Deck_Text::load_bytes(std::string_view bytes, const std::string& path) {
    files_.clear();
    blocks_.clear();
    auto file = std::make_unique<Deck_File>();
    file->load_bytes(bytes, path);
    files_.push_back(std::move(file));
    std::vector<std::string> open_files{normal_path(path)};
    walk(*files_.back(), open_files);
}

void Deck_Text::release() {
    // The blocks go first, as their data ranges point into the files' text.
    blocks_.clear();
    blocks_.shrink_to_fit();
    files_.clear();
}

void Deck_Text::add_data(const char* begin, const char* end) {
    // Text before the first keyword belongs to no block and is dropped. A comment between data
    // lines only splits the data into two ranges of the same block.
    if (begin < end && !blocks_.empty()) blocks_.back().data.push_back({begin, end});
}

void Deck_Text::walk(const Deck_File& file, std::vector<std::string>& open_files) {
    const char* end = file.end();
    const char* p = file.begin();
    for (const char* star : star_lines(file)) {
        if (star < p) continue;  // taken as a continuation of a keyword line
        add_data(p, star);
        const char* text_end = line_end(star, end);
        std::string_view text(star, static_cast<std::size_t>(text_end - star));
        p = text_end < end ? text_end + 1 : end;
        std::string_view trimmed = trim_blanks(text);
        if (trimmed.size() >= 2 && trimmed[1] == '*') continue;  // a comment

        // A keyword line ending in a comma goes on in the next line that is
        // not blank, unless that is a keyword or comment line itself.
        std::string joined(trimmed);
        // A blank line adds nothing, so the comma stays last and the search goes on. "*ELEMENT,
        // TYPE=C3D8," followed by "ELSET=A" is parsed as one line. p moves only past lines taken
        // in, so a star line that stops the joining is left for the outer loop.
        while (ends_with_comma(joined) && p < end) {
            const char* next_end = line_end(p, end);
            std::string_view next = trim_blanks(std::string_view(p, static_cast<std::size_t>(next_end - p)));
            if (!next.empty() && next.front() == '*') break;
            joined.append(next);
            p = next_end < end ? next_end + 1 : end;
        }
        Keyword_Line line = parse_keyword_line(joined);
        if (line.is("INCLUDE")) {
            std::string name(line.value("INPUT"));
            const std::string& including = file.path();
            if (name.empty())
                Runtime_Error("An *Include line names no file", "reading the include files of '" + including + "'");
            std::string path = included_path(including, name);
            std::string normal = normal_path(path);
            // Only files still open are compared, so one file may be included twice in a row but
            // not within itself. With the deck counted as open, 100 nested levels are read and the
            // next is refused.
            if (std::find(open_files.begin(), open_files.end(), normal) != open_files.end() ||
                open_files.size() > max_include_depth)
                Runtime_Error("The include file '" + path + "' includes itself",
                              "reading the include files of '" + including + "'");
            auto included = std::make_unique<Deck_File>();
            included->load(path, "opening an include file of '" + including + "'");
            files_.push_back(std::move(included));
            open_files.push_back(normal);
            // The included file's blocks land here, in the order of the text, and its lines before
            // any keyword continue the block already open. Each Deck_File is held by its own
            // pointer, so `file` stays valid while files_ grows.
            walk(*files_.back(), open_files);
            open_files.pop_back();
            continue;
        }
        blocks_.push_back({std::move(line), {}, &file});
    }
    // The lines after the last star line have no later one to close them; without this the final
    // block would lose its data.
    add_data(p, end);
}

}  // namespace a2m
