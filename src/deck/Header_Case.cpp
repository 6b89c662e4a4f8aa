#include "deck/Header_Case.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "base/Platform.hpp"
#include "console/Console_Lines.hpp"
#include "console/Warning_Message.hpp"
#include "deck/Deck_Block.hpp"

namespace a2m {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_any_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t k = 0; k < prefix.size(); ++k)
        if (lower(text[k]) != lower(prefix[k])) return false;
    return true;
}

// Every keyword begins with '*': the search goes from one '*' at a line's
// start to the next.
const char* find_any_case(const Deck_Store& deck, std::string_view keyword, const char* from) {
    const char* begin = deck.data();
    const char* end = begin + deck.bytes();
    if (keyword.empty() || begin == nullptr) return nullptr;
    for (const char* p = from ? from : begin; p < end;) {
        const char* star = static_cast<const char*>(std::memchr(p, keyword[0], static_cast<std::size_t>(end - p)));
        if (star == nullptr) return nullptr;
        if ((star == begin || star[-1] == '\n') &&
            starts_any_case(std::string_view(star, static_cast<std::size_t>(end - star)), keyword))
            return star;
        p = star + 1;
    }
    return nullptr;
}

// The number, in the file, of the first line that the deck store keeps
// beginning with `keyword` in any case (in exact case with `exact`): lines
// end at LF, CR or CR LF, only their first 256 characters count, and leading
// blanks are skipped. 0 when the file holds no such line; a file that cannot
// be read again gives 0 and the system's reason in `failure`.
std::int64_t file_line_of(const std::string& path, std::string_view keyword, std::string& failure, bool exact = false) {
    platform::File file;
    if (path.empty()) return 0;
    if (auto status = platform::open_for_reading(path, file); !status) {
        failure = status.reason;
        return 0;
    }
    std::vector<char> buffer(std::size_t{1} << 16);
    std::int64_t line = 1;
    std::size_t column = 0;   // characters of the line seen so far
    std::size_t matched = 0;  // characters of the keyword matched after the leading blanks
    bool started = false, failed = false, after_cr = false;
    std::int64_t found = 0;
    for (std::size_t got = 0; found == 0;) {
        if (auto status = platform::read_file(file, buffer.data(), buffer.size(), got); !status) {
            failure = status.reason;
            break;
        }
        if (got == 0) break;
        for (std::size_t k = 0; k < got && found == 0; ++k) {
            char c = buffer[k];
            if (after_cr) {
                after_cr = false;
                if (c == '\n') continue;
            }
            if (c == '\n' || c == '\r') {
                ++line;
                column = matched = 0;
                started = failed = false;
                after_cr = c == '\r';
                continue;
            }
            if (column == Deck_Store::line_length) continue;
            ++column;
            if (failed || (!started && c == ' ')) continue;
            started = true;
            if (exact ? c != keyword[matched] : lower(c) != lower(keyword[matched])) failed = true;
            else if (++matched == keyword.size()) found = line;
        }
    }
    platform::close_file(file);
    return found;
}

}  // namespace

std::int64_t header_file_line(const Deck_Store& deck, std::string_view keyword, std::string& failure) {
    return file_line_of(deck.path(), keyword, failure, !deck.headers_in_any_case());
}

const char* find_header_line(const Deck_Store& deck, std::string_view keyword, const char* from) {
    if (deck.headers_in_any_case()) return find_any_case(deck, keyword, from);
    return find_line_starting_with(deck, keyword, from);
}

bool is_header(const Deck_Store& deck, std::string_view line, std::string_view keyword) {
    if (deck.headers_in_any_case()) return starts_any_case(line, keyword);
    return line.substr(0, keyword.size()) == keyword;
}

bool same_header_letter(const Deck_Store& deck, char deck_char, char keyword_char) {
    return deck.headers_in_any_case() ? lower(deck_char) == lower(keyword_char) : deck_char == keyword_char;
}

void note_header_case(const Run_Context& run, const Deck_Store& deck, std::string_view keyword) {
    if (deck.headers_in_any_case() || find_line_starting_with(deck, keyword) != nullptr) return;
    const char* header = find_any_case(deck, keyword, nullptr);
    if (header == nullptr) return;
    std::string_view line = deck.at(header).line();
    std::string_view spelled = line.substr(0, line.find(','));
    while (!spelled.empty() && spelled.back() == ' ') spelled.remove_suffix(1);
    std::string note = "the deck has " + std::string(spelled);
    std::string failure;
    if (std::int64_t number = file_line_of(deck.path(), keyword, failure); number > 0)
        note += " at line " + std::to_string(number);
    else if (!failure.empty()) note += " (its line is not known: the deck cannot be read again: " + failure + ")";
    note += "; keywords are matched in exact case: run with --ignore-case.";
    run.note(note);
}

void report_missing_block(const Run_Context& run, std::string_view error_line, const Deck_Store& deck,
                          std::string_view keyword) {
    say(error_line);
    run.problems.note("error", error_line);
    note_header_case(run, deck, keyword);
    Warning_Message("S", " ");
}

}  // namespace a2m
