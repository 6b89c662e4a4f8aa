#include "text/Tool_chrpak_case.hpp"

#include <gtest/gtest.h>

#include <string>

#include "Fixed_Length.hpp"

namespace {

using test_support::padded;

struct Char_Case {
    char in;
    char capital;
    char lower;
};

TEST(Tool_chrpak_case, OneCharacter) {
    // Only a to z and A to Z fold; the neighbours of both ranges and bytes
    // from 128 up (which a locale might fold) stay as they are.
    const Char_Case cases[] = {
        {'a', 'A', 'a'}, {'m', 'M', 'm'},    {'z', 'Z', 'z'},          {'A', 'A', 'a'},          {'Z', 'Z', 'z'},
        {'`', '`', '`'}, {'{', '{', '{'},    {'@', '@', '@'},          {'[', '[', '['},          {'0', '0', '0'},
        {' ', ' ', ' '}, {'\t', '\t', '\t'}, {'\xE1', '\xE1', '\xE1'}, {'\xC1', '\xC1', '\xC1'},
    };
    for (const auto& c : cases) {
        char capital = c.in;
        Tool_chrpak_ch_cap(capital);
        EXPECT_EQ(capital, c.capital) << "code " << static_cast<int>(static_cast<unsigned char>(c.in));
        char capital_chrpak = c.in;
        Tool_chrpak_ch_cap_chrpak(capital_chrpak);
        EXPECT_EQ(capital_chrpak, c.capital) << "code " << static_cast<int>(static_cast<unsigned char>(c.in));
        char lower = c.in;
        Tool_chrpak_ch_low(lower);
        EXPECT_EQ(lower, c.lower) << "code " << static_cast<int>(static_cast<unsigned char>(c.in));
    }
}

TEST(Tool_chrpak_case, TextToLowerCase) {
    std::string text = padded("ABC def GHI", 15);
    Tool_chrpak_s_low(text);
    EXPECT_EQ(text, padded("abc def ghi", 15));

    std::string mixed = "*ELSET, Elset=\xC0Z";
    Tool_chrpak_s_low(mixed);
    EXPECT_EQ(mixed, "*elset, elset=\xC0z");
}

struct Pair_Case {
    std::string first;
    std::string second;
    bool equal;
};

TEST(Tool_chrpak_case, CharactersEqualWithoutCase) {
    const Pair_Case cases[] = {
        {"e", "E", true},
        {"E", "e", true},
        {"e", "D", false},
        {"1", "1", true},
        // 64 and 96 differ by 32 but are no letters.
        {"@", "`", false},
        {"[", "{", false},
        {"\xE1", "\xC1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tool_chrpak_ch_eqi_chrpak(c.first[0], c.second[0]), c.equal) << c.first << c.second;
}

TEST(Tool_chrpak_case, TextsEqualWithoutCase) {
    const Pair_Case cases[] = {
        {"Node", "NODE", true},   {"Node", "NODE   ", true}, {"Node   ", "NODE", true},
        {"Node", "NODES", false}, {"NODES", "Node", false},  {"Node", "NODE\t", false},
        {"", "", true},           {"", "   ", true},         {"", "x", false},
        {"@", "`", false},        {"Node", "Nude", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tool_chrpak_s_eqi(c.first, c.second), c.equal) << '"' << c.first << "\" \"" << c.second << '"';
    }
}

struct Index_Case {
    std::string text;
    std::string pattern;
    std::int32_t position;
};

TEST(Tool_chrpak_case, SubstringWithoutCase) {
    const Index_Case cases[] = {
        {padded("*Elset, elset=Set-1, instance=Part-1-1", 256), "instance", 22},
        {padded("*Elset, elset=Set-1, instance=Part-1-1", 256), "INSTANCE", 22},
        {padded("*ELSET, ELSET=SET-1, INSTANCE=PART-1-1", 256), "instance", 22},
        {padded("*Elset, elset=Set-1", 256), "instance", 0},
        {"xINStance", "instance", 2},
        {"abc", "abcd", 0},
        {padded("ab", 5), "abc", 0},
        {padded("abab", 8), "ab", 1},
        // The pattern counts up to its trimmed length, up to the text's end.
        {padded("xxab", 10), padded("ab", 5), 3},
        // A match never reaches into the text's padding.
        {padded("ab", 10), " ", 0},
        {padded("ab", 10), "b ", 2},
        // An all-blank pattern matches a run of as many blanks as it is long.
        {"a  b", "  ", 2},
        {"a  b", "   ", 0},
        // An all-blank text counts with its declared length.
        {padded("", 5), "  ", 1},
        {padded("", 5), "x", 0},
        {"abc", "", 1},
        {"", "", 1},
        {"", "a", 0},
        // No folding beyond the basic Latin letters.
        {"\xE9t\xE9", "\xC9", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tool_chrpak_s_indexi(c.text, c.pattern), c.position)
            << '"' << c.text.substr(0, 40) << "\" \"" << c.pattern << '"';
    }
}

}  // namespace
