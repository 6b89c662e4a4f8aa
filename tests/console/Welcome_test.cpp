/*
 * Prints the start banner in a child process, compares it byte for byte with the shared expected
 * text, then splits it into lines to check the layout separately.
 */
#include "console/Welcome.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Child_Process.hpp"
#include "record/Record_Units.hpp"
#include "Transcript.hpp"

using namespace a2m;

namespace {

TEST(Welcome, SeventeenLinesOfFixedWidth) {
    auto result = test_support::run_in_child([] {
        Welcome();
        std::string reason;
        record::flush_all_units(reason);
    });
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.out, test_support::banner());

    std::vector<std::string> lines;
    // Only text closed by CR LF becomes a line; the step of 2 skips that pair.
    for (std::size_t at = 0, end; (end = result.out.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(result.out.substr(at, end - at));
    // A wrong count must stop the test here, or the indexing below could run past the vector.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "  ");
    EXPECT_EQ(lines[16], "      ");
    for (std::size_t i = 1; i <= 15; ++i) {
        EXPECT_EQ(lines[i].size(), 57u) << "line " << i + 1;
        EXPECT_EQ(lines[i].substr(0, 5), "     ") << "line " << i + 1;
    }
    EXPECT_EQ(lines[3], "     ****      Morvex Abaqus2Morvex Version 1.0      ****");
}

}  // namespace
