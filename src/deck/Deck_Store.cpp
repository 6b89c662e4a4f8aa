#include "deck/Deck_Store.hpp"

#include "base/Progress_Line.hpp"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "base/Byte_Scan.hpp"
#include "base/Parallel.hpp"
#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"
#include "base/Whole_File.hpp"
#include "deck/Line_Split.hpp"

namespace a2m {

void Deck_Store::Free::operator()(char* p) const { std::free(p); }

namespace {

char* allocate(std::size_t bytes) {
    char* block = static_cast<char*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (block == nullptr) Runtime_Error_Allocation(bytes, "allocating the deck store");
    return block;
}

// Keeps the significant lines of [read, end), each as a 256-character
// record left-adjusted, without trailing blanks and followed by LF, from
// `write` on; lines only ever shrink, so this works in place. Returns the
// end of what was kept.
// With `marks`, the place of every chunk_rows-th kept line (from the first)
// is added to it.
char* keep_lines(const char* read, const char* end, char* write, std::int64_t& count,
                 std::vector<char*>* marks = nullptr) {
    while (read < end) {
        const Deck_Line line = take_line<record_lines>(read, end);
        const char* first = line.first;
        const char* last = line.last;
        const char* next = line.next;
        if (line.kept()) {
            std::size_t length = static_cast<std::size_t>(last - first);
            if (marks != nullptr && count % Deck_Store::chunk_rows == 0) marks->push_back(write);
            std::memmove(write, first, length);
            write += length;
            *write++ = '\n';
            ++count;
        }
        read = next;
    }
    return write;
}

// A window of the file: whole lines, each ending at its CR or LF (the last
// one of the file may have none). `file_base` is where `begin` lies in the
// file and `file_end` where the window ends: a line longer than a window
// comes as a window of its own, its first 256 characters and its line end.
struct Raw_Window {
    char* begin;
    char* end;
    std::uint64_t file_base;
    std::uint64_t file_end;
};

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

// The whole lines of a reader's window, handed to body(Raw_Window) when
// there are any.
template <typename Body>
struct Whole_Lines {
    Body& body;
    std::size_t operator()(const Deck_Window& window) const {
        char* end = window.last;
        if (!window.at_end)
            while (end > window.first && !is_line_end(end[-1])) --end;
        if (end == window.first) return 0;
        body(Raw_Window{window.first, end, window.offset,
                        end == window.last ? window.file_end
                                           : window.offset + static_cast<std::uint64_t>(end - window.first)});
        return static_cast<std::size_t>(end - window.first);
    }
};

template <typename Body>
Whole_Lines<Body> whole_lines(Body& body) {
    return {body};
}

// Splits [begin, end) at line starts into at most worker_count() parts of
// about equal size (one part below the parallel threshold).
std::vector<const char*> part_starts(const char* begin, const char* end) {
    return line_split(begin, end, parallel::parts_for_bytes(static_cast<std::size_t>(end - begin)));
}

std::int32_t commas_in(const char* p, const char* end) {
    return static_cast<std::int32_t>(bytes::count_byte(p, end, ','));
}

// The end of the line at `read` (its CR or LF, or `end`) when the deck keeps
// it as a data line whose whole text lies before the cut, `commas` getting
// the number of its commas; null for every other line (blank, comment,
// keyword, or longer than the cut). Blanks hold no comma and no line end, so
// the commas of the kept text are those of the raw line: no trimming needed.
[[gnu::always_inline]] inline const char* data_line_end(const char* read, const char* end, std::int32_t& commas) {
    constexpr std::ptrdiff_t record = static_cast<std::ptrdiff_t>(Deck_Store::line_length);
    const char* limit = end - read > record ? read + record : end;
    const char* first = read;
    if (*first == ' ') {
        // Leading blanks, a word at a time; a line that is blank up to the
        // cut is left to take_line.
        for (;;) {
            if (limit - first < 8) return nullptr;
            const std::uint64_t text = ~bytes::lanes_equal(bytes::load_word(first), ' ') & bytes::high_bits;
            if (text != 0) {
                first += bytes::first_lane(text);
                break;
            }
            first += 8;
        }
    }
    if (*first == '*' || *first == '\n' || *first == '\r') return nullptr;
    return bytes::find_line_end_counting(first, end, read + record, ',', commas);
}

// A kept line's text, held without allocating (worker threads do not
// allocate: under an address-space limit each thread's own heap would take
// room that the run needs).
struct Line_Text {
    char text[Deck_Store::line_length];
    std::size_t size = 0;
    void assign(const char* first, const char* last) {
        size = static_cast<std::size_t>(last - first);
        std::memcpy(text, first, size);
    }
    std::string_view view() const { return {text, size}; }
};

// What the first pass over the deck finds in a run of kept lines.
struct Run_Summary {
    std::int64_t lines = 0;
    std::int8_t node_dim = 0;
    std::int8_t element_dim = 0;
    std::int64_t node_illegal = 0;
    std::int64_t element_illegal = 0;
    // The first line of neither count, as a row of these lines; -1: none.
    std::int64_t node_first_illegal = -1;
    std::int64_t element_first_illegal = -1;
    Line_Text first;  // its first line, when it has lines

    // A kept data line of `count` items.
    void add_line(std::int32_t count) {
        if (count == 3) node_dim = 2;
        else if (count == 4) node_dim = 3;
        else if (node_illegal++ == 0) node_first_illegal = lines;
        if (count == 5) element_dim = 2;
        else if (count == 9) element_dim = 3;
        else if (element_illegal++ == 0) element_first_illegal = lines;
        ++lines;
    }

    // The lines that follow these: the earlier first illegal line stays.
    void add(const Run_Summary& later) {
        if (lines == 0 && later.lines > 0) first = later.first;
        if (node_illegal == 0 && later.node_illegal > 0) node_first_illegal = lines + later.node_first_illegal;
        if (element_illegal == 0 && later.element_illegal > 0)
            element_first_illegal = lines + later.element_first_illegal;
        lines += later.lines;
        if (later.node_dim != 0) node_dim = later.node_dim;
        if (later.element_dim != 0) element_dim = later.element_dim;
        node_illegal += later.node_illegal;
        element_illegal += later.element_illegal;
    }
};

struct Keyword_Found {
    Line_Text line;
    std::uint64_t file_start = 0;  // where the keyword line begins
    std::uint64_t file_next = 0;   // where the line after it begins
    Run_Summary after;
};

// Keyword lines that a worker thread keeps for its part; a part with more
// is summed up again on the calling thread.
constexpr std::size_t keywords_per_part = 64;

// The kept lines of a part of a window, as keep_lines finds them, summed up
// by run: `lead` gets the lines before the part's first keyword line, and
// each keyword line a slot from next_slot(). Returns false, unfinished, when
// next_slot() gives none.
template <typename Next_Slot>
bool summarise_lines(const Raw_Window& window, const char* read, const char* end, Run_Summary& lead,
                     Next_Slot&& next_slot) {
    auto file_offset = [&](const char* p) {
        return p == window.end ? window.file_end : window.file_base + static_cast<std::uint64_t>(p - window.begin);
    };
    Run_Summary* run = &lead;
    while (read < end) {
        if (run->lines > 0) {
            // A data line after the run's first: only its line end and its
            // commas count.
            std::int32_t commas = 0;
            if (const char* line_end = data_line_end(read, end, commas)) {
                run->add_line(commas + 1);
                read = Deck_Store::after_line_end(line_end, end);
                continue;
            }
        }
        const Deck_Line line = take_line<record_lines>(read, end);
        const char* first = line.first;
        const char* last = line.last;
        const char* next = line.next;
        if (line.kept()) {
            if (*first == '*') {
                Keyword_Found* keyword = next_slot();
                if (keyword == nullptr) return false;
                keyword->line.assign(first, last);
                keyword->file_start = file_offset(read);
                keyword->file_next = file_offset(next);
                run = &keyword->after;
            } else {
                if (run->lines == 0) run->first.assign(first, last);
                run->add_line(commas_in(first, last) + 1);
            }
        }
        read = next;
    }
    return true;
}

}  // namespace

std::size_t Deck_Store::window_bytes() { return read_window_bytes(); }

void Deck_Store::load_outline(std::string_view path, std::size_t window_size) {
    release();
    reader_.open(std::string(path), "opening the deck", record_lines.longest);

    Run_Summary lead;
    std::deque<Keyword_Found> keywords;
    std::uint64_t file_end = 0;
    progress::Stage reading("Reading the deck", reader_.opened_size(), progress::Unit::bytes);
    std::vector<Keyword_Found> slots(parallel::worker_count() * keywords_per_part);
    // Marks of runs after their start: the run (its keyword's index) and the place.
    std::vector<std::pair<std::size_t, Data_Run::Mark>> marks;
    auto outline_window = [&](const Raw_Window& window) {
        std::vector<const char*> starts = part_starts(window.begin, window.end);
        const unsigned parts = static_cast<unsigned>(starts.size() - 1);
        std::vector<Run_Summary> leads(parts);
        std::vector<std::size_t> used(parts, 0);
        std::vector<char> finished(parts, 0);
        for (auto& slot : slots) slot = Keyword_Found{};
        parallel::run(parts, [&](unsigned part) {
            Keyword_Found* own = slots.data() + part * keywords_per_part;
            finished[part] =
                summarise_lines(window, starts[part], starts[part + 1], leads[part], [&]() -> Keyword_Found* {
                    return used[part] < keywords_per_part ? own + used[part]++ : nullptr;
                });
        });
        for (unsigned part = 0; part < parts; ++part) {
            Run_Summary& current = keywords.empty() ? lead : keywords.back().after;
            if (!keywords.empty() && current.lines > 0 && leads[part].lines > 0)
                marks.push_back(
                    {keywords.size() - 1,
                     {window.file_base + static_cast<std::uint64_t>(starts[part] - window.begin), current.lines}});
            if (finished[part]) {
                current.add(leads[part]);
                for (std::size_t k = 0; k < used[part]; ++k) keywords.push_back(slots[part * keywords_per_part + k]);
                continue;
            }
            // More keyword lines than the slots of a part: again, here.
            Run_Summary part_lead;
            std::deque<Keyword_Found> found;
            summarise_lines(window, starts[part], starts[part + 1], part_lead, [&]() { return &found.emplace_back(); });
            current.add(part_lead);
            keywords.insert(keywords.end(), found.begin(), found.end());
        }
        progress::advance(window.file_end - file_end);
        file_end = window.file_end;
    };
    auto windows = whole_lines(outline_window);
    std::string reason;
    if (!reader_.read_all(Deck_Reader::body_of(windows), &windows, reason,
                          window_size == 0 ? window_bytes() : std::max<std::size_t>(window_size, 1024)))
        Runtime_Error("Cannot read file '" + reader_.read_path() + "': " + reason, "reading the deck");

    // The outline: the first line before any keyword line, then every
    // keyword line and the first line after it.
    std::size_t size = lead.first.size + 1;
    for (const auto& keyword : keywords) size += keyword.line.size + keyword.after.first.size + 2;
    data_.reset(allocate(size));
    char* write = data_.get();
    auto put = [&](const Line_Text& line) {
        std::memcpy(write, line.text, line.size);
        write += line.size;
        *write++ = '\n';
    };
    std::int64_t count = lead.lines;
    if (lead.lines > 0) put(lead.first);
    runs_.reserve(keywords.size());
    std::size_t next_mark = 0;
    for (std::size_t k = 0; k < keywords.size(); ++k) {
        const Keyword_Found& keyword = keywords[k];
        Data_Run& run = runs_.emplace_back();
        run.header = static_cast<std::size_t>(write - data_.get());
        put(keyword.line);
        if (keyword.after.lines > 0) put(keyword.after.first);
        run.file_header = keyword.file_start;
        run.file_begin = keyword.file_next;
        run.file_end = k + 1 < keywords.size() ? keywords[k + 1].file_start : file_end;
        run.lines = keyword.after.lines;
        run.node_dim = keyword.after.node_dim;
        run.element_dim = keyword.after.element_dim;
        run.node_illegal = keyword.after.node_illegal;
        run.element_illegal = keyword.after.element_illegal;
        run.node_first_illegal = keyword.after.node_first_illegal;
        run.element_first_illegal = keyword.after.element_first_illegal;
        run.marks.push_back({run.file_begin, 0});
        for (; next_mark < marks.size() && marks[next_mark].first == k; ++next_mark)
            run.marks.push_back(marks[next_mark].second);
        count += 1 + run.lines;
    }
    used_ = static_cast<std::size_t>(write - data_.get());
    count_ = static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX));
    outlined_ = true;
}

platform::File Deck_Store::open_again() const {
    return reader_.open_again(reader_.read_path(), "reading the deck again");
}

bool Deck_Store::read_raw_lines(platform::File file, std::uint64_t begin, std::uint64_t end, char* buffer,
                                std::size_t window, Raw_Lines_Body body, void* context, std::string& reason) {
    auto lines = [&](const Raw_Window& lines) { body(context, lines.begin, lines.end); };
    auto windows = whole_lines(lines);
    return Deck_Reader::read_here(file, begin, end, buffer, window, Deck_Reader::body_of(windows), &windows, reason);
}

const Deck_Store::Data_Run* Deck_Store::run_after(const char* header) const {
    if (!outlined_ || header == nullptr) return nullptr;
    const std::size_t offset = static_cast<std::size_t>(header - data_.get());
    auto found = std::lower_bound(runs_.begin(), runs_.end(), offset,
                                  [](const Data_Run& run, std::size_t at) { return run.header < at; });
    return found != runs_.end() && found->header == offset ? &*found : nullptr;
}

void Deck_Store::read_kept_lines(std::uint64_t begin, std::uint64_t end, const Window_Body& window_body) const {
    if (begin >= end) return;
    auto kept_window = [&](const Raw_Window& window) {
        std::vector<const char*> starts = part_starts(window.begin, window.end);
        const unsigned parts = static_cast<unsigned>(starts.size() - 1);
        // Room for every part's chunks, made here: a kept line takes at
        // least two bytes of the file, but for the deck's last one.
        std::vector<std::vector<Kept_Part>> kept(parts);
        std::vector<std::vector<char*>> all_marks(parts);
        for (unsigned part = 0; part < parts; ++part) {
            const std::size_t most = static_cast<std::size_t>(starts[part + 1] - starts[part]) / 2 / chunk_rows + 2;
            kept[part].reserve(most);
            all_marks[part].reserve(most);
        }
        parallel::run(parts, [&](unsigned part) {
            char* write = window.begin + (starts[part] - window.begin);
            std::vector<char*>& marks = all_marks[part];
            std::int64_t rows = 0;
            const char* end = keep_lines(starts[part], starts[part + 1], write, rows, &marks);
            for (std::size_t k = 0; k < marks.size(); ++k) {
                const std::int64_t first = static_cast<std::int64_t>(k) * chunk_rows;
                kept[part].push_back({marks[k], k + 1 < marks.size() ? marks[k + 1] : end,
                                      std::min<std::int64_t>(chunk_rows, rows - first)});
            }
        });
        std::vector<Kept_Part> chunks;
        for (auto& part : kept) chunks.insert(chunks.end(), part.begin(), part.end());
        window_body(chunks);
    };
    auto windows = whole_lines(kept_window);
    std::string reason;
    if (!reader_.read_again(begin, end, Deck_Reader::body_of(windows), &windows, reason, reader_.read_path(),
                            "reading the deck again"))
        Runtime_Error(reason.empty() ? std::string("The deck ended before its end was read: it changed while it "
                                                   "was converted")
                                     : "Cannot read the deck again: " + reason,
                      "reading the deck");
}

void Deck_Store::release() {
    data_.reset();
    used_ = 0;
    count_ = 0;
    outlined_ = false;
    reader_.release();
    runs_.clear();
}

}  // namespace a2m
