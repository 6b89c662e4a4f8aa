// The split of whole lines among workers: every start is a line start (after
// LF, after a CR that no LF follows), the shares are even, the starts never
// go back, and lines that belong together stay in one stretch.
#include "deck/Line_Split.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace a2m;

namespace {

struct Split_Case {
    const char* name;
    std::string text;
    unsigned parts;
    bool keep_comma_lines;           // a line after one that ends in "," does not start a stretch
    std::vector<std::ptrdiff_t> at;  // the starts as offsets into text
};

TEST(Line_Split, StartsAtLineStartsInEvenShares) {
    // Shares of n bytes in k parts begin at n / k * i + min(i, n % k).
    const Split_Case cases[] = {
        {"shares on line starts", "ab\ncd\nef\n", 3, false, {0, 3, 6, 9}},
        {"share inside a line moves to the next", "abcd\ne\n", 2, false, {0, 5, 7}},
        {"CR LF is one line end", "a\rb\r\nc\n", 3, false, {0, 5, 5, 7}},
        {"a lone CR ends a line", "ab\rcdef", 3, false, {0, 3, 7, 7}},
        {"more parts than lines", "a\nb\n", 4, false, {0, 2, 2, 4, 4}},
        {"no part is one part", "a\nb\n", 0, false, {0, 4}},
        {"empty text", "", 3, false, {0, 0, 0, 0}},
        {"a continued line stays with its start", "1,\n2\n3,\n4\n", 3, true, {0, 5, 10, 10}},
        {"the same without the rule", "1,\n2\n3,\n4\n", 3, false, {0, 5, 8, 10}},
    };
    for (const auto& c : cases) {
        const char* begin = c.text.data();
        const char* end = begin + c.text.size();
        auto may_start = [&](const char* p) { return !c.keep_comma_lines || p - begin < 2 || p[-2] != ','; };
        const std::vector<const char*> starts = line_split(begin, end, c.parts, may_start);
        std::vector<std::ptrdiff_t> at;
        for (const char* s : starts) at.push_back(s - begin);
        EXPECT_EQ(at, c.at) << c.name;
    }
}

}  // namespace
