#include "text/Tool_chrpak_s_edit.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "Child_Process.hpp"
#include "Fixed_Length.hpp"
#include "record/Record_Units.hpp"

using namespace a2m;

namespace {

using test_support::padded;

TEST(Tool_chrpak_s_edit, BlankDelete) {
    const std::pair<std::string, std::string> cases[] = {
        {padded("a b\tc  d", 12), padded("abcd", 12)},
        {"  x y", "xy   "},
        // A TAB before the padding is within the trimmed length.
        {"a \t", "a  "},
        {padded("", 6), padded("", 6)},
        {"", ""},
        {"abc", "abc"},
    };
    for (const auto& [text, expected] : cases) {
        std::string edited = text;
        Tool_chrpak_s_blank_delete(edited);
        EXPECT_EQ(edited, expected) << '"' << text << '"';
    }
}

struct Replace_Case {
    std::string text;
    std::string sub1;
    std::string sub2;
    std::string expected;
};

TEST(Tool_chrpak_s_edit, ReplaceFirstOccurrenceWithoutCase) {
    const Replace_Case cases[] = {
        {padded("Set-1 instance=P", 20), "INSTANCE", "part", padded("Set-1 part=P", 20)},
        {padded("Set-1 instance=P", 20), "elset", "part", padded("Set-1 instance=P", 20)},
        {padded("abcXYZdef", 12), "xyz", "", padded("abcdef", 12)},
        {"Foo BAR", "bar", "baz", "Foo baz"},
        {"abab", "AB", "X", "Xab "},
        // A longer replacement pushes the tail right; what passes the end is lost.
        {"a=b   ", "=", "==>", "a==>b "},
        {"abcdef", "b", "XYZ", "aXYZcd"},
        {"abcdef", "e", "1234", "abcd12"},
        // The positions freed by a shorter replacement become blanks, also
        // when the text had no padding.
        {"abcdefgh", "cd", "", "abefgh  "},
        // sub1 is found by its trimmed length but removes its declared length,
        // also beyond the end of the text.
        {"abcdefg", "b  ", "X", "aXefg  "},
        {"xab", "ab  ", "Q", "xQ "},
        // sub2's trailing blanks are written too.
        {"a-b", "-", "  ", "a  "},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        Tool_chrpak_s_replace_i(text, c.sub1, c.sub2);
        EXPECT_EQ(text, c.expected) << '"' << c.text << "\" \"" << c.sub1 << "\" \"" << c.sub2 << '"';
    }
}

TEST(Tool_chrpak_s_edit, ReplaceReportsEmptyTexts) {
    struct Error_Case {
        std::string text;
        std::string sub1;
        const char* third_line;
    };
    // The empty text is checked first.
    const Error_Case cases[] = {
        {"", "a", "  Null string not allowed!\r\n"},
        {"", "", "  Null string not allowed!\r\n"},
        {"abc", "", "  Null SUB1 not allowed!\r\n"},
    };
    for (const auto& c : cases) {
        const auto result = test_support::run_in_child([&] {
            std::string text = c.text;
            Tool_chrpak_s_replace_i(text, c.sub1, "xyz");
            std::string reason;
            record::flush_all_units(reason);
            if (text != c.text) _exit(3);
        });
        EXPECT_EQ(result.status, 0) << "text changed for \"" << c.text << "\" \"" << c.sub1 << '"';
        EXPECT_EQ(result.out, std::string(" \r\nS_REPLACE_I - Serious error!\r\n") + c.third_line);
        EXPECT_EQ(result.err, "");
    }
}

}  // namespace
