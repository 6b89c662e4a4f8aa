/*
 * Checks how text becomes numbers in an array that the caller provides, by two routes. read_list
 * takes a line and the number of places to fill, and returns a result with a message on failure.
 * read_plain_line works on a larger buffer, finds the line's end itself and reports how many
 * values it took, or returns null for a line outside the narrower shape it accepts. Tables fix the
 * rules of that syntax, and generated numbers are compared with strtod bit by bit.
 */
#include "record/Record_List_Reading.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace a2m;

namespace {

using record::List_Error;

// No value in the RealValues table equals this, so a place that still holds it was not written.
constexpr double keep = -77.0;  // what a place holds before reading

// count is the number of places offered, not of values in the line. expected covers all the
// places, including those that stay unwritten.
struct Real_Case {
    const char* line;
    int count;
    std::vector<double> expected;  // the places after reading
};

// A null value between commas leaves its place as it was, a slash ends the list and leaves the
// rest, and 2* stands for two null values. Repeats beyond the last place are dropped: "1, 5*2"
// with three places gives 1, 2, 2. An exponent may lack its letter, so 1.5+3 is 1500. Too large a
// number becomes infinity without an error, and text after the last filled place does not matter.
TEST(List_Reading, RealValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const Real_Case cases[] = {
        {"12345, 0.49999997671, -2.25, -3", 4, {12345, 0.49999997671, -2.25, -3}},
        {"1, 2.5 , 3", 3, {1, 2.5, 3}},
        {"1 2.5 3", 3, {1, 2.5, 3}},
        {"\t1,\t2.5\t,3", 3, {1, 2.5, 3}},
        {"1,,0.5", 3, {1, keep, 0.5}},
        {",2,3", 3, {keep, 2, 3}},
        {"1, ,3", 3, {1, keep, 3}},
        {"1, 2 / 9", 4, {1, 2, keep, keep}},
        {"/", 2, {keep, keep}},
        {"1,2/", 3, {1, 2, keep}},
        {"3*1.5", 3, {1.5, 1.5, 1.5}},
        {"2*1.5, 4", 3, {1.5, 1.5, 4}},
        {"2*, 4", 3, {keep, keep, 4}},
        {"1, 5*2", 3, {1, 2, 2}},
        {"1.5E3 1.5e-3 2.5D+2 2.5d2 1Q1 1q-1", 6, {1500, 0.0015, 250, 250, 10, 0.1}},
        {"1.5+3 1.5-3 -2+1", 3, {1500, 0.0015, -20}},
        {"+.5 5. -.25", 3, {0.5, 5, -0.25}},
        {"inf -Infinity +INF", 3, {inf, -inf, inf}},
        {"1e400 -1e400 1e-400", 3, {inf, -inf, 0}},
        {"0.1 1, trailing garbage", 2, {0.1, 1}},
        {"9007199254740993", 1, {9007199254740992.0}},
    };
    for (const auto& c : cases) {
        std::vector<double> places(static_cast<std::size_t>(c.count), keep);
        auto result = record::read_list(c.line, places.data(), c.count);
        EXPECT_TRUE(result.ok()) << c.line << ": " << result.message();
        EXPECT_EQ(places, c.expected) << c.line;
    }
}

// Apart from the table because NaN differs from itself and -0 equals 0, so comparing the places by
// value would fail for the first and prove nothing for the second.
TEST(List_Reading, NaNAndNegativeZero) {
    double places[3] = {};
    ASSERT_TRUE(record::read_list("NaN nan -0", places, 3).ok());
    EXPECT_TRUE(std::isnan(places[0]));
    EXPECT_TRUE(std::isnan(places[1]));
    EXPECT_TRUE(std::signbit(places[2]));
}

TEST(List_Reading, NearestDoubleOfLongDecimalText) {
    double place = 0;
    // Halfway between two doubles, decided by the digit far out.
    ASSERT_TRUE(record::read_list("9007199254740993.0000000000000000000001", &place, 1).ok());
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and alone would round to the even
    // one, ...992. The final 1 lifts it above the middle, so a reader that drops late digits gives
    // the wrong neighbour.
    EXPECT_EQ(place, 9007199254740994.0);
    // Just below the smallest normal double, where the result is subnormal and has fewer bits to
    // round to.
    ASSERT_TRUE(record::read_list("2.2250738585072011e-308", &place, 1).ok());
    EXPECT_EQ(place, std::strtod("2.2250738585072011e-308", nullptr));
}

TEST(List_Reading, NearestDoubleOnRandomDecimalTexts) {
    // Short and long mantissas, small and large exponents, against the C
    // library's correctly rounded conversion.
    std::mt19937_64 generator(11);
    for (int i = 0; i < 200000; ++i) {
        // Up to 20 digits, which can be more than a 64-bit integer holds.
        int digits = 1 + static_cast<int>(generator() % 20);
        std::string text = generator() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + generator() % 10);
        std::size_t point = generator() % (text.size() + 1);
        // A position before the first digit is skipped, so the number then has no point. For
        // "-12", position 2 gives "-1.2" and position 3 gives "-12.".
        if (point > (text[0] == '-' ? 1u : 0u)) text.insert(point, ".");
        if (generator() % 3 == 0) text += "e" + std::to_string(static_cast<int>(generator() % 80) - 40);
        double place = 0;
        // The text after the comma must not matter, since there is a single place to fill.
        ASSERT_TRUE(record::read_list(text + ", 1", &place, 1).ok()) << text;
        double expected = std::strtod(text.c_str(), nullptr);
        // Compares the bits, because == would accept 0 where -0 is expected, as for "-0.0".
        ASSERT_EQ(std::memcmp(&place, &expected, sizeof place), 0) << text << " read as " << place;
    }
}

TEST(List_Reading, DigitRunsOfEveryLengthWhereverTheLineEnds) {
    // Digit runs are read several bytes at a time where the line holds them:
    // every run length before and after the point, at every alignment,
    // ending the line or followed by a separator, against the C library.
    std::mt19937_64 generator(1618);
    // The empty tail puts the number's last character at the very end of the line, with no bytes
    // left for a wide read; the longer ones leave some.
    const char* const tails[] = {"", " ", ",", ", 7", "   , 1.5", "/"};
    for (int whole = 0; whole <= 20; ++whole) {
        for (int fraction = -1; fraction <= 20; ++fraction) {  // -1: no point
            // Neither "" nor "." has a digit, so there is no number to expect.
            if (whole == 0 && fraction <= 0) continue;
            // Zero to seven leading blanks move the number through the eight positions within an
            // 8-byte word.
            for (int pad = 0; pad < 8; ++pad) {
                std::string number = generator() % 2 ? "-" : "";
                for (int d = 0; d < whole; ++d) number += static_cast<char>('0' + generator() % 10);
                if (fraction >= 0) number += '.';
                for (int d = 0; d < fraction; ++d) number += static_cast<char>('0' + generator() % 10);
                if (generator() % 4 == 0) number += "E-" + std::to_string(generator() % 30);
                const double expected = std::strtod(number.c_str(), nullptr);
                for (const char* tail : tails) {
                    const std::string line = std::string(static_cast<std::size_t>(pad), ' ') + number + tail;
                    double place = keep;
                    ASSERT_TRUE(record::read_list(line, &place, 1).ok()) << line;
                    ASSERT_EQ(std::memcmp(&place, &expected, sizeof place), 0) << line << " read as " << place;
                }
                // A byte just past '9' or above 127 right after the digits
                // is no separator.
                for (const char* bad : {":", "\xb9", "a"}) {
                    double place = keep;
                    // The colon is the character after '9', and 0xb9 is '9' with its top bit set,
                    // which a digit test on the low bits alone would let through. The eight blanks
                    // leave room for a wide read that covers the bad byte.
                    const std::string line = std::string(static_cast<std::size_t>(pad), ' ') + number + bad + "        ";
                    EXPECT_EQ(record::read_list(line, &place, 1).message(), "Bad real number in item 1 of list input")
                        << line;
                }
            }
        }
    }
    // Integers of every length up to the largest, and one digit more.
    std::string digits;
    for (int length = 1; length <= 11; ++length) {
        // The number grows as 2, 23, 234 and so on. Nine digits, 234567891, still fit in 32 bits;
        // ten, 2345678912, do not, so the last two lengths must report overflow.
        digits += static_cast<char>('1' + length % 9);
        for (const char* tail : tails) {
            std::int32_t place = -77;
            const std::string line = digits + tail;
            // Converted in 64 bits, so that a value beyond the 32-bit range can be recognised
            // below.
            const long long expected = std::strtoll(digits.c_str(), nullptr, 10);
            auto result = record::read_list(line, &place, 1);
            if (expected > std::numeric_limits<std::int32_t>::max()) {
                EXPECT_EQ(result.message(), "Integer overflow while reading item 1") << line;
            } else {
                ASSERT_TRUE(result.ok()) << line;
                EXPECT_EQ(place, expected) << line;
            }
        }
    }
}

struct Integer_Case {
    const char* line;
    int count;
    std::vector<std::int32_t> expected;
};

// The same list rules with 32-bit places, and with both ends of the range. In the last case eleven
// values meet nine places: reading stops when the places are full, and the two left over are no
// error.
TEST(List_Reading, IntegerValues) {
    const Integer_Case cases[] = {
        {"1, 1, 2, 5, 4", 5, {1, 1, 2, 5, 4}},
        {"1 2\t3", 3, {1, 2, 3}},
        {"+7, -8", 2, {7, -8}},
        {"2147483647, -2147483648", 2, {2147483647, -2147483647 - 1}},
        {"1,,3", 3, {1, -77, 3}},
        {"4*9", 4, {9, 9, 9, 9}},
        {"1 / 2", 2, {1, -77}},
        {"1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11", 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> places(static_cast<std::size_t>(c.count), -77);
        auto result = record::read_list(c.line, places.data(), c.count);
        EXPECT_TRUE(result.ok()) << c.line << ": " << result.message();
        EXPECT_EQ(places, c.expected) << c.line;
    }
}

// integers chooses the type of the places, and with it the read_list overload and the wording of
// the message.
struct Error_Case {
    const char* line;
    int count;
    bool integers;
    const char* message;
};

// Running out of values gives "End of file", without an item number. A comma at the end adds no
// null value: "1, 1, 2, 3," still lacks its fifth. Repeats count as filled places, so "2*1, 5"
// fills three of four. An integer place takes no point and no exponent, even where the value is
// whole, as in 1.0 or 3e1.
TEST(List_Reading, ErrorsNameTheItem) {
    const Error_Case cases[] = {
        {"1, 1, 2, 3", 5, true, "End of file"},
        {"1, 1, 2, 3,", 5, true, "End of file"},
        {"1, 1, 2, 3,   ", 5, true, "End of file"},
        {"1, 0., 0.,", 4, false, "End of file"},
        {"", 1, false, "End of file"},
        {"1, 1.0, 2, 3, 4", 5, true, "Bad integer for item 2 in list input"},
        {"1, 2, 3e1", 3, true, "Bad integer for item 3 in list input"},
        {"-", 1, true, "Bad integer for item 1 in list input"},
        {"+-5", 1, true, "Bad integer for item 1 in list input"},
        {"abc", 1, true, "Bad integer for item 1 in list input"},
        {"1, 2147483648", 2, true, "Integer overflow while reading item 2"},
        {"-2147483649", 1, true, "Integer overflow while reading item 1"},
        {"1, x, 2", 3, false, "Bad real number in item 2 of list input"},
        {"1.5e", 1, false, "Bad real number in item 1 of list input"},
        {"1.5e+", 1, false, "Bad real number in item 1 of list input"},
        {".", 1, false, "Bad real number in item 1 of list input"},
        {"+", 1, false, "Bad real number in item 1 of list input"},
        {"1..5", 1, false, "Bad real number in item 1 of list input"},
        {"0x10", 1, false, "Bad real number in item 1 of list input"},
        {"nan(1)", 1, false, "Bad real number in item 1 of list input"},
        {"1.0;", 1, false, "Bad real number in item 1 of list input"},
        {"'1.0'", 1, false, "Bad real number in item 1 of list input"},
        {"1, 2, 0*5", 3, false, "Zero repeat count in item 3 of list input"},
        {"1, 2*x", 3, false, "Bad real number in item 2 of list input"},
        {"2*1, 5", 4, true, "End of file"},
    };
    for (const auto& c : cases) {
        record::List_Read_Result result;
        if (c.integers) {
            std::vector<std::int32_t> places(static_cast<std::size_t>(c.count));
            result = record::read_list(c.line, places.data(), c.count);
        } else {
            std::vector<double> places(static_cast<std::size_t>(c.count));
            result = record::read_list(c.line, places.data(), c.count);
        }
        EXPECT_FALSE(result.ok()) << c.line;
        EXPECT_EQ(result.message(), c.message) << c.line;
    }
}

TEST(List_Reading, ReadsNothingPastTheLine) {
    // A line that is a view into a larger block ends where the view ends.
    const char block[] = "1, 2, 3\n4, 5";
    double places[4] = {};
    // Seven characters end just before the line feed. A reader that went on would find the 4 and
    // fill the last place, and the error would not appear.
    auto result = record::read_list(std::string_view(block, 7), places, 4);
    EXPECT_EQ(result.message(), "End of file");
}

}  // namespace

namespace {

// Lines as the file holds them, each followed by more of the file: the
// line's end and everything after it must stay unread.
struct Raw_Line_Case {
    // Names the case in a failure, since the text itself contains line ends.
    const char* what;
    std::string text;  // the line and its line end, then the next line
    int taken;         // the values read; -1: not of the common shape
    // As many values as taken; empty where the line is refused.
    std::vector<double> expected;
};

// Null means that the line lacks the plain shape, not that it is wrong: values separated by
// blanks, null values and plus signs are refused here, though read_list reads them. Values must be
// separated by a comma, with blanks or tabs around it if wanted. A line with more values than
// places is refused too, whereas read_list would stop at the last place.
TEST(List_Reading, LinesOfPlainValuesReadAsTheFileHoldsThem) {
    const Raw_Line_Case cases[] = {
        {"commas and blanks", "  12, -0.5 ,1.25e-3\n99, 9, 9\n", 3, {12, -0.5, 1.25e-3}},
        {"CR LF", "1,2.5,3\r\n4\n", 3, {1, 2.5, 3}},
        {"CR alone ends the line", "1,2\r,3\n", 2, {1, 2}},
        {"blanks and tabs before the end", "1, 2\t \n", 2, {1, 2}},
        {"exponent letters e and E", "1e2, 2E-2, .5, 7.\n", 4, {100, 0.02, 0.5, 7}},
        {"the last line of the file without line end", "5, 6", 2, {5, 6}},
        {"digits past 2^53 go the long way", "1, 12345678901234567890\n", 2, {1, 12345678901234567890.0}},
        {"blanks between values instead of a comma", "1 2 3\n", -1, {}},
        {"a null value", "1,,3\n", -1, {}},
        {"a trailing comma", "1, 2,\n", -1, {}},
        {"a trailing comma and a blank", "1, 2, \n", -1, {}},
        {"a comma at the end of the file", "1,", -1, {}},
        {"a null value between blanks", "1, ,3\n", -1, {}},
        {"a TAB or two blanks after a comma", "1,\t2,  3\n", 3, {1, 2, 3}},
        {"a slash", "1, 2 /\n", -1, {}},
        {"a repeat", "2*1.5\n", -1, {}},
        {"a plus sign", "+1, 2\n", -1, {}},
        {"a D exponent", "1, 2D0\n", -1, {}},
        {"an exponent without digits", "1, 2e\n", -1, {}},
        {"a word", "1, x\n", -1, {}},
        {"a blank line", "   \n1\n", -1, {}},
        {"a comment", "** 1, 2\n", -1, {}},
        {"more values than places", "1, 2, 3, 4, 5\n", -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double places[4] = {keep, keep, keep, keep};
        // No count of values is negative, so a count that was never set shows up.
        int count = -7;
        const char* begin = c.text.data();
        const char* end = begin + c.text.size();
        const char* line_end = record::read_plain_line(begin, end, places, 4, count);
        if (c.taken < 0) {
            // A refused line ends the check here: count and places are not looked at, so a caller
            // cannot count on what they hold.
            EXPECT_EQ(line_end, nullptr);
            continue;
        }
        ASSERT_NE(line_end, nullptr);
        const std::size_t at = c.text.find_first_of("\r\n");
        // The returned pointer stands on the first CR or LF, not after it, and on the end of the
        // buffer when the last line has neither. For CR LF that is the CR, so the caller still has
        // both characters to step over.
        EXPECT_EQ(line_end, at == std::string::npos ? end : begin + at);
        EXPECT_EQ(count, c.taken);
        for (int k = 0; k < c.taken; ++k) EXPECT_EQ(places[k], c.expected[static_cast<std::size_t>(k)]) << k;
    }

    // Integers: the same shape, ten digits at most, within 32 bits.
    struct Integer_Case {
        std::string text;
        int taken;
        std::vector<std::int32_t> expected;
    };
    // The limit of ten counts digits, leading zeros included: 00000000001 has eleven and is
    // refused although its value is 1, while 007 reads as 7. 2147483648 has ten digits but lies
    // one beyond the largest 32-bit integer.
    const Integer_Case integers[] = {
        {"7, 1, 2, 202, 201\n8\n", 5, {7, 1, 2, 202, 201}},
        {"-2147483648, 2147483647, 007\r\n", 3, {INT32_MIN, INT32_MAX, 7}},
        {"2147483648\n", -1, {}},
        {"00000000001\n", -1, {}},
        {"1, 2.0\n", -1, {}},
        {"1, -\n", -1, {}},
    };
    for (const auto& c : integers) {
        SCOPED_TRACE(c.text);
        std::int32_t places[9] = {};
        int count = -7;
        const char* line_end = record::read_plain_line(c.text.data(), c.text.data() + c.text.size(), places, 9, count);
        if (c.taken < 0) {
            EXPECT_EQ(line_end, nullptr);
            continue;
        }
        ASSERT_NE(line_end, nullptr);
        // Each accepted text in this table contains a line end, so the search finds one.
        EXPECT_EQ(line_end, c.text.data() + c.text.find_first_of("\r\n"));
        EXPECT_EQ(count, c.taken);
        for (int k = 0; k < c.taken; ++k) EXPECT_EQ(places[k], c.expected[static_cast<std::size_t>(k)]) << k;
    }
}

}  // namespace
