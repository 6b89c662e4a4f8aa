#include "text/Tool_chrpak_ch_index.hpp"

#include <gtest/gtest.h>

#include <string>

#include "Fixed_Length.hpp"

namespace {

using test_support::padded;

struct Search_Case {
    std::string text;
    char ch;
    std::int32_t first;
    std::int32_t last;
};

TEST(Tool_chrpak_ch_index, FirstAndLast) {
    const Search_Case cases[] = {
        {"", 'a', -1, -1},
        {padded("", 10), ' ', -1, -1},
        // A blank between words is found, a padding blank is not.
        {"a b", ' ', 2, 2},
        {padded("ab", 8), ' ', -1, -1},
        {padded("abcabc", 10), 'b', 2, 5},
        {padded("abcabc", 10), 'z', -1, -1},
        {padded("x.inp", 20), 'x', 1, 1},
        // The closing quote of a file name stands at the trimmed length.
        {padded("\"beam.inp\"", 256), '"', 1, 10},
        {padded("C:\\data/sub\\beam.inp", 256), '\\', 3, 12},
        {padded("C:\\data/sub\\beam.inp", 256), '/', 8, 8},
        // A TAB at the end is content, not padding.
        {padded("a\t", 5), '\t', 2, 2},
        // Bytes from 128 up are compared by code like any other.
        {padded("\xE9t\xE9", 6), '\xE9', 1, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tool_chrpak_ch_index_first(c.text, c.ch), c.first) << '"' << c.text << "\" '" << c.ch << "'";
        EXPECT_EQ(Tool_chrpak_ch_index_last(c.text, c.ch), c.last) << '"' << c.text << "\" '" << c.ch << "'";
    }
}

TEST(Tool_chrpak_ch_index, SearchEndsAtTheTextsLength) {
    // Characters behind the text's end do not belong to it.
    const std::string buffer = "ab,cd,";
    const std::string_view text(buffer.data(), 2);
    EXPECT_EQ(Tool_chrpak_ch_index_first(text, ','), -1);
    EXPECT_EQ(Tool_chrpak_ch_index_last(text, ','), -1);
}

struct Sign_Case {
    std::string text;
    std::int32_t minus;
    std::int32_t plus;
};

TEST(Tool_chrpak_ch_index, SeparatorSigns) {
    const Sign_Case cases[] = {
        {"", -1, -1},
        {padded("", 8), -1, -1},
        {"-5", -1, -1},
        {"+5", -1, -1},
        {"1.0E-3", -1, -1},
        {"1.5d+2", -1, -1},
        {"1.5D-2", -1, -1},
        {"2.0e+1", -1, -1},
        {"3-5", 2, -1},
        {"2+3", -1, 2},
        {"1.0e-3-2", 7, -1},
        {"1.0E+3+2", -1, 7},
        // Behind a blank a sign separates.
        {" -5", 2, -1},
        {padded("5-", 10), 2, -1},
        {"x-y+z", 2, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tool_chrpak_ch_index_first_for_minus_sign(c.text), c.minus) << '"' << c.text << '"';
        EXPECT_EQ(Tool_chrpak_ch_index_first_for_plus_sign(c.text), c.plus) << '"' << c.text << '"';
    }
}

}  // namespace
