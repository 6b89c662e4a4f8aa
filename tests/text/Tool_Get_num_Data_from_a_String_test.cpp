/*
 * Checks that the item count of a deck line is one more than the commas in its scanned part, first
 * by a table of lines and scan lengths, then by a view into a longer buffer.
 */
#include "text/Tool_Get_num_Data_from_a_String.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The added blanks hold no comma, so padding leaves the expected count unchanged.
std::string deck_line(std::string content) {
    content.resize(256, ' ');
    return content;
}

struct Count_Case {
    std::string text;
    std::int32_t scan_length;
    std::int32_t items;
};

TEST(chrpak_Get_num_Data_from_a_String, CountsCommasPlusOne) {
    const Count_Case cases[] = {
        {deck_line("1  2.0  3.0"), 256, 1},
        {deck_line("1, 2.0, 3.0"), 256, 3},
        {deck_line("1, 0.0, 1.0, 2.5"), 256, 4},
        {deck_line("1, 1, 2, 3, 4, 5, 6, 7, 8"), 256, 9},
        // Empty items count like any other.
        {deck_line("1,2,"), 256, 3},
        {deck_line(",,"), 256, 3},
        {deck_line(""), 256, 1},
        // Only the first scan_length characters are looked at.
        {deck_line("1,2,3"), 2, 2},
        {deck_line("1,2,3"), 1, 1},
        {deck_line("1,2,3"), 0, 1},
        {deck_line("1,2,3"), -5, 1},
        {"", 0, 1},
    };
    for (const auto& c : cases) {
        // No case expects -7, so an output the routine leaves unset fails the check.
        std::int32_t items = -7;
        std::int32_t ok_flag = -7;
        Tool_Get_num_Data_from_a_String(c.text, c.scan_length, items, ok_flag);
        EXPECT_EQ(items, c.items) << '"' << c.text.substr(0, 30) << "\" scanning " << c.scan_length;
        EXPECT_EQ(ok_flag, 1);
    }
}

TEST(chrpak_Get_num_Data_from_a_String, ScanLengthBeyondTheTextStopsAtItsEnd) {
    const std::string buffer = "a,b,,,,";
    std::int32_t items = 0;
    std::int32_t ok_flag = 0;
    // The view covers only "a,b", whose one comma gives 2 items; counting on through the buffer's
    // five commas would give 6.
    Tool_Get_num_Data_from_a_String(std::string_view(buffer.data(), 3), 256, items, ok_flag);
    EXPECT_EQ(items, 2);
    EXPECT_EQ(ok_flag, 1);
}

}  // namespace
