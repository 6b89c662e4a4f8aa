/*
 * Checks the helpers for text padded with blanks to a fixed width, and the character helpers that
 * change case and recognise exponent letters. Each test walks a table whose rows hold one input
 * and the expected result of each helper, so the helpers are compared on the same bytes.
 */
#include "base/Fixed_Text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace a2m;

namespace {

// Only the blank pads: a TAB or any other byte is content.
TEST(Fixed_Text, TrimmedSizedAndLeftAdjusted) {
    struct Case {
        std::string text;
        std::string_view trimmed;
        std::string left_adjusted;
    };
    // Left adjusting keeps the length: the leading blanks move to the end, so "  ab " becomes "ab
    // ", still five characters. A blank between letters stays where it is.
    const Case cases[] = {
        {"", "", ""},
        {"    ", "", "    "},
        {"ab  ", "ab", "ab  "},
        {"  ab ", "  ab", "ab   "},
        {" a b", " a b", "a b "},
        {"a\t ", "a\t", "a\t "},
        {"\tab ", "\tab", "\tab "},
        {" \xE9\xA0 ", " \xE9\xA0", "\xE9\xA0  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixed_text::trimmed(c.text), c.trimmed) << '"' << c.text << '"';
        std::string text = c.text;
        // Works in place, hence the copy: the row keeps the original for the failure message.
        fixed_text::left_adjust(text);
        EXPECT_EQ(text, c.left_adjusted) << '"' << c.text << '"';
    }
    // A longer width pads on the right, and a shorter one cuts the tail without an error.
    EXPECT_EQ(fixed_text::sized("abc", 5), "abc  ");
    EXPECT_EQ(fixed_text::sized("abcdef", 3), "abc");
    EXPECT_EQ(fixed_text::sized("", 0), "");
}

// ASCII letters only: the neighbours of the letter ranges and bytes above
// 127 (letters in Latin-1, parts of UTF-8 sequences) stay as they are.
TEST(Fixed_Text, CaseFoldAndExponentLetters) {
    struct Case {
        char c;
        char upper;
        char lower;
        bool exponent_letter;
    };
    // '@' and '[' enclose A to Z, '`' and '{' enclose a to z. A range check one too wide would
    // turn '@' into '`', 32 places on.
    const Case cases[] = {
        {'a', 'A', 'a', false},          {'z', 'Z', 'z', false},          {'A', 'A', 'a', false},
        {'Z', 'Z', 'z', false},          {'e', 'E', 'e', true},           {'E', 'E', 'e', true},
        {'d', 'D', 'd', true},           {'D', 'D', 'd', true},           {'q', 'Q', 'q', false},
        {'f', 'F', 'f', false},          {'@', '@', '@', false},          {'[', '[', '[', false},
        {'`', '`', '`', false},          {'{', '{', '{', false},          {'1', '1', '1', false},
        {'+', '+', '+', false},          {'\xE9', '\xE9', '\xE9', false}, {'\xC9', '\xC9', '\xC9', false},
        {'\xC5', '\xC5', '\xC5', false},
    };
    for (const auto& c : cases) {
        // Printed as a number from 0 to 255; where char is signed, a direct cast to int would show
        // '\xE9' as -23.
        EXPECT_EQ(fixed_text::upper_ascii(c.c), c.upper) << int(static_cast<unsigned char>(c.c));
        EXPECT_EQ(fixed_text::lower_ascii(c.c), c.lower) << int(static_cast<unsigned char>(c.c));
        EXPECT_EQ(fixed_text::is_exponent_letter(c.c), c.exponent_letter) << int(static_cast<unsigned char>(c.c));
    }
}

}  // namespace
