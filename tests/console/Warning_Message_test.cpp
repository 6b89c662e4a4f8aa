/*
 * Runs the console report in a child process with scripted input and compares the whole output,
 * line ends included, with text put together from a few shared pieces. The child is needed because
 * the report can wait for Enter and can end the process. The first letter of the kind picks the
 * message and decides whether there is a wait.
 */
#include "console/Warning_Message.hpp"

#include <gtest/gtest.h>

#include <string>

#include "Child_Process.hpp"
#include "record/Record_Units.hpp"
#include "Transcript.hpp"

using namespace a2m;

namespace {

using namespace test_support;

const std::string frame = "     ?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?\r\n";
const std::string prompt =
    " \x1b[31m    Close the Program and Check Input Files or Press Enter to Continue.\x1b[0m\r\n";
const std::string logged = "ERROR OCCUR!\r\nERROR OCCUR!\r\n";

Child_Result report(const std::string& kind, const std::string& keyword, const std::string& input = "\n") {
    return run_in_child(
        [&] {
            Warning_Message(kind, keyword);
            // What the caller reads next starts on the line after the one the pause took.
            record::write_record(record::unit_stdout, "next: " + record::read_console_line());
            std::string reason;
            record::flush_all_units(reason);
        },
        input);
}

TEST(Warning_Message, Kinds) {
    struct Case {
        const char* kind;
        std::string keyword;
        std::string expected;
    };
    const std::string keyword_68(68, 'k');
    // Trailing blanks of the keyword are dropped, leading ones kept. The message line is cut at
    // 101 characters: 8 blanks, 18 of fixed text, 68 of keyword and 7 of " Wrong!" just fit, so a
    // 69th keyword character pushes out the exclamation mark.
    const Case cases[] = {
        {"S", "anything", frame + "        An error occurred.\r\n" + frame + prompt + logged},
        {"Sxyz", " ", frame + "        An error occurred.\r\n" + frame + prompt + logged},
        {"E", " ", frame + "        ERROR :: Keyword * Wrong!\r\n" + frame + prompt + logged},
        {"E", " Node  ", frame + "        ERROR :: Keyword * Node Wrong!\r\n" + frame + prompt + logged},
        {"E", keyword_68, frame + "        ERROR :: Keyword *" + keyword_68 + " Wrong!\r\n" + frame + prompt + logged},
        {"E", keyword_68 + "k",
         frame + "        ERROR :: Keyword *" + keyword_68 + "k Wrong\r\n" + frame + prompt + logged},
        {"W", "*Node", frame + "        Warning :: Keyword **Node Wrong!\r\n" + frame + logged},
        {"s", "x", logged},
        {" ", "x", logged},
        {"X", "x", logged},
    };
    for (const auto& c : cases) {
        // A kind that waits uses up the first input line, so the child then reads "second"; the
        // others leave that first line to be read.
        bool waits = c.kind[0] == 'S' || c.kind[0] == 'E';
        auto result = report(c.kind, c.keyword, "typed before Enter\nsecond\n");
        EXPECT_EQ(result.status, 0) << c.kind;
        EXPECT_EQ(result.out, c.expected + (waits ? "next: second\r\n" : "next: typed before Enter\r\n")) << c.kind;
    }
}

TEST(Warning_Message, EndOfInputDuringTheWait) {
    auto result = report("S", " ", "");
    EXPECT_EQ(result.status, 2);
    // The process ends inside the wait, so neither the logged lines nor "next:" follow the prompt.
    EXPECT_EQ(result.out, frame + "        An error occurred.\r\n" + frame + prompt);
    EXPECT_NE(result.err.find("End of file"), std::string::npos);
    EXPECT_TRUE(result.err.ends_with("Error termination.\r\n"));
}

}  // namespace
