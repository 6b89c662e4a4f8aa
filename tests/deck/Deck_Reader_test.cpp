// The windowed reader under its two line policies: which lines each keeps,
// what a window holds when a line is longer than a window (cut, or a larger
// window), ranges read again, and line numbers counted in the file.
#include "deck/Deck_Reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Child_Process.hpp"

using namespace a2m;

namespace {

using Lines = std::vector<std::string>;

// The lines that `policy` keeps of a file holding `bytes`, read whole.
template <const Line_Policy& policy>
Lines kept_by(const std::string& bytes) {
    test_support::Scratch_Directory dir;
    dir.write("deck.inp", bytes);
    Deck_Reader reader(policy, "a test window");
    reader.open(dir.file("deck.inp"), "reading a test deck", 0);
    Lines lines;
    auto take = [&](const Deck_Window& window) -> std::size_t {
        if (!window.at_end) return 0;
        for (const char* p = window.first; p < window.last;) {
            const Deck_Line line = take_line<policy>(p, window.last);
            if (line.kept()) lines.emplace_back(line.text());
            p = line.next;
        }
        return static_cast<std::size_t>(window.last - window.first);
    };
    std::string reason;
    EXPECT_TRUE(reader.read_all(Deck_Reader::body_of(take), &take, reason)) << reason;
    return lines;
}

TEST(Deck_Reader, LinePoliciesSideBySide) {
    const struct {
        const char* what;
        std::string bytes;
        Lines record, free;
    } cases[] = {
        {"blanks: the space, and TAB too for free lines", "  a\tb \t \n", {"a\tb \t"}, {"a\tb"}},
        {"a TAB before the star", "\t*Node\n", {"\t*Node"}, {"*Node"}},
        {"a comment after a TAB", "\t** c\n  ** d\n", {"\t** c"}, {}},
        {"a line of TABs", "\t\t\n", {"\t\t"}, {}},
        {"CR LF, CR and LF ends, the last one missing", "a\r\nb\rc\nd", {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
        {"cut at 256 characters, or whole", std::string(300, 'x') + "\n", {std::string(256, 'x')}, {std::string(300, 'x')}},
        {"blanks up to the cut", std::string(256, ' ') + "late\n", {}, {"late"}},
        {"NUL bytes are text", std::string("a\0b\n", 4), {std::string("a\0b", 3)}, {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kept_by<record_lines>(c.bytes), c.record) << c.what;
        EXPECT_EQ(kept_by<free_lines>(c.bytes), c.free) << c.what;
    }
}

// What a body took of a window: where it lies in the file and its bytes.
struct Taken {
    std::uint64_t offset, file_end;
    std::string bytes;
    bool operator==(const Taken&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Taken& taken) {
    return out << taken.offset << ".." << taken.file_end << " (" << taken.bytes.size() << " bytes)";
}

// A body that takes the whole lines of each window (all of it at the end).
struct Whole_Lines_Taker {
    std::vector<Taken> taken;
    std::size_t operator()(const Deck_Window& window) {
        const char* end = window.last;
        if (!window.at_end)
            while (end > window.first && end[-1] != '\n' && end[-1] != '\r') --end;
        if (end == window.first) return 0;
        const std::uint64_t file_end =
            end == window.last ? window.file_end : window.offset + static_cast<std::uint64_t>(end - window.first);
        taken.push_back(
            {window.offset, file_end, std::string(window.first, static_cast<std::size_t>(end - window.first))});
        return static_cast<std::size_t>(end - window.first);
    }
};

TEST(Deck_Reader, LinesLongerThanAWindow) {
    test_support::Scratch_Directory dir;
    const std::string x(3000, 'x');
    dir.write("deck.inp", "a\n" + x + "\r\nb\n");  // 3006 bytes
    {
        // Cut: its first 256 characters and its line end, as a window of
        // their own that ends in the file after the line's skipped rest.
        Deck_Reader reader(record_lines, "a test window");
        reader.open(dir.file("deck.inp"), "reading a test deck", 0);
        Whole_Lines_Taker body;
        std::string reason;
        ASSERT_TRUE(reader.read_all(Deck_Reader::body_of(body), &body, reason, 1024)) << reason;
        const std::vector<Taken> expected = {{0, 2, "a\n"},
                                             {2, 3003, std::string(256, 'x') + "\r"},
                                             {3003, 3006, "\nb\n"}};
        EXPECT_EQ(body.taken, expected);
        EXPECT_EQ(reader.size(), 3006u);
    }
    {
        // Whole: the window grows, and CR reads as LF.
        Deck_Reader reader(free_lines, "a test window");
        reader.open(dir.file("deck.inp"), "reading a test deck", 0);
        Whole_Lines_Taker body;
        std::string reason;
        ASSERT_TRUE(reader.read_all(Deck_Reader::body_of(body), &body, reason, 1024)) << reason;
        const std::vector<Taken> expected = {{0, 2, "a\n"}, {2, 3006, x + "\n\nb\n"}};
        EXPECT_EQ(body.taken, expected);
    }
}

TEST(Deck_Reader, RangesReadAgain) {
    test_support::Scratch_Directory dir;
    dir.write("deck.inp", "*Node\r\n1, 0., 0.\r\n2, 1., 0.\r\n");  // 29 bytes
    for (const Line_Policy* policy : {&record_lines, &free_lines}) {
        Deck_Reader reader(*policy, "a test window");
        reader.open(dir.file("deck.inp"), "reading a test deck", 0);
        Whole_Lines_Taker first;
        std::string reason;
        ASSERT_TRUE(reader.read_all(Deck_Reader::body_of(first), &first, reason));
        const std::string lines = policy->cr_is_lf ? "1, 0., 0.\n\n2, 1., 0.\n\n" : "1, 0., 0.\r\n2, 1., 0.\r\n";
        Whole_Lines_Taker again;
        EXPECT_TRUE(reader.read_again(7, 29, Deck_Reader::body_of(again), &again, reason, "deck.inp", "a test"));
        EXPECT_EQ(again.taken, (std::vector<Taken>{{7, 29, lines}}));
        // A range past the file's end: it ended early, no reason given.
        Whole_Lines_Taker past;
        reason = "unchanged";
        EXPECT_FALSE(reader.read_again(18, 40, Deck_Reader::body_of(past), &past, reason, "deck.inp", "a test"));
        EXPECT_EQ(reason, "");
        // A body that stops the reading.
        auto stop = [](const Deck_Window&) { return Deck_Reader::stop; };
        EXPECT_TRUE(reader.read_again(0, 29, Deck_Reader::body_of(stop), &stop, reason, "deck.inp", "a test"));
    }
}

TEST(Deck_Reader, LineNumbersCountEveryKindOfLineEnd) {
    test_support::Scratch_Directory dir;
    dir.write("deck.inp", "a\r\nb\rc\n\nd\r\r\ne");
    Deck_Reader reader(free_lines, "a test window");
    reader.open(dir.file("deck.inp"), "reading a test deck", 0);
    Whole_Lines_Taker body;
    std::string reason;
    ASSERT_TRUE(reader.read_all(Deck_Reader::body_of(body), &body, reason));
    const struct {
        std::uint64_t offset;
        std::int64_t line;
    } cases[] = {{0, 1}, {3, 2}, {5, 3}, {7, 4}, {8, 5}, {10, 6}, {12, 7}, {5, 3}, {0, 1}, {12, 7}};
    for (const auto& c : cases) EXPECT_EQ(reader.line_at(c.offset, "deck.inp", "a test"), c.line) << c.offset;
}

}  // namespace
