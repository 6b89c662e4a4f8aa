// The first data line of a block whose item count is neither legal one:
// the row the outline keeps for it, its text, and the number of its line in
// the deck's file, with every kind of line end, lines the deck does not keep
// and lines past the cut before it, read in windows of 1024 bytes.
#include "deck/Deck_Block.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "Child_Process.hpp"

using namespace a2m;

namespace {

struct Case {
    const char* what;
    std::string deck;
    bool element_lines;
    std::int64_t illegal_lines;
    std::int64_t row;  // -1: none
    std::string text;
    std::int64_t line;
};

// A node line and a comment line after it, `rows` times: row r at line
// 2 + 2 r; rows 250 and 300 of two items.
std::string commented_rows(int rows) {
    std::string deck = "*Node\n";
    for (int r = 0; r < rows; ++r) {
        deck += std::to_string(r + 1) + (r == 250 || r == 300 ? ", 1." : ", 1.5, -2.25");
        deck += "\r\n** comment " + std::to_string(r) + "\r\n";
    }
    return deck;
}

// Lines of 17 bytes with CR LF ends after 17 bytes of header and comment:
// the CR of node line 61680 is the last byte of the first MB of the file,
// its LF the first of the next. Row 70000 (line 70003) has two items.
std::string crlf_across_a_megabyte() {
    std::string deck = "*Node\r\n**345678\r\n";
    char line[32];
    for (int r = 0; r < 80000; ++r) {
        if (r == 70000) std::snprintf(line, sizeof line, "%6d, 1.\r\n", r + 1);
        else std::snprintf(line, sizeof line, "%6d, 1.0, 2.\r\n", r + 1);
        deck += line;
    }
    return deck;
}

TEST(Deck_Block, FirstIllegalLineAndItsLineInTheFile) {
    const Case cases[] = {
        {"LF lines", "*Node\n1, 0., 0.\n2, 1.\n3\n", false, 2, 1, "2, 1.", 3},
        {"CR, CR CR LF and CR LF ends, a comment first", "** c\r\n*Node\r\n1, 0., 0.\r\r\n\r2, 0., 1.\r  3, 1.  \r\n",
         false, 1, 2, "3, 1.", 7},
        {"after a line past the cut and a long comment",
         "*Node\n1, 0., 0." + std::string(300, ' ') + ",,,\n**" + std::string(5000, 'c') + "\n2, 0.\n", false, 1, 1,
         "2, 0.", 4},
        {"after a line blank up to the cut", "*Node\n" + std::string(256, ' ') + "2, 1., 2.\n3\n", false, 1, 0, "3", 3},
        {"the deck's last line without a line end", "*Node\n1, 0., 0.\n\n2", false, 1, 1, "2", 4},
        {"element lines", "*Heading\n*Element, type=CPS4\n1, 1, 2, 3, 4\n2, 1, 2, 3\n3, 1, 2\n", true, 2, 1,
         "2, 1, 2, 3", 4},
        {"in a later window, after many", commented_rows(400), false, 2, 250, "251, 1.", 502},
        {"a CR LF end across the first megabyte", crlf_across_a_megabyte(), false, 1, 70000, "70001, 1.", 70003},
        {"none", "*Node\n1, 0., 0.\n2, 1., 0.\n", false, 0, -1, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::Scratch_Directory dir;
        dir.write("deck.inp", c.deck);
        Deck_Store deck;
        deck.load_outline(dir.file("deck.inp"), 1024);
        const Deck_Block block = find_deck_block(deck, c.element_lines ? "*Element" : "*Node");
        const Block_Count_Shape shape = outline_shape(block, c.element_lines);
        EXPECT_EQ(shape.illegal_lines, c.illegal_lines);
        ASSERT_EQ(shape.first_illegal_row, c.row);
        if (c.row >= 0) {
            EXPECT_EQ(block_line(deck, block, static_cast<std::int32_t>(c.row)), c.text);
        }
        EXPECT_EQ(block_line_number(deck, block, c.row), c.line);
    }
}

TEST(Deck_Block, HeaderLinesInTheFile) {
    test_support::Scratch_Directory dir;
    dir.write("deck.inp", "** c\r\n*Node\r1, 0., 0.\r\n\n*Node Output\r\n  *Node, nset=B\n2, 1., 0.");
    Deck_Store deck;
    deck.load_outline(dir.file("deck.inp"), 1024);
    const Deck_Block block = find_deck_block(deck, "*Node");
    EXPECT_EQ(header_line_number(deck, block.header), 2);
    const Further_Blocks further = count_further_blocks(deck, block, "*Node");
    EXPECT_EQ(further.blocks, 1);
    ASSERT_NE(further.first, nullptr);
    EXPECT_EQ(deck.at(further.first).line(), "*Node, nset=B");
    EXPECT_EQ(header_line_number(deck, further.first), 6);
}

}  // namespace
