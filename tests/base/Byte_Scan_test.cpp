#include "base/Byte_Scan.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace a2m;

namespace {

using Finder = const char* (*)(const char*, const char*, const char*, char, std::int32_t&);

struct Named_Finder {
    const char* name;
    Finder find;
};

const char* words(const char* p, const char* end, const char* limit, char other, std::int32_t& others) {
    return bytes::find_line_end_counting_words(p, end, limit, other, others);
}

std::vector<Named_Finder> finders() {
    std::vector<Named_Finder> all = {{"words", words}, {"chosen", bytes::find_line_end_counting}};
#if defined(__SSE2__)
    all.push_back({"vectors", bytes::find_line_end_counting_vectors});
#endif
    return all;
}

TEST(Byte_Scan, LineEndAndCommasInOnePass) {
    struct Case {
        const char* what;
        std::string bytes;
        std::ptrdiff_t limit;  // after the start
        std::ptrdiff_t line_end;  // -1: the line goes on past the limit
        std::int32_t commas;
    };
    const std::string commas_256(256, ',');
    const Case cases[] = {
        {"LF; commas after it do not count", "1, 2, 3\n9,9,9", 256, 7, 2},
        {"CR LF", "1, 2\r\n", 256, 4, 1},
        {"CR alone", "a,b\rc,d\n", 256, 3, 1},
        {"an empty line", "\n,,,", 256, 0, 0},
        {"no line end: the range's end, short", "1,2,3", 256, 5, 2},
        {"no line end: the range's end, past a block", std::string(21, ','), 256, 21, 21},
        {"line end in the first word's last lane", std::string(7, ',') + "\n,,", 256, 7, 7},
        {"line end in the second word's first lane", std::string(8, ',') + "\n,,", 256, 8, 8},
        {"line end in the first block's last lane", std::string(15, ',') + "\n,,", 256, 15, 15},
        {"line end in the second block's first lane", std::string(16, ',') + "\n,,", 256, 16, 16},
        {"line end one past a block", std::string(17, ',') + "\r\n", 256, 17, 17},
        {"line end in the last bytes, after the blocks and words", std::string(30, ',') + "x\n", 256, 31, 30},
        {"CR of a CR LF pair on a block's last lane", "1,2,3,4,5,6,7,8\r\n", 256, 15, 7},
        {"more commas than a byte counts", commas_256 + "\n", 256, 256, 256},
        {"line end on the limit", "1,2,3\n", 5, 5, 2},
        {"line end one past the limit", "1,2,3\n", 4, -1, 0},
        {"line end far past the limit", std::string(300, ',') + "\n", 256, -1, 0},
        {"no line end, the range ending on the limit", std::string(256, 'x'), 256, 256, 0},
        {"no line end, the range going past the limit", std::string(257, 'x'), 256, -1, 0},
        {"neighbours of the bytes looked for are not them",
         std::string("\x8a\x8d\xac\x2b\x2d,\x00\x0b\x0c\x09,\x0e\x2c\xff\n", 15), 256, 14, 3},
    };
    for (const auto& finder : finders()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(finder.name) + ": " + c.what);
            // A block of exactly the range's size, so that a load past its
            // end shows under the address sanitizer.
            std::vector<char> block(c.bytes.begin(), c.bytes.end());
            const char* p = block.data();
            std::int32_t commas = -7;
            const char* found = finder.find(p, p + block.size(), p + c.limit, ',', commas);
            if (c.line_end < 0) {
                EXPECT_EQ(found, nullptr);
                continue;
            }
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found - p, c.line_end);
            EXPECT_EQ(commas, c.commas);
        }
    }
}

}  // namespace
