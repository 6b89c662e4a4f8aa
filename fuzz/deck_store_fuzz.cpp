// The deck store's windowed reader on arbitrary bytes, written to a file and
// read in small windows (1024 to 1,911 bytes, chosen by the input), so that
// window ends fall at every place of lines, CR LF pairs and long lines.
//
// A plain model of the rules gives the kept lines: split at LF, CR or
// CR LF, cut at 256, left-adjusted, trailing blanks dropped, blank and
// comment ("**") lines dropped. Checked against it:
// - the outline's text: the first kept line before any keyword line, then
//   every keyword line ("*" first) and the first kept line after it, each
//   followed by one line feed; size() counts every kept line;
// - each run after a keyword line: its number of lines, and its lines as
//   read_kept_lines gives them again from the file (each chunk at most
//   chunk_rows lines, its rows as many as its line feeds);
// - each mark of a run: reading from it to the run's end gives the run's
//   lines from the mark's row on.
// Every 256th input is also read with the program's own window size.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "deck/Deck_Store.hpp"

using namespace a2m;

namespace {

[[noreturn]] void fail(const char* what, std::size_t number) {
    std::fprintf(stderr, "deck_store_fuzz: %s (%zu)\n", what, number);
    std::abort();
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

// The kept lines of [begin, end) of the deck's file, read again.
std::vector<std::string> read_again(const Deck_Store& deck, std::uint64_t begin, std::uint64_t end) {
    std::vector<std::string> lines;
    deck.read_kept_lines(begin, end, [&](const std::vector<Deck_Store::Kept_Part>& parts) {
        for (const auto& part : parts) {
            if (part.rows > Deck_Store::chunk_rows) fail("a chunk of more than chunk_rows lines", 0);
            std::int64_t rows = 0;
            for (const char* p = part.begin; p < part.end; ++rows) {
                const char* lf = std::find(p, part.end, '\n');
                if (lf == part.end) fail("a chunk's last line without its line feed", 0);
                lines.emplace_back(p, lf);
                p = lf + 1;
            }
            if (rows != part.rows) fail("a chunk's rows are not its lines", static_cast<std::size_t>(rows));
        }
    });
    return lines;
}

void check(std::string_view bytes, const std::string& path, std::size_t window) {
    const std::vector<std::string_view> model = model_lines(bytes);
    Deck_Store deck;
    deck.load_outline(path, window);
    if (deck.size() != static_cast<std::int32_t>(model.size()))
        fail("size() is not the number of kept lines", model.size());

    // The model's runs: the lines after each keyword line.
    std::string outline;
    std::vector<std::vector<std::string_view>> runs;
    bool lead_taken = false;
    for (std::string_view line : model) {
        if (line.front() == '*') {
            runs.emplace_back();
            outline.append(line).push_back('\n');
            continue;
        }
        if (runs.empty()) {
            if (!lead_taken) outline.append(line).push_back('\n');
            lead_taken = true;
            continue;
        }
        if (runs.back().empty()) outline.append(line).push_back('\n');
        runs.back().push_back(line);
    }
    if (std::string_view(deck.data(), deck.bytes()) != outline) fail("the outline's text differs", outline.size());
    if (deck.runs().size() != runs.size()) fail("the number of runs differs", runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const Deck_Store::Data_Run& run = deck.runs()[k];
        const std::vector<std::string_view>& lines = runs[k];
        if (run.lines != static_cast<std::int64_t>(lines.size())) fail("a run's line count differs", k);
        const std::vector<std::string> again = read_again(deck, run.file_begin, run.file_end);
        if (!std::equal(again.begin(), again.end(), lines.begin(), lines.end())) fail("a run read again differs", k);
        for (const auto& mark : run.marks) {
            if (mark.row < 0 || mark.row > run.lines) fail("a mark's row outside its run", k);
            const std::vector<std::string> from_mark = read_again(deck, mark.file_offset, run.file_end);
            if (!std::equal(from_mark.begin(), from_mark.end(), lines.begin() + mark.row, lines.end()))
                fail("a run read from a mark differs", k);
        }
    }
}

std::string scratch_file() { return "/tmp/a2m-deck-store-fuzz-" + std::to_string(getpid()) + ".inp"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = scratch_file();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t window = 1024 + (size > 0 ? std::size_t{data[0]} * 3 + size % 123 : 0);
    check(bytes, path, window);
    static unsigned calls = 0;
    if (++calls % 256 == 0) check(bytes, path, 0);
    std::remove(path.c_str());
    return 0;
}
