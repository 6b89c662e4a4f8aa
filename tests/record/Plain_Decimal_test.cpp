#include "record/Plain_Decimal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace a2m;

namespace {

TEST(Plain_Decimal, PartsOfEachShape) {
    const struct {
        std::string text;
        int length;  // of the decimal at the text's start; -1: none there
        bool negative;
        std::uint64_t digits;
        int digit_count;
        int power;
    } cases[] = {
        {"-16.5", 5, true, 165, 3, -1},
        {"7", 1, false, 7, 1, 0},
        {"7.,", 2, false, 7, 1, 0},
        {".5 ", 2, false, 5, 1, -1},
        {"-.25", 4, true, 25, 2, -2},
        {"000123.4500", 11, false, 1234500, 10, -4},
        {"-0e+00", 6, true, 0, 1, 0},
        {"2.4032592773e-11", 16, false, 24032592773, 11, -21},
        {"1E5\r\n", 3, false, 1, 1, 5},
        {"1e+0999", 7, false, 1, 1, 999},
        {"12345678.123456789", 18, false, 12345678123456789, 17, -9},
        {"1234567890123456789", 19, false, 1234567890123456789, 19, 0},
        {"0.000000000000000001", 20, false, 1, 19, -18},
        // Followed by more of a line, as in a deck: the point at every
        // place among the first eight bytes, or none.
        {"-16.5, 2, 3\n", 5, true, 165, 3, -1},
        {".5        ", 2, false, 5, 1, -1},
        {"-0.25,1,2\n", 5, true, 25, 3, -2},
        {"7.,       ", 2, false, 7, 1, 0},
        {"1234567.8 x", 9, false, 12345678, 8, -1},
        {"1234567.89012, 1", 13, false, 123456789012, 12, -5},
        {"12345678.5 ", 10, false, 123456785, 9, -1},
        {"0000000.00000000001, 2", 19, false, 1, 18, -11},
        {"-2.40325927e-11, 0", 15, true, 240325927, 9, -19},
        {"42, 1, 2, 3\n", 2, false, 42, 2, 0},
        {"1.2.3     ", 3, false, 12, 2, -1},
        {"5x        ", 1, false, 5, 1, 0},
        {".e5       ", -1, false, 0, 0, 0},
        {"-.        ", -1, false, 0, 0, 0},
        {"-x        ", -1, false, 0, 0, 0},
        // What follows the decimal is not its business.
        {"5x", 1, false, 5, 1, 0},
        {"1.2.3", 3, false, 12, 2, -1},
        // No decimal: no digit, too many digits, an exponent without digits
        // or with five.
        {"", -1, false, 0, 0, 0},
        {"-", -1, false, 0, 0, 0},
        {".", -1, false, 0, 0, 0},
        {"-.e5", -1, false, 0, 0, 0},
        {"+1", -1, false, 0, 0, 0},
        {"e5", -1, false, 0, 0, 0},
        {"12345678901234567890", -1, false, 0, 0, 0},
        {"0.0000000000000000001", -1, false, 0, 0, 0},
        {"1e", -1, false, 0, 0, 0},
        {"1e+", -1, false, 0, 0, 0},
        {"1E-,", -1, false, 0, 0, 0},
        {"1e00001", -1, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        record::Plain_Decimal decimal;
        const char* end = record::scan_plain_decimal(c.text.data(), c.text.data() + c.text.size(), decimal);
        if (c.length < 0) {
            EXPECT_EQ(end, nullptr);
            continue;
        }
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end - c.text.data(), c.length);
        EXPECT_EQ(decimal.negative, c.negative);
        EXPECT_EQ(decimal.digits, c.digits);
        EXPECT_EQ(decimal.digit_count, c.digit_count);
        EXPECT_EQ(decimal.power, c.power);
    }
}

TEST(Plain_Decimal, NearestDoubles) {
    // The exact conversion where digits and power are exact doubles, the
    // full one beyond; both against the C library's reading.
    const char* texts[] = {"-16.5",       "0.1",   "2.4032592773e-11", "9007199254740993",       "9007199254740992e-22",
                           "1e23",        "1e-23", "4.9e-324",         "1.7976931348623157e308", "-0e+00",
                           "123456789e22"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const std::string s = text;
        record::Plain_Decimal decimal;
        const char* end = record::scan_plain_decimal(s.data(), s.data() + s.size(), decimal);
        ASSERT_EQ(end, s.data() + s.size());
        double value = 0;
        ASSERT_TRUE(record::double_of(decimal, s.data(), end, value));
        const double expected = std::strtod(text, nullptr);
        EXPECT_EQ(value, expected);
        EXPECT_EQ(std::signbit(value), std::signbit(expected));
    }
    // Beyond the largest double: no value.
    const std::string huge = "1e999";
    record::Plain_Decimal decimal;
    const char* end = record::scan_plain_decimal(huge.data(), huge.data() + huge.size(), decimal);
    double value = 0;
    EXPECT_FALSE(record::double_of(decimal, huge.data(), end, value));
}

}  // namespace
