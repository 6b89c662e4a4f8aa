/*
 * Checks the reading of an integer at the start of a text, with its error flag and the number of
 * characters used. The table rows go through `check`, which also asks Tool_chrpak_s_is_i whether
 * the text as a whole is one integer, so that one row holds both routines to the same answer. The
 * last test calls the conversion directly on pieces of a longer line.
 */
#include "text/Tool_chrpak_s_to_i4.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Fixed_Length.hpp"

namespace {

using test_support::padded;

struct Integer_Case {
    std::string text;
    std::int32_t value;
    std::int32_t error_flag;
    // Counted from the text's start to the last digit, leading blanks and sign included: "   42"
    // gives 5, while "42" padded to 20 gives 2.
    std::int32_t used_length;
    // True when only blanks follow the number; "12 34" converts without error and is still false.
    bool is_integer;
};

void check(const Integer_Case& c) {
    std::int32_t value = 99;
    std::int32_t error_flag = 99;
    std::int32_t used_length = 99;
    Tool_chrpak_s_to_i4(c.text, value, error_flag, used_length);
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(error_flag, c.error_flag) << '"' << c.text << '"';
    EXPECT_EQ(used_length, c.used_length) << '"' << c.text << '"';

    std::int32_t whole_value = 99;
    EXPECT_EQ(Tool_chrpak_s_is_i(c.text, whole_value), c.is_integer) << '"' << c.text << '"';
    // A text that is no whole integer must give 0 here, even where the conversion found a number,
    // as 12 in "12,5".
    EXPECT_EQ(whole_value, c.is_integer ? c.value : 0) << '"' << c.text << '"';
}

TEST(Tool_chrpak_s_to_i4, Conversions) {
    const Integer_Case cases[] = {
        {"", 0, 1, 0, false},
        {padded("", 10), 0, 1, 0, false},
        {"42", 42, 0, 2, true},
        {padded("42", 20), 42, 0, 2, true},
        {"   42", 42, 0, 5, true},
        {"-42", -42, 0, 3, true},
        {"+42", 42, 0, 3, true},
        {"- 42", -42, 0, 4, true},
        {"\t7", 7, 0, 2, true},
        {"+\t 7", 7, 0, 4, true},
        {"0", 0, 0, 1, true},
        {"-0", 0, 0, 2, true},
        {"007", 7, 0, 3, true},
        // The number ends at the first character after its digits.
        {"12 34", 12, 0, 2, false},
        {"12,5", 12, 0, 2, false},
        {"12abc", 12, 0, 2, false},
        {"12-3", 12, 0, 2, false},
        {"7\t", 7, 0, 1, false},
        // Failures leave value and used length 0.
        {"-", 0, 1, 0, false},
        {padded("+", 5), 0, 1, 0, false},
        {"--5", 0, 1, 0, false},
        {"+-5", 0, 1, 0, false},
        {"abc", 0, 1, 0, false},
        {",5", 0, 1, 0, false},
        {"  x1", 0, 1, 0, false},
        {"- x", 0, 1, 0, false},
    };
    for (const auto& c : cases) check(c);
}

// For "99999999999", taking 23 times 4294967296 away leaves 1215752191. For "-2147483649" the
// digits wrap to -2147483647, which the sign turns into 2147483647.
TEST(Tool_chrpak_s_to_i4, ThirtyTwoBitWrapAround) {
    // No overflow check: digits accumulate modulo 2^32 and the sign comes last.
    const Integer_Case cases[] = {
        {"2147483647", 2147483647, 0, 10, true},
        {"-2147483648", std::numeric_limits<std::int32_t>::min(), 0, 11, true},
        {"2147483648", std::numeric_limits<std::int32_t>::min(), 0, 10, true},
        {"-2147483649", 2147483647, 0, 11, true},
        {"4294967295", -1, 0, 10, true},
        {"4294967297", 1, 0, 10, true},
        {"-4294967297", -1, 0, 11, true},
        {"99999999999", 1215752191, 0, 11, true},
        {"18446744073709551616", 0, 0, 20, true},
    };
    for (const auto& c : cases) check(c);
}

TEST(Tool_chrpak_s_to_i4, PieceOfALongerLine) {
    // The driver passes the part of an element-set line before a comma; the
    // text ends where the piece does, even when digits follow in the line.
    const std::string line = padded("101,2059", 256);
    std::int32_t value = 0;
    std::int32_t error_flag = 0;
    std::int32_t used_length = 0;
    // The view ends after "10", so 101 would mean that the routine read past its end.
    Tool_chrpak_s_to_i4(std::string_view(line.data(), 2), value, error_flag, used_length);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(error_flag, 0);
    EXPECT_EQ(used_length, 2);

    // An empty piece placed right before "2059" must fail, and must also reset the 10 left in
    // `value` by the call above.
    Tool_chrpak_s_to_i4(std::string_view(line.data() + 4, 0), value, error_flag, used_length);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(error_flag, 1);
}

}  // namespace
