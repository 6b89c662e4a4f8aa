// The star lines of free_lines text found 64 bytes at a time, and the lines
// that hold more than blanks: the same lines and counts as reading the text
// line by line (a plain reference here), for
// every form of the byte marks (the AVX-512 one where the processor has
// it), at every place of a block and across blocks; and the marks of every
// form are right for every byte in every lane.
#include "deck/Star_Lines.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace a2m;

namespace {

struct Found {
    std::int64_t lead = 0;
    std::vector<std::ptrdiff_t> starts;  // offsets of the star lines
    std::vector<std::int64_t> after;     // data lines after each
    bool operator==(const Found&) const = default;
};

// Line by line: a line ends at LF; its first character other than spaces
// and TABs decides: none, a blank line; "*", a star line; else a data line.
Found reference(const std::string& text, std::size_t from, std::size_t to) {
    Found found;
    std::int64_t* count = &found.lead;
    std::size_t at = from;
    while (at < to) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos || end > to) end = to;
        std::size_t first = at;
        while (first < end && (text[first] == ' ' || text[first] == '\t')) ++first;
        if (first < end) {
            if (text[first] == '*') {
                found.starts.push_back(static_cast<std::ptrdiff_t>(at));
                found.after.push_back(0);
                count = &found.after.back();
            } else {
                ++*count;
            }
        }
        at = end + 1;
    }
    return found;
}

template <Byte_Marks (*marks_of)(const char*)>
Found scanned(const std::string& text, std::size_t from, std::size_t to) {
    Found found;
    std::vector<Star_Line> stars;
    find_star_lines<marks_of>(text.data() + from, text.data() + to, found.lead, stars);
    for (const Star_Line& star : stars) {
        found.starts.push_back(star.start - text.data());
        found.after.push_back(star.lines_after);
    }
    return found;
}

void expect_both_forms(const std::string& text, std::size_t from, std::size_t to, const Found& expected,
                       const std::string& name) {
    // The lines that hold more than blanks: the data lines and the star lines.
    std::int64_t text_lines = expected.lead + static_cast<std::int64_t>(expected.starts.size());
    for (const std::int64_t after : expected.after) text_lines += after;
    const char* begin = text.data() + from;
    const char* end = text.data() + to;
    EXPECT_EQ(count_text_lines<byte_marks_words>(begin, end), text_lines) << name;
    EXPECT_EQ(count_text_lines_here(begin, end), text_lines) << name;
    EXPECT_EQ(scanned<byte_marks_words>(text, from, to), expected) << name;
#if defined(__SSE2__)
    EXPECT_EQ(scanned<byte_marks_vectors>(text, from, to), expected) << name;
#endif
#if defined(A2M_WIDE_BYTE_MARKS)
    if (wide_byte_marks()) {
        Found wide;
        std::vector<Star_Line> stars;
        find_star_lines_wide(text.data() + from, text.data() + to, wide.lead, stars);
        for (const Star_Line& star : stars) {
            wide.starts.push_back(star.start - text.data());
            wide.after.push_back(star.lines_after);
        }
        EXPECT_EQ(wide, expected) << name << " (AVX-512)";
    }
#endif
}

TEST(Star_Lines, KeywordAndCommentLinesWithTheDataLinesBetween) {
    const std::string long_blanks(150, ' ');
    const struct Case {
        const char* name;
        std::string text;
        Found expected;
    } cases[] = {
        {"empty text", "", {0, {}, {}}},
        {"data lines only, the last without a line end", "1, 2\n3, 4\n5, 6", {3, {}, {}}},
        {"keyword lines, a comment and blank lines",
         "1\n*Node\n1, 0.\n\n \t \n** a comment\n2, 1.\n*Element\n",
         {1, {2, 19, 38}, {1, 1, 0}}},
        // the star found after the blanks; the line counted from its start
        {"a keyword line after blanks and TABs", "7\n \t *Nset\n8\n", {1, {2}, {1}}},
        {"a star inside a data line", "1, *2\n", {1, {}, {}}},
        {"leading blanks across two blocks", "1\n" + long_blanks + "*Node\n2\n", {1, {2}, {1}}},
        {"a blank line across two blocks, the last", "1\n" + long_blanks, {1, {}, {}}},
        {"CR is text (the reader turns it into LF first)", "\r\n*A\n", {1, {2}, {0}}},
        {"lines of zero bytes are data lines", std::string("\0\n*B\n\0", 6), {1, {2}, {1}}},
    };
    for (const auto& c : cases) {
        expect_both_forms(c.text, 0, c.text.size(), c.expected, c.name);
        EXPECT_EQ(reference(c.text, 0, c.text.size()), c.expected) << c.name << " (the reference)";
    }
}

TEST(Star_Lines, AgreesWithReadingLineByLine) {
    // Short lines of the characters that matter, so that every kind of line
    // starts at every place of a block, the scan's text starting anywhere
    // a line starts.
    std::mt19937 random(19);
    const char alphabet[] = {'\n', '\n', ' ', ' ', '\t', '*', '*', '1', ',', '-', 'e', '\r', '\0', '!'};
    for (int round = 0; round < 3000; ++round) {
        std::string text(std::uniform_int_distribution<std::size_t>(0, 400)(random), ' ');
        for (char& c : text) c = alphabet[std::uniform_int_distribution<std::size_t>(0, sizeof alphabet - 1)(random)];
        std::size_t from = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
        while (from > 0 && text[from - 1] != '\n') --from;
        const std::size_t to = std::uniform_int_distribution<std::size_t>(from, text.size())(random);
        expect_both_forms(text, from, to, reference(text, from, to), "round " + std::to_string(round));
        if (HasFailure()) break;
    }
}

TEST(Star_Lines, EveryFormOfTheMarksIsRightForEveryByteInEveryLane) {
    // Every byte value at every lane, the other lanes holding each kind of
    // byte in turn.
    for (const char other : {'x', '\n', ' ', '\t', '*'}) {
        for (int lane = 0; lane < 64; ++lane) {
            for (int value = 0; value < 256; ++value) {
                char block[64];
                for (char& c : block) c = other;
                block[lane] = static_cast<char>(value);
                const Byte_Marks words = byte_marks_words(block);
                std::uint64_t line_feeds = 0, blanks = 0, stars = 0;
                for (int k = 0; k < 64; ++k) {
                    const std::uint64_t bit = std::uint64_t{1} << k;
                    if (block[k] == '\n') line_feeds |= bit;
                    if (block[k] == ' ' || block[k] == '\t') blanks |= bit;
                    if (block[k] == '*') stars |= bit;
                }
                ASSERT_EQ(words.line_feeds, line_feeds) << lane << " " << value;
                ASSERT_EQ(words.blanks, blanks) << lane << " " << value;
                ASSERT_EQ(words.stars, stars) << lane << " " << value;
#if defined(__SSE2__)
                const Byte_Marks vectors = byte_marks_vectors(block);
                ASSERT_EQ(vectors.line_feeds, line_feeds) << lane << " " << value;
                ASSERT_EQ(vectors.blanks, blanks) << lane << " " << value;
                ASSERT_EQ(vectors.stars, stars) << lane << " " << value;
#endif
#if defined(A2M_WIDE_BYTE_MARKS)
                if (wide_byte_marks()) {
                    const Byte_Marks wide = byte_marks_wide(block);
                    ASSERT_EQ(wide.line_feeds, line_feeds) << lane << " " << value;
                    ASSERT_EQ(wide.blanks, blanks) << lane << " " << value;
                    ASSERT_EQ(wide.stars, stars) << lane << " " << value;
                }
#endif
            }
        }
    }
}

}  // namespace
