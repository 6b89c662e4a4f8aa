/*
 * Checks how a deck's bytes are reduced to significant lines, first by the line filter alone and
 * then by the outline loaded from a file. The filter test walks a buffer in memory and compares
 * the text of the lines kept. The outline tests write a scratch deck, load it in small windows and
 * compare two results: the text, which holds the keyword lines and the first data line of each
 * run, and the counts of the runs, one run per keyword line. The last test expects a file that
 * cannot be opened to end the process.
 */
#include "deck/Deck_Store.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Child_Process.hpp"

using namespace a2m;

namespace {

// The lines the deck's line filter keeps, one line at a time.
std::vector<std::string> kept_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    const char* end = bytes.data() + bytes.size();
    // The walk relies on next moving past p on each call; a filter that returned p itself would
    // loop here forever. Empty bytes never enter the loop.
    for (const char* p = bytes.data(); p < end;) {
        const Deck_Store::Kept_Line line = Deck_Store::take_kept_line(p, end);
        if (line.kept) lines.emplace_back(line.text);
        p = line.next;
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST(Deck_Store, SignificantLines) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    // "*Node" and 251 x are exactly 256 characters, so the cut falls just before "CUT". A limit
    // one too high would show as a "C" at the end of the kept line.
    const std::string long_line = "*Node" + std::string(251, 'x') + "CUT" + std::string(40, 'y');
    // The strings with NUL bytes are given their lengths, 4 and 3, because a string made from the
    // bare literal would end at the first NUL. After 250 leading blanks only 6 of the 256
    // characters are left, hence "123456".
    const Case cases[] = {
        {"blank and comment lines", "** c\n\n   \n*Node\n   ** indented\n1, 2\n", {"*Node", "1, 2"}},
        {"left adjusted, trailing blanks dropped", "   *Node   \n", {"*Node"}},
        {"a single star stays", "*\n* x\n", {"*", "* x"}},
        {"TAB is content", "\t\t\n \t1\n", {"\t\t", "\t1"}},
        {"CR LF, CR and LF", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"CR CR LF is an empty line and a line", "a\r\r\nb\n", {"a", "b"}},
        {"no terminator at the end", "a\nb", {"a", "b"}},
        {"cut at 256 characters", long_line + "\nnext\n", {long_line.substr(0, 256), "next"}},
        {"cut and skipped up to its own CR", long_line + "\rnext\r", {long_line.substr(0, 256), "next"}},
        {"leading blanks count towards the cut", std::string(250, ' ') + "1234567890\n", {"123456"}},
        {"blanks only up to the cut", std::string(256, ' ') + "late\n", {}},
        {"comment after the cut point", std::string(300, '*') + "\n", {}},
        {"NUL bytes are content", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"nothing", "", {}},
        {"only line ends", "\n\r\n\r", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(kept_lines(c.bytes), c.lines) << c.what;
}

// What the outline finds in a run of data lines.
struct Run_Seen {
    // Kept data lines, the run's first one included; blank and comment lines do not add to it.
    std::int64_t lines;
    int node_dim, element_dim;
    // Lines whose number of items suits no node, and no element. A line of 4 items adds to
    // element_illegal only, one of 5 to node_illegal only, one of 1 item to both.
    std::int64_t node_illegal, element_illegal;
    bool operator==(const Run_Seen&) const = default;
};

// Lets gtest print a failed comparison as named counts instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Run_Seen& run) {
    return out << run.lines << " lines, dimensions " << run.node_dim << "/" << run.element_dim << ", illegal "
               << run.node_illegal << "/" << run.element_illegal;
}

struct Outline_Seen {
    std::string text;  // the outline's lines
    std::vector<Run_Seen> runs;
};

// The outline of a deck file, read in windows of 1024 bytes.
Outline_Seen outline_of(const std::string& bytes) {
    test_support::Scratch_Directory dir;
    dir.write("deck.inp", bytes);
    Deck_Store deck;
    deck.load_outline(dir.file("deck.inp"), 1024);
    // The text is copied by length, as the deck is gone once this function returns.
    Outline_Seen seen{std::string(deck.data(), deck.bytes()), {}};
    for (const auto& run : deck.runs())
        seen.runs.push_back({run.lines, run.node_dim, run.element_dim, run.node_illegal, run.element_illegal});
    return seen;
}

TEST(Deck_Store, OutlineCountsTheItemsOfDataLines) {
    // Each line follows a first line of one item ("1": no dimension, illegal
    // both ways), so it is read as one of the run's later lines. 3 and 4
    // items give a node dimension, 5 and 9 an element dimension.
    struct Case {
        const char* what;
        std::string line;
        Run_Seen run;
    };
    const Run_Seen not_kept{1, 0, 0, 1, 1};
    // The first line, "1", adds one to both illegal counts. A legal node line then adds only to
    // the element count, which gives 1 and 2; a legal element line gives 2 and 1.
    const Run_Seen node_2{2, 2, 0, 1, 2}, node_3{2, 3, 0, 1, 2};
    const Run_Seen element_2{2, 0, 2, 2, 1}, element_3{2, 0, 3, 2, 1};
    // The items are the commas within the first 256 characters plus one. "2,1", 252 blanks and a
    // comma fill them: two commas, so three items, the last one blank. "2,1,2,3" and 249 blanks
    // fill them too, so the comma that follows is not counted and four items remain.
    const Case cases[] = {
        {"LF", "2, 1., 2.\n", node_2},
        {"CR LF", "2, 1., 2., 3.\r\n", node_3},
        {"CR", "2,1,2,3,4\r", element_2},
        {"the file's last line without a line end", "2,1,2,3,4,5,6,7,8", element_3},
        {"a short last line without a line end", "2,1,2", node_2},
        {"one leading blank", " 2, 1., 2.\n", node_2},
        {"seven leading blanks", "       2,  1.,  2.,  3.\n", node_3},
        {"eight leading blanks", "        2, 1, 2, 3, 4\n", element_2},
        {"seventeen leading blanks", std::string(17, ' ') + "2, 1, 2, 3, 4, 5, 6, 7, 8\n", element_3},
        {"a TAB first is text", "\t2, 1., 2.\n", node_2},
        {"trailing blanks and TABs", "2, 1., 2.   \t  \n", node_2},
        {"a blank line", "          \n", not_kept},
        {"an empty line", "\n", not_kept},
        {"a comment", "**2, 1., 2.\n", not_kept},
        {"an indented comment", "   ** 2, 1., 2.\n", not_kept},
        {"blanks up to the cut, then text", std::string(256, ' ') + "2, 1., 2.\n", not_kept},
        {"the cut's last character a comma", "2,1" + std::string(252, ' ') + ",,9\n", node_2},
        {"a line of 256 characters", "2,1,2" + std::string(250, ' ') + ",\n", node_3},
        {"a comma just past the cut", "2,1,2,3" + std::string(249, ' ') + ",\n", node_3},
        {"leading blanks count towards the cut", std::string(250, ' ') + "2,1,2,3,4\n", node_3},
        {"commas past a long cut line's end", "2,1,2" + std::string(300, ' ') + ",,,,,,\r\n", node_2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outline_Seen seen = outline_of("*Node\n1\n" + c.line);
        EXPECT_EQ(seen.text, "*Node\n1\n");
        // Stops the test here when there is no run, since runs[0] would then read past the end.
        ASSERT_EQ(seen.runs.size(), 1u);
        EXPECT_EQ(seen.runs[0], c.run);
    }
}

TEST(Deck_Store, OutlineAlikeWhereverTheWindowsEnd) {
    // Runs of several windows, lines ending in LF, CR LF and CR by turns: a
    // comment of growing length first moves every window's end over every
    // place of a line and of a CR LF pair.
    const char* ends[] = {"\n", "\r\n", "\r"};
    std::string body = "*Node\n";
    for (int k = 1; k <= 120; ++k) body += std::to_string(k) + ", 1.5, -2.25, 3" + ends[k % 3];
    body += "*Element, type=C3D8R\r\n";
    for (int k = 1; k <= 60; ++k) body += std::to_string(k) + ", 1, 2, 3, 4, 5, 6, 7, 8" + ends[k % 3];
    body += "   \n** the end\n  *End Step";
    // The longest line in the runs takes 28 bytes with its CR LF, so 31 shifts of one byte each
    // carry a window's end across a whole line.
    for (int pad = 0; pad <= 30; ++pad) {
        SCOPED_TRACE("comment of " + std::to_string(pad) + " characters");
        const Outline_Seen seen = outline_of("**" + std::string(static_cast<std::size_t>(pad), 'c') + "\r\n" + body);
        EXPECT_EQ(seen.text, "*Node\n1, 1.5, -2.25, 3\n*Element, type=C3D8R\n1, 1, 2, 3, 4, 5, 6, 7, 8\n*End Step\n");
        // Node lines of 4 items are all illegal as elements, element lines of 9 items all illegal
        // as nodes. *End Step has no data lines but still has its own run, all zeros.
        const std::vector<Run_Seen> runs = {{120, 3, 0, 0, 120}, {60, 0, 3, 60, 0}, {0, 0, 0, 0, 0}};
        EXPECT_EQ(seen.runs, runs);
    }
}

TEST(Deck_Store, MissingFileIsReported) {
    Deck_Store deck;
    // gtest runs the call in a child process and compares its exit status and error output, so the
    // exit does not end the test program.
    EXPECT_EXIT(deck.load_outline("/nonexistent/deck.inp"), testing::ExitedWithCode(2),
                "Cannot open file '/nonexistent/deck.inp': No such file or directory");
}

}  // namespace
