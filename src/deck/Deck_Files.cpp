/*
 * Reads a deck's files in windows through a Deck_Reader and works out the paths of the files they
 * include. The first read opens the file, passes its windows to the caller's body and closes it;
 * later range reads and line counts open it again by the path kept in the reader, so read has to
 * come first. Failures end the run through Runtime_Error. The path functions work on the text
 * alone and do not ask the file system.
 */
#include "deck/Deck_Files.hpp"

#include "base/Progress_Line.hpp"

#include <vector>

#include "base/Runtime_Error.hpp"

namespace a2m {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// A window of free_lines as the callers of Deck_File take it.
struct File_Body {
    const Deck_File::Window_Body& body;
    std::size_t operator()(const Deck_Window& window) const {
        return body(window.first, window.last, window.offset, window.at_end);
    }
};

}  // namespace

void Deck_File::read(const std::string& path, std::string_view doing, const Window_Body& body, std::size_t longest_line) {
    reader_.open(path, doing, longest_line);
    // The progress line follows the deck's own file (read as a copy when it
    // must be: then the copy's size), not its include files.
    progress::Stage reading("Reading the deck", reader_.opened_size(), progress::Unit::bytes);
    // The reader gets a plain function pointer and this object's address, so the object must
    // outlive the read_all call.
    File_Body take{body};
    std::string reason;
    if (!reader_.read_all(Deck_Reader::body_of(take), &take, reason))
        Runtime_Error("Cannot read file '" + path + "': " + reason, doing);
}

namespace {

std::string doing_again(const std::string& name) { return "reading the file '" + name + "' again"; }

}  // namespace

void Deck_File::read_again(std::uint64_t begin, std::uint64_t end, const Window_Body& body, std::size_t window) const {
    // An empty range returns before the file is opened again, so it cannot fail.
    if (begin >= end) return;
    const std::string& name = reader_.path();
    File_Body take{body};
    std::string reason;
    if (!reader_.read_again(begin, end, Deck_Reader::body_of(take), &take, reason, name, doing_again(name), window))
        report_read_again_failure(reason);
}

platform::File Deck_File::open_again() const { return reader_.open_again(reader_.path(), doing_again(reader_.path())); }

void Deck_File::report_read_again_failure(const std::string& reason) const {
    const std::string& name = reader_.path();
    Runtime_Error(reason.empty() ? "The file '" + name + "' ended early: it changed while it was converted"
                                 : "Cannot read file '" + name + "': " + reason,
                  doing_again(name));
}

std::int64_t Deck_File::line_at(std::uint64_t offset) const {
    return reader_.line_at(offset, reader_.path(), "reading the file '" + reader_.path() + "' again");
}

void report_long_line(std::string_view path, std::uint64_t offset, std::size_t longest, std::string_view doing) {
    std::string message = "The file '";
    message.append(path).append("' has a line longer than ").append(std::to_string(longest));
    message.append(" bytes (from byte ").append(std::to_string(offset)).append(" on): it is not the text of a deck");
    Runtime_Error(message, doing);
}

std::string quoted_line(std::string_view line) {
    constexpr std::size_t most = 200;
    if (line.size() <= most) return std::string(line);
    // Byte 200 is the first one left out. While it is a UTF-8 continuation byte (10xxxxxx) the cut
    // moves back to the start of its character: a two-byte character at bytes 199 and 200 gives a
    // cut of 199.
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    return std::string(line.substr(0, cut)) + "...";
}

std::string_view folder_of(std::string_view path) {
    std::size_t last = path.find_last_of("/\\");
    return last == std::string_view::npos ? std::string_view{} : path.substr(0, last + 1);
}

std::string included_path(std::string_view including_file, std::string_view name) {
    // A drive letter and colon make a name absolute even with no separator after them, as in
    // "C:a.inc".
    bool absolute = (!name.empty() && is_separator(name[0])) ||
                    (name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')));
    if (absolute) return std::string(name);
    // The folder keeps its last separator, so the name is simply appended: "decks/a.inp" and
    // "b.inc" give "decks/b.inc".
    return std::string(folder_of(including_file)).append(name);
}

std::string normal_path(std::string_view path) {
    std::vector<std::string_view> parts;
    bool rooted = !path.empty() && is_separator(path[0]);
    std::size_t at = 0;
    int ups = 0;  // leading ".." parts of a relative path
    while (at <= path.size()) {
        std::size_t next = at;
        while (next < path.size() && !is_separator(path[next])) ++next;
        std::string_view part = path.substr(at, next - at);
        if (part == "..") {
            // With no part left to take out, ".." is dropped at the root but counted in a relative
            // path, where it leads to another folder: "../a/./b/../c" gives one up and the parts a
            // and c, so "../a/c".
            if (!parts.empty()) parts.pop_back();
            else if (!rooted) ++ups;
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = next + 1;
    }
    std::string result = rooted ? "/" : "";
    for (int k = 0; k < ups; ++k) result += "../";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) result += '/';
        result += parts[k];
    }
    return result;
}

}  // namespace a2m
