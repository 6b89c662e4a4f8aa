/*
 * Checks the reading of a single-precision number at the start of a text, down to its rounding,
 * its wrap-around and the state reported for incomplete input. The table rows go through `check`,
 * which compares the conversion's value, sign, error flag and used length, then holds
 * Tool_chrpak_s_is_r to the same row. The last test covers the digit helpers by themselves.
 */
#include "text/Tool_chrpak_s_to_r4.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Fixed_Length.hpp"

namespace {

using test_support::padded;

struct Real_Case {
    std::string text;
    float value;
    std::int32_t error_flag;
    // Includes skipped separators and the blank or separator that ends the number when more text
    // follows: "12 34" gives 3, but "7" padded to 12 gives 1.
    std::int32_t used_length;
    // True when the conversion succeeds and leaves nothing but blanks unused: "1e5 " is real,
    // "1.5,2" is not.
    bool is_real;
};

// Values are compared to within 4 units in the last place, except where an
// exact result is the point of the case (`exact`), and by sign for zeros.
void check(const Real_Case& c, bool exact = false) {
    float value = 99.0f;
    std::int32_t error_flag = 99;
    std::int32_t used_length = 99;
    Tool_chrpak_s_to_r4(c.text, value, error_flag, used_length);
    // The tolerant comparison would take the largest finite float for infinity, as the two are
    // neighbours, so these values are compared exactly.
    if (exact || c.value == 0.0f || std::isinf(c.value)) {
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    } else {
        EXPECT_FLOAT_EQ(value, c.value) << '"' << c.text << '"';
    }
    // -0.0f equals 0.0f in the comparisons above; only the sign bit tells "-," from a plain zero.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << '"' << c.text << '"';
    EXPECT_EQ(error_flag, c.error_flag) << '"' << c.text << '"';
    EXPECT_EQ(used_length, c.used_length) << '"' << c.text << '"';

    float whole_value = 99.0f;
    // Starts as the opposite of the expected answer, so a routine that never sets it fails.
    bool is_real = !c.is_real;
    Tool_chrpak_s_is_r(c.text, whole_value, is_real);
    EXPECT_EQ(is_real, c.is_real) << '"' << c.text << '"';
    if (c.is_real) {
        // Compared with the value just converted rather than the row's, so both routines must
        // agree exactly, without tolerance.
        EXPECT_EQ(whole_value, value) << '"' << c.text << '"';
    } else {
        EXPECT_EQ(whole_value, 0.0f) << '"' << c.text << '"';
    }
}

// The exponent may have decimals: "1e2.5" is 10 to the power 2.5, about 316.23. A missing mantissa
// counts as 0, so "e5" gives 0 without an error.
TEST(Tool_chrpak_s_to_r4, Conversions) {
    const Real_Case cases[] = {
        {"", 0.0f, 1, 0, false},
        {padded("", 12), 0.0f, 1, 0, false},
        {"7", 7.0f, 0, 1, true},
        {padded("7", 12), 7.0f, 0, 1, true},
        {"  -12.5", -12.5f, 0, 7, true},
        {"+.5", 0.5f, 0, 3, true},
        {".", 0.0f, 0, 1, true},
        {"1.", 1.0f, 0, 2, true},
        {"- 3", -3.0f, 0, 3, true},
        {"1.5e3", 1500.0f, 0, 5, true},
        {"1.5E-3", 0.0015f, 0, 6, true},
        {"2.5d+2", 250.0f, 0, 6, true},
        {"2.5D2", 250.0f, 0, 5, true},
        {"1e2.5", 316.227766f, 0, 5, true},
        {"1e.5", 3.16227766f, 0, 4, true},
        {"1e-.5", 0.316227766f, 0, 5, true},
        {"e5", 0.0f, 0, 2, true},
        {"1.2.3", 1.2f, 0, 3, false},
        {"1.5 e3", 1.5f, 0, 4, false},
        {"1e5e", 100000.0f, 0, 3, false},
        {"1e5 ", 100000.0f, 0, 3, true},
        {"1e38", 1e38f, 0, 4, true},
        {"-2.5e-37", -2.5e-37f, 0, 8, true},
        {"1-2", 1.0f, 0, 1, false},
        {"1x", 1.0f, 0, 1, false},
        {"12 34", 12.0f, 0, 3, false},
        {"3.0\t", 3.0f, 0, 4, true},
    };
    for (const auto& c : cases) check(c);
}

// The flag tells how far the reading came: 1 before any sign or digit, 2 after the sign, 6 after
// the exponent letter, 7 after the exponent's sign. The value stays 0 even when the mantissa was
// complete, as in "1e".
TEST(Tool_chrpak_s_to_r4, IncompleteNumbersReportTheirState) {
    const Real_Case cases[] = {
        {"x", 0.0f, 1, 0, false},     {", ;", 0.0f, 1, 3, false},  {"-", 0.0f, 2, 1, false},
        {"+-1", 0.0f, 2, 1, false},   {"-x", 0.0f, 2, 1, false},   {"1e", 0.0f, 6, 2, false},
        {"1ee", 0.0f, 6, 2, false},   {"1e 5", 0.0f, 6, 2, false}, {"1e-", 0.0f, 7, 3, false},
        {"1e- 5", 0.0f, 7, 3, false}, {"1e+x", 0.0f, 7, 3, false},
    };
    for (const auto& c : cases) check(c);
}

// "1e," gives 1 with flag 0, whereas "1e" alone fails with 6.
TEST(Tool_chrpak_s_to_r4, Separators) {
    // Separators before the number are skipped; one after it belongs to the
    // number and ends it without the completeness check.
    const Real_Case cases[] = {
        {"1e,", 1.0f, 0, 3, true},    {"-,", -0.0f, 0, 2, true},   {",,5", 5.0f, 0, 3, true},
        {";-2", -2.0f, 0, 3, true},   {"12 ,", 12.0f, 0, 4, true}, {"1.5;", 1.5f, 0, 4, true},
        {"1.5,2", 1.5f, 0, 4, false}, {"1e-;", 1.0f, 0, 4, true},
    };
    for (const auto& c : cases) check(c);
}

// The denominator case has 32 decimals, and 10 to the power 32 is a multiple of 2 to the power 32,
// hence the 0. "1e-39" must give 0 although a subnormal float could come close to it.
TEST(Tool_chrpak_s_to_r4, SinglePrecisionArithmetic) {
    const float infinity = std::numeric_limits<float>::infinity();
    const Real_Case cases[] = {
        {"123456789", 123456792.0f, 0, 9, true},
        // Rounded after every digit: the correctly rounded value would be
        // 987654324224.
        {"987654321987", 987654389760.0f, 0, 12, true},
        {"1e39", infinity, 0, 4, true},
        {"-1e39", -infinity, 0, 5, true},
        {"1e-39", 0.0f, 0, 5, true},
        {"-1e-39", -0.0f, 0, 6, true},
        // The exponent's numerator wraps modulo 2^32: 4294967297 acts as 1,
        // 4294967296 as 0.
        {"1e4294967297", 10.0f, 0, 12, true},
        {"2e4294967296", 2.0f, 0, 12, true},
        // Thirty-two exponent decimals wrap the denominator to 0.
        {"1e." + std::string(31, '0') + "1", infinity, 0, 35, true},
    };
    // Exact comparison is needed: 987654389760 and 987654324224 are neighbouring floats, so the
    // usual tolerance would accept either.
    for (const auto& c : cases) check(c, true);
}

TEST(Tool_chrpak_s_to_r4, Digits) {
    struct Digit_Case {
        char ch;
        bool is_digit;
        std::int32_t digit;
    };
    // '/' and ':' stand directly before '0' and after '9' in the character code, so they catch a
    // range check that is off by one.
    const Digit_Case cases[] = {
        {'/', false, -1}, {'0', true, 0},   {'5', true, 5},   {'9', true, 9},
        {':', false, -1}, {'a', false, -1}, {' ', false, -1}, {'\xB2', false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tool_chrpak_ch_is_digit(c.ch), c.is_digit) << "code " << static_cast<int>(c.ch);
        std::int32_t digit = 99;
        Tool_chrpak_ch_to_digit_chrpak(c.ch, digit);
        EXPECT_EQ(digit, c.digit) << "code " << static_cast<int>(c.ch);
    }

    // Digits count wherever they stand, not just in a leading run: 1, 2, 2 and 3 make 4.
    EXPECT_EQ(Tool_chrpak_s_digits_count("a1b22 c3"), 4);
    EXPECT_EQ(Tool_chrpak_s_digits_count(padded("", 10)), 0);
    EXPECT_EQ(Tool_chrpak_s_digits_count(""), 0);
    EXPECT_EQ(Tool_chrpak_s_digits_count("0123456789/:"), 10);
}

}  // namespace
