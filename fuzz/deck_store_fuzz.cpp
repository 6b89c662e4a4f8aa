// The deck store on arbitrary bytes.
//
// Checked on every kept line: not empty, its first character not a blank,
// its last character not a blank (trailing blanks are padding), not
// beginning with "**", at most 256 characters, no CR or LF inside; the lines
// are found in the input in the same order; their count is size(), and the
// store's bytes are the lines with one line feed each. The lines are those
// of a plain model of the rules (split at LF, CR or CR LF, cut at 256,
// left-adjusted, blank and comment lines dropped). Every 16th input is also
// written to a file and loaded from it, which must give the same store; and
// every 1024th is repeated to more than 4 MB, which the store splits into
// parts for its threads, and must still give the model's lines.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "deck/Deck_Store.hpp"

using namespace a2m;

namespace {

[[noreturn]] void fail(const char* what, std::size_t line_number) {
    std::fprintf(stderr, "deck_store_fuzz: %s (kept line %zu)\n", what, line_number);
    std::abort();
}

std::vector<std::string_view> kept_lines(const Deck_Store& deck) {
    std::vector<std::string_view> lines;
    for (auto cursor = deck.begin(); !cursor.at_end(); cursor.next()) lines.push_back(cursor.line());
    return lines;
}

// The rules, one line at a time.
std::vector<std::string_view> model_lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, std::min<std::size_t>(end - at, Deck_Store::line_length));
        std::size_t first = line.find_first_not_of(' ');
        if (first != std::string_view::npos) {
            line = line.substr(first, line.find_last_not_of(' ') + 1 - first);
            if (!line.starts_with("**")) lines.push_back(line);
        }
        at = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

std::string scratch_file() {
    std::string path = "/tmp/a2m-deck-store-fuzz-" + std::to_string(getpid()) + ".inp";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Deck_Store deck;
    deck.load_bytes(bytes);
    auto lines = kept_lines(deck);
    if (lines.size() != static_cast<std::size_t>(deck.size())) fail("count differs from the lines walked", 0);

    std::size_t total = 0, search_from = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::string_view line = lines[k];
        if (line.empty()) fail("empty line", k + 1);
        if (line.front() == ' ') fail("first character blank", k + 1);
        if (line.back() == ' ') fail("trailing blank kept", k + 1);
        if (line.starts_with("**")) fail("comment kept", k + 1);
        if (line.size() > Deck_Store::line_length) fail("longer than 256 characters", k + 1);
        if (line.find_first_of("\r\n") != std::string_view::npos) fail("line end inside", k + 1);
        std::size_t at = bytes.find(line, search_from);
        if (at == std::string_view::npos) fail("not found in the input in order", k + 1);
        search_from = at + line.size();
        total += line.size() + 1;
    }
    if (total != deck.bytes()) fail("store bytes are not the lines and their line feeds", 0);
    if (lines != model_lines(bytes)) fail("the lines differ from the rules' lines", 0);

    static unsigned calls = 0;
    ++calls;
    if (calls % 1024 == 0 && size > 0) {
        // The share boundaries fall at other places in the pattern for each
        // size, so the padding varies with the input.
        std::string large;
        const std::size_t target = (std::size_t{4} << 20) + 4099 * data[0] + size;
        large.reserve(target + size);
        while (large.size() < target) large.append(bytes);
        Deck_Store big;
        big.load_bytes(large);
        if (kept_lines(big) != model_lines(large)) fail("a large deck's lines differ from the rules' lines", 0);
    }
    if (calls % 16 == 0) {
        static const std::string path = scratch_file();
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(data, 1, size, file);
            std::fclose(file);
            Deck_Store from_file;
            from_file.load(path);
            auto file_lines = kept_lines(from_file);
            if (file_lines != lines) fail("loading the file gives other lines", 0);
            std::remove(path.c_str());
        }
    }
    return 0;
}
