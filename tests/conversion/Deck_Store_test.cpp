/*
 * Loads decks from bytes in memory and walks the cursor over the lines that remain after blank
 * lines and comments are dropped. The cases fix the order of the steps: a line is cut at 256
 * characters counted from its raw start, and only then trimmed and judged. A last test covers a
 * file that cannot be opened, which ends the process.
 */
#include "conversion/Deck_Store.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace a2m;

namespace {

std::vector<std::string> kept_lines(const std::string& bytes) {
    Deck_Store deck;
    deck.load_bytes(bytes);
    std::vector<std::string> lines;
    // The lines are copied into strings because the deck is gone when the helper returns.
    for (auto cursor = deck.begin(); !cursor.at_end(); cursor.next()) lines.emplace_back(cursor.line());
    EXPECT_EQ(static_cast<std::size_t>(deck.size()), lines.size());
    return lines;
}

using Lines = std::vector<std::string>;

TEST(Deck_Store, SignificantLines) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    // "*Node" and 251 letters make exactly 256 characters, so a cut one place too late would let
    // the C of "CUT" through.
    const std::string long_line = "*Node" + std::string(251, 'x') + "CUT" + std::string(40, 'y');
    // With 250 leading blanks only 6 of the 10 digits fit before the cut. The NUL case passes its
    // length, as the literal would otherwise end at the zero byte.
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

TEST(Deck_Store, MissingFileIsReported) {
    Deck_Store deck;
    // The exit happens in a child process of the test library, which matches the text against its
    // error output.
    EXPECT_EXIT(deck.load("/nonexistent/deck.inp"), testing::ExitedWithCode(2),
                "Cannot open file '/nonexistent/deck.inp': No such file or directory");
}

}  // namespace
