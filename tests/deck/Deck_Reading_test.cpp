// Decks that would take unbounded work to read as Abaqus reads them: lines
// without end (a binary or sparse file, a file of zeros named in an
// *Include, a compressed file of one endless line) and include files that
// include each other over and over. Each ends the run with a report (status
// 2) in bounded time and memory, the earlier outputs kept.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Child_Process.hpp"
#include "deck/Deck_Files.hpp"

using namespace test_support;

namespace {

bool under_launcher() {
    const char* launcher = std::getenv("A2M_LAUNCHER");
    return launcher != nullptr && *launcher != '\0';
}

TEST(Deck_Reading, HostileDecksEndTheRunWithAReport) {
    const std::string nodes = "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n";
    struct File {
        std::string name;
        std::string bytes;
        std::uint64_t sparse_size = 0;  // when not 0: a file of this many zero bytes, made sparse
    };
    std::vector<File> fan_out;
    // 15 files, each including the next twice: 2^15 openings.
    for (int k = 0; k < 15; ++k)
        fan_out.push_back({"f" + std::to_string(k) + ".inp", "*Include, input=f" + std::to_string(k + 1) +
                                                                 ".inp\n*Include, input=f" + std::to_string(k + 1) +
                                                                 ".inp\n"});
    fan_out.push_back({"f15.inp", "** the end\n"});
    fan_out.push_back({"model.inp", nodes + "*Include, input=f0.inp\n"});
    const std::string megabyte_line = std::string(std::size_t{1} << 20, 'x');
    const struct Case {
        const char* name;
        std::vector<File> files;
        std::string message;
        bool linux_only = false;
    } cases[] = {
        {"a sparse file of 1 GB without a line end",
         {{"model.inp", nodes + "*Include, input=big.bin\n"}, {"big.bin", "", std::uint64_t{1} << 30}},
         "The file 'big.bin' has a line longer than 1048576 bytes (from byte 0 on): it is not the text of a deck"},
        {"a data line of 1 MB and one byte",
         {{"model.inp", nodes + "5, 2., 0." + megabyte_line + "\n*Element\n"}},
         "The file 'model.inp' has a line longer than 1048576 bytes (from byte 46 on): it is not the text of a deck"},
        {"a line of 1 MB and one byte in the data file of a block",
         {{"model.inp", nodes + "*Node, input=more.inp\n"},
          {"more.inp", "5, 2., 0.\n" + megabyte_line + "x\n6, 3., 0.\n"}},
         "The file 'more.inp' has a line longer than 1048576 bytes (from byte 10 on): it is not the text of a deck"},
        {"a keyword line of 1 MB and one byte, the deck's last",
         {{"model.inp", nodes + "*Element, type=CPS4, elset=" + megabyte_line}},
         "The file 'model.inp' has a line longer than 1048576 bytes (from byte 46 on): it is not the text of a deck"},
        {"a file of zeros",
         {{"model.inp", nodes + "*Include, input=/dev/zero\n"}},
         "The file '/dev/zero' has a line longer than 1048576 bytes (from byte 0 on): it is not the text of a deck",
         true},
        {"include files that include each other over and over", fan_out,
         "The deck opens include files more than 10000 times (the last: 'f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.linux_only && under_launcher()) continue;
        Scratch_Directory dir;
        for (const File& file : c.files) {
            dir.write(file.name, file.bytes);
            if (file.sparse_size > 0) std::filesystem::resize_file(dir.file(file.name), file.sparse_size);
        }
        dir.write("model.node", "earlier\r\n");
        Run_Options options;
        options.time_limit_seconds = 60;
        options.address_space_limit = address_space_limits_work() ? std::size_t{1} << 30 : 0;
        const Child_Result result =
            run_program({"--batch", "--quiet", "--whole-model", "model.inp"}, "", dir.path(), options);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find("Run-time error: " + c.message), std::string::npos) << result.err;
        EXPECT_LT(result.err.size(), 1000u);
        EXPECT_EQ(dir.read("model.node"), "earlier\r\n");
        EXPECT_FALSE(dir.exists("model.elem"));
    }
}

TEST(Deck_Reading, LinesOfAMegabyteAreRead) {
    // A line of exactly 1 MB is a deck's line: a comment here.
    Scratch_Directory dir;
    dir.write("model.inp", "*Node\n**" + std::string((std::size_t{1} << 20) - 2, 'x') +
                               "\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element, type=CPS4\n1, 1, 2, 3, 4\n");
    const Child_Result result = run_program({"--batch", "--quiet", "--whole-model", "model.inp"}, "", dir.path());
    EXPECT_EQ(result.status, 3) << result.err;  // the note of the element without material
    EXPECT_EQ(dir.read("model.elem"), "         1         2         3         4         0\r\n");
}

TEST(Deck_Reading, ReportsQuoteAtMost200BytesOfALine) {
    const std::string accents = "\xc3\xa9\xc3\xa9\xc3\xa9";  // three two-byte characters
    const struct {
        std::string line;
        std::string quoted;
    } cases[] = {
        {"", ""},
        {std::string(200, 'a'), std::string(200, 'a')},
        {std::string(201, 'a'), std::string(200, 'a') + "..."},
        // A character that would be cut is left out whole.
        {std::string(199, 'a') + accents, std::string(199, 'a') + "..."},
        {std::string(198, 'a') + accents, std::string(198, 'a') + "\xc3\xa9..."},
    };
    for (const auto& c : cases) EXPECT_EQ(a2m::quoted_line(c.line), c.quoted) << c.line.size();

    // A data line that cannot be read, 1000 bytes long, in the report.
    Scratch_Directory dir;
    const std::string line = "1, 0., " + std::string(993, '7') + "x";
    dir.write("model.inp", "*Node\n" + line + "\n");
    const Child_Result result = run_program({"--batch", "--quiet", "--whole-model", "model.inp"}, "", dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("line \"" + line.substr(0, 200) + "...\")"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(line.substr(0, 201)), std::string::npos);
}

}  // namespace
