/*
 * Checks the byte scans against answers known beforehand: a pass that finds a line's end and
 * counts a chosen byte on the way, and primitives that compare the eight bytes of a word at once.
 * The line-end tests take their implementations from one list of function pointers, so each case
 * is put to each of them. Hand-written rows cover block edges and the limit, a plain byte loop
 * gives the answers for the primitives, and a sweep moves the line end through 48 places.
 */
#include "base/Byte_Scan.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace a2m;

namespace {

using Finder = const char* (*)(const char*, const char*, const char*, char, std::int32_t&);

// Carries a label beside the function, because the same case runs through several finders and a
// failure must tell which one gave the wrong answer.
struct Named_Finder {
    const char* name;
    Finder find;
};

const char* words(const char* p, const char* end, const char* limit, char other, std::int32_t& others) {
    return bytes::find_line_end_counting_words(p, end, limit, other, others);
}

// The vector version is named only where the compiler defines __SSE2__; elsewhere the list has two
// entries and the tests still run.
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
        std::ptrdiff_t limit;     // after the start
        std::ptrdiff_t line_end;  // -1: the line goes on past the limit
        std::int32_t commas;
    };
    // One more than an eight-bit lane can hold: a count kept in byte lanes and not summed in time
    // would wrap from 255 to 0.
    const std::string commas_256(256, ',');
    // The limit is inclusive: in "1,2,3\n" the LF at offset 5 is found with limit 5, while limit 4
    // gives null. A range without a line end counts as ending at its own end, under the same rule:
    // 256 bytes with limit 256 give 256, and 257 bytes give null.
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
            // A value no count can have, so a finder that leaves it unwritten fails, as does one
            // that adds to it: two commas would give -5.
            std::int32_t commas = -7;
            const char* found = finder.find(p, p + block.size(), p + c.limit, ',', commas);
            // Past the limit only the null result is checked; the row's comma count is not
            // compared.
            if (c.line_end < 0) {
                EXPECT_EQ(found, nullptr);
                continue;
            }
            // Ends the test here on null, before the subtraction below uses the pointer.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found - p, c.line_end);
            EXPECT_EQ(commas, c.commas);
        }
    }
}

// Every byte value in every lane, among lanes of other values that lie next
// to the byte looked for (one bit off, the top bit flipped): what each
// word-wise primitive gives, against byte-wise answers.
TEST(Byte_Scan, EveryByteInEveryLane) {
    for (int target = 0; target < 256; ++target) {
        const char wanted = static_cast<char>(target);
        const unsigned char others[] = {0x00,
                                        0xFF,
                                        0x7F,
                                        0x80,
                                        static_cast<unsigned char>(target ^ 1),
                                        static_cast<unsigned char>(target ^ 0x80),
                                        static_cast<unsigned char>(target ^ 0x01 ^ 0x80)};
        for (unsigned char other : others) {
            // The filler stands for lanes that must not match, so one equal to the target is
            // dropped, such as 0xFF when 0xFF is looked for.
            if (other == target) continue;
            for (int lane = 0; lane < 8; ++lane) {
                for (int value = 0; value < 256; ++value) {
                    // The array does not get in the way of the calls below: a name before :: is
                    // looked up without regard to variables, so bytes:: still means the namespace.
                    char bytes[8];
                    std::memset(bytes, static_cast<char>(other), 8);
                    bytes[lane] = static_cast<char>(value);
                    // A second mark further up, where there is room.
                    if (lane + 3 < 8) bytes[lane + 3] = wanted;
                    // Lane k holds bits 8k to 8k+7 and is marked by its top bit, so matches in
                    // lanes 2 and 5 give 0x80 << 16 | 0x80 << 40. The first byte in memory must
                    // therefore be the lowest lane of the loaded word.
                    std::uint64_t expected = 0;
                    int marked = 0, first = -1;
                    for (int k = 0; k < 8; ++k) {
                        if (bytes[k] != wanted) continue;
                        expected |= std::uint64_t{0x80} << (8 * k);
                        ++marked;
                        if (first < 0) first = k;
                    }
                    // Compares the whole mask, not just its lowest mark. In a zero-byte test by
                    // subtraction, a match can borrow from the lane above and falsely mark a byte
                    // that is one bit off.
                    const std::uint64_t mask = bytes::lanes_equal(bytes::load_word(bytes), wanted);
                    ASSERT_EQ(mask, expected) << "byte " << target << " looked for, " << value << " in lane " << lane
                                              << " among " << int{other};
                    ASSERT_EQ(bytes::lanes_marked(mask), marked);
                    ASSERT_EQ(bytes::count_byte(bytes, bytes + 8, wanted), marked);
                    // Without a match find_byte gives the end of the range, here offset 8.
                    ASSERT_EQ(bytes::find_byte(bytes, bytes + 8, wanted) - bytes, first < 0 ? 8 : first);
                    // An empty mask has no first lane, so first_lane is asked only when something
                    // is marked.
                    if (mask != 0) {
                        ASSERT_EQ(bytes::first_lane(mask), first);
                    }
                }
            }
        }
    }
}

// The line end at every place of a range, after a comma at every place
// before it, with CR and with LF, for each finder.
TEST(Byte_Scan, LineEndAtEveryPlace) {
    for (const auto& finder : finders()) {
        for (const char line_end : {'\n', '\r'}) {
            for (std::size_t at = 0; at < 48; ++at) {
                // The last round, with the comma's place equal to the line end's, sets no comma
                // and so tries a count of 0. For a line end at 2, places 0 and 1 give 1 and place
                // 2 gives 0.
                for (std::size_t comma = 0; comma <= at; ++comma) {
                    std::vector<char> block(48, 'x');
                    block[at] = line_end;
                    if (comma < at) block[comma] = ',';
                    const char* p = block.data();
                    std::int32_t commas = -1;
                    // The limit is the last byte of the block, so a line end at 47 lies right on
                    // it and must still be found.
                    const char* found = finder.find(p, p + block.size(), p + 47, ',', commas);
                    ASSERT_NE(found, nullptr) << finder.name << ", line end at " << at;
                    ASSERT_EQ(found - p, static_cast<std::ptrdiff_t>(at)) << finder.name;
                    ASSERT_EQ(commas, comma < at ? 1 : 0) << finder.name << ", line end at " << at;
                }
            }
        }
    }
}

}  // namespace
