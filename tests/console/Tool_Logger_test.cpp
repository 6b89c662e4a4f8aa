// The logger keeps process-wide state and some of its paths end the process,
// so every scenario runs in a child process of its own, started from the
// default state.
#include "console/Tool_Logger.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "Child_Process.hpp"
#include "Fixed_Length.hpp"
#include "record/Record_Units.hpp"

using namespace a2m;

namespace {

using test_support::Child_Result;
using test_support::crlf;
using test_support::Scratch_Directory;
namespace L = Tool_Logger;

// Said right after a call that should end the process. If the call returns instead, this text
// lands on standard output and the exact comparison of the output fails.
const std::string not_reached = "not reached";

// Runs the body in a child process, in the given folder when there is one, so relative names such
// as run.log fall into the scratch folder of the test. Logger settings made in the body die with
// the child, and the parent sees only the exit status, the two output streams and the files left
// behind.
Child_Result run(const std::function<void()>& body, const std::string& directory = {}) {
    return test_support::run_in_child(
        [&] {
            // The flush must come after the body: records written by say may still be held in a
            // unit. A body that ends the process never gets to the flush, so what such a test
            // expects to see has to be delivered by the ending itself.
            body();
            std::string reason;
            record::flush_all_units(reason);
        },
        {}, directory);
}

// A line of the child's own on standard output, to show what it found.
void say(std::string_view text) { record::write_record(record::unit_stdout, text); }
// The type of the second argument picks the overload: an integer prints as a decimal number, a
// bool as T or F. Both build one text and pass it to the one-argument say, which writes it as one
// record.
void say(std::string_view what, std::int32_t value) { say(std::string(what) + "=" + std::to_string(value)); }
void say(std::string_view what, bool value) { say(std::string(what) + "=" + (value ? "T" : "F")); }

using test_support::padded;

// What log_error prints before it ends the run.
std::string error_lines(const std::string& message) { return "Error in m_logger.\r\n" + message + "\r\n"; }

// ---------------------------------------------------------------------------
// Default state and switches

TEST(Logger_State, Defaults) {
    // Nothing is configured before the queries, so the child reports the state a program finds
    // before its first call to the logger. The values go out through say and not through log_msg,
    // which keeps the report independent of the switches it reports on.
    auto result = run([] {
        say("initialized", L::log_isinitialized());
        say("unit", L::log_get_unit());
        say("screen unit", L::log_stdout);
        for (const char* option : {"stoponerror", "timestamp", "writeonlogfile", "writeonstdout"}) {
            bool value = false;
            L::log_cget_logical(option, value);
            say(option, value);
        }
        std::int32_t unit = 0;
        L::log_cget_integer("logfileunit", unit);
        say("logfileunit", unit);
        for (const char* option :
             {"level_string_volume", "level_string_chapter", "level_string_section", "level_string_subsection"}) {
            // The question marks show that the getter fills the text to its full length: 15 signs
            // followed by 37 blanks make 52, and no question mark may be left over. The brackets
            // make the trailing blanks visible in the comparison.
            std::string value(52, '?');
            L::log_cget_character(option, value);
            say("[" + value + "]");
        }
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, crlf("initialized=F\n"
                               "unit=6\n"
                               "screen unit=-1\n"
                               "stoponerror=T\n"
                               "timestamp=F\n"
                               "writeonlogfile=T\n"
                               "writeonstdout=T\n"
                               "logfileunit=6\n"
                               "[" +
                               padded(std::string(15, '='), 52) +
                               "]\n"
                               "[" +
                               padded(std::string(15, '-'), 52) +
                               "]\n"
                               "[" +
                               padded(std::string(15, '-'), 52) +
                               "]\n"
                               "[" +
                               padded(std::string(15, '-'), 52) + "]\n"));
}

// One way to set the switches and what a fixed message then leaves on standard output. The
// expected text is written with plain line feeds; crlf turns them into the line ends the logger
// writes.
struct Switch_Case {
    const char* name;
    std::function<void()> setup;
    const char* out;  // for log_msg("  word   ")
};

// The number of copies tells which channels are on: two lines for both, one for either alone, none
// when both are off. A case starts from the defaults because it has a child of its own, so the
// order of the table does not matter.
TEST(Logger_Channels, Switches) {
    const Switch_Case cases[] = {
        // Both channels lead to standard output: the message twice, trailing
        // blanks dropped, leading blanks kept.
        {"default", [] {}, "  word\n  word\n"},
        {"file off", [] { L::log_inactivate_file(); }, "  word\n"},
        {"screen off", [] { L::log_inactivate_screen(); }, "  word\n"},
        {"both off",
         [] {
             // With both channels off the message is dropped without an error: the status stays 0
             // and both streams stay empty.
             L::log_inactivate_file();
             L::log_inactivate_screen();
         },
         ""},
        {"both off and on again",
         [] {
             L::log_inactivate_file();
             L::log_inactivate_screen();
             L::log_activate_file();
             L::log_activate_screen();
         },
         "  word\n  word\n"},
        {"writeonlogfile false", [] { L::log_configure_logical("writeonlogfile", false); }, "  word\n"},
        {"writeonstdout false", [] { L::log_configure_logical("writeonstdout  ", false); }, "  word\n"},
        {"log_reset after everything off",
         [] {
             L::log_inactivate_file();
             L::log_inactivate_screen();
             // The time stamp is switched on as well, so the case also shows that log_reset takes
             // it back: a stamp left on would stand before the word in both lines.
             L::log_configure_logical("timestamp", true);
             L::log_reset();
         },
         "  word\n  word\n"},
        // Shutting down the default state closes the standard output's unit,
        // which stays connected to the process's standard output.
        {"shutdown in default state", [] { L::log_shutdown(); }, "  word\n  word\n"},
    };
    for (const auto& c : cases) {
        auto result = run([&] {
            c.setup();
            L::log_msg("  word   ");
        });
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        EXPECT_EQ(result.out, crlf(c.out)) << c.name;
    }
}

// Trimming leaves nothing of five blanks, yet the record is still written. Two channels with one
// line end each give the four bytes expected.
TEST(Logger_Channels, BlankMessageGivesEmptyLines) {
    auto result = run([] { L::log_msg("     "); });
    EXPECT_EQ(result.out, "\r\n\r\n");
}

// Lines from say and from the logger's two channels reach the same stream. The order holds only if
// none of these routes holds its output back while another writes, so a change to the buffering of
// one of them shows up here.
TEST(Logger_Channels, MessagesInterleaveWithOtherOutput) {
    auto result = run([] {
        say("before");
        L::log_msg("logged");
        say("after");
    });
    EXPECT_EQ(result.out, crlf("before\nlogged\nlogged\nafter\n"));
}

// ---------------------------------------------------------------------------
// Time stamps

TEST(Logger_Timestamp, BothChannelsCarryTheSameStamp) {
    // The \1 demands that the second line repeat the stamp of the first. One reading of the clock
    // has to serve both channels: with two readings, a message logged as the second changes would
    // carry two different stamps.
    const std::regex shape(R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}) hello\r\n\1 hello\r\n$)");
    struct Case {
        const char* name;
        std::function<void()> setup;
    };
    const Case cases[] = {
        {"configured", [] { L::log_configure_logical("timestamp", true); }},
        {"option with trailing blanks", [] { L::log_configure_logical("timestamp     ", true); }},
    };
    for (const auto& c : cases) {
        auto result = run([&] {
            c.setup();
            L::log_msg("hello   ");
        });
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_TRUE(std::regex_match(result.out, shape)) << c.name << ": " << result.out;
    }
}

TEST(Logger_Timestamp, DelimiterLineAfterTheStamp) {
    auto result = run([] {
        L::log_configure_logical("timestamp", true);
        // With the file channel off a single line is left to match. The pattern has two blanks
        // before the hyphens: one separates the stamp from the text, the other is the blank that a
        // delimiter line itself begins with.
        L::log_inactivate_file();
        L::log_delimiter(2);
    });
    EXPECT_TRUE(std::regex_match(result.out, std::regex(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}  -{15}\r\n$)")))
        << result.out;
}

// The later setting wins, and the lines carry neither a stamp nor the blank that would follow it.
TEST(Logger_Timestamp, SwitchedOffAgain) {
    auto result = run([] {
        L::log_configure_logical("timestamp", true);
        L::log_configure_logical("timestamp", false);
        L::log_msg("plain");
    });
    EXPECT_EQ(result.out, crlf("plain\nplain\n"));
}

// ---------------------------------------------------------------------------
// Log files

const std::string old_content = "old line one\r\nold line two, longer than the first\r\n";

// One way to open run.log, and whether the content it had before must still stand ahead of the new
// messages.
struct Log_File_Case {
    const char* name;
    std::function<void()> start;
    bool keeps_old_content;
};

TEST(Logger_Log_File, StartUpAndMessages) {
    const Log_File_Case cases[] = {
        {"append", [] { L::log_startup("run.log", true); }, true},
        {"append by default, name with blanks", [] { L::log_startup("run.log   "); }, true},
        {"no append", [] { L::log_startup("run.log", false); }, false},
        {"log_init", [] { L::log_init("run.log", false); }, false},
    };
    // A fresh folder with a fresh run.log for each case; a shared one would hand the messages of
    // one case to the next as old content.
    for (const auto& c : cases) {
        Scratch_Directory dir;
        dir.write("run.log", old_content);
        auto result = run(
            [&] {
                c.start();
                say("initialized", L::log_isinitialized());
                // Unit 1 is expected because nothing else is connected in the child. Once a log
                // file is open the file channel no longer leads to standard output, so each
                // message shows there once instead of twice.
                say("unit", L::log_get_unit());
                L::log_msg("first   ");
                L::log_msg("second");
            },
            dir.path());
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        EXPECT_EQ(result.out, crlf("initialized=T\nunit=1\nfirst\nsecond\n")) << c.name;
        // The old content ends with a line end, so appended messages begin on a line of their own
        // and the expected file is a plain concatenation.
        EXPECT_EQ(dir.read("run.log"), (c.keeps_old_content ? old_content : "") + "first\r\nsecond\r\n") << c.name;
    }
}

TEST(Logger_Log_File, LongNameKeepsEveryLine) {
    // Each line closes the file and opens it again, under its whole name: a
    // name of 520 characters (two folders of 200, a file of 118).
    Scratch_Directory dir;
    // The length is spread over folders because common file systems allow at most 255 bytes for a
    // single path component. With the two slashes it adds up to 200 + 1 + 200 + 1 + 118 = 520.
    const std::string folders = std::string(200, 'd') + "/" + std::string(200, 'e');
    const std::string name = folders + "/" + std::string(114, 'f') + ".log";
    ASSERT_EQ(name.size(), 520u);
    std::filesystem::create_directories(dir.file(folders));
    auto result = run(
        [&] {
            L::log_startup(name, false);
            L::log_inactivate_screen();
            L::log_msg("first");
            L::log_msg("second");
            L::log_msg("third");
            // Reading the file after three messages proves the reopening: if a line were reopened
            // without appending, only the last one would remain.
            L::log_shutdown();
        },
        dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(dir.read(name), "first\r\nsecond\r\nthird\r\n");
    // No other file was made beside it.
    std::size_t files = 0;
    // A name cut short at some reopening would leave a second file somewhere in the tree. Folders
    // add 0 to the sum, regular files add 1.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST(Logger_Log_File, NoAppendKeepsTheFileUntilTheFirstMessage) {
    Scratch_Directory dir;
    dir.write("run.log", old_content);
    auto result = run(
        [] {
            L::log_startup("run.log", false);
            // Switched off before the first message, so nothing is written to the file. Start-up
            // without append and the shut-down must then both leave the old bytes alone; the
            // earlier content is given up only when a line is really written.
            L::log_inactivate_file();
            L::log_msg("screen only");
            L::log_shutdown();
        },
        dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "screen only\r\n");
    EXPECT_EQ(dir.read("run.log"), old_content);
}

TEST(Logger_Log_File, EachLineIsInTheFileWhenTheMessageReturns) {
    Scratch_Directory dir;
    const std::string path = dir.file("run.log");
    auto result = run(
        [&] {
            L::log_startup("run.log", false);
            L::log_msg("one");
            // The file is read from inside the child, while the log is still in use and before the
            // final flush in run. What stands between the brackets is therefore what another
            // program, or a look at the log after a crash, would find at that moment.
            say("[" + test_support::read_file(path) + "]");
            L::log_msg("two");
            say("[" + test_support::read_file(path) + "]");
        },
        dir.path());
    EXPECT_EQ(result.out, "one\r\n[one\r\n]\r\ntwo\r\n[one\r\ntwo\r\n]\r\n");
}

TEST(Logger_Log_File, FreeUnitSkipsConnectedAndReservedNumbers) {
    Scratch_Directory dir;
    auto result = run(
        [] {
            // With 1 to 4, 7 and 8 taken, the lowest numbers left are 5, 6, 9 and 10. The search
            // must pass over 5, 6 and 9 although the test has not opened them, and so ends at 10.
            for (int unit : {1, 2, 3, 4, 7, 8}) record::open_unit(unit, "taken." + std::to_string(unit), false);
            L::log_startup("run.log");
            say("unit", L::log_get_unit());
        },
        dir.path());
    EXPECT_EQ(result.out, "unit=10\r\n");
}

TEST(Logger_Log_File, NoFreeUnitLogsOnStandardError) {
    Scratch_Directory dir;
    auto result = run(
        [] {
            // Takes 97 numbers, leaving out the three that the logger passes over itself. The
            // search must give up after 100, or it would find a free number beyond.
            for (int unit = 1; unit <= 100; ++unit)
                if (unit != 5 && unit != 6 && unit != 9)
                    record::open_unit(unit, "taken." + std::to_string(unit), false);
            L::log_startup("run.log");
            say("unit", L::log_get_unit());
            L::log_msg("to both");
        },
        dir.path());
    EXPECT_EQ(result.status, 0);
    // The notice appears on standard output and the file channel falls back to unit 0, standard
    // error. Start-up still returns, so the message that follows shows once on each stream and
    // run.log is never created.
    EXPECT_EQ(result.out, crlf(" Logging: No free logical unit for log file\nunit=0\nto both\n"));
    EXPECT_EQ(result.err, "to both\r\n");
    EXPECT_FALSE(dir.exists("run.log"));
}

TEST(Logger_Log_File, ShutdownKeepsTheUnitNumber) {
    // After shut-down the file channel writes on the closed number, which
    // then connects to a file of its own.
    Scratch_Directory dir;
    auto result = run(
        [] {
            L::log_startup("run.log");
            L::log_msg("logged");
            // Shut-down ends the connection to run.log but keeps the number 1 and leaves both
            // channels on. That is why the next message goes to fort.1 as well as to the screen,
            // and why run.log ends with the line logged before.
            L::log_shutdown();
            say("initialized", L::log_isinitialized());
            say("unit", L::log_get_unit());
            L::log_msg("after");
        },
        dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, crlf("logged\ninitialized=F\nunit=1\nafter\n"));
    EXPECT_EQ(dir.read("run.log"), "logged\r\n");
    EXPECT_EQ(dir.read("fort.1"), "after\r\n");
}

TEST(Logger_Log_File, RestartAfterShutdown) {
    Scratch_Directory dir;
    auto result = run(
        [] {
            L::log_startup("a.log");
            L::log_msg("in a");
            L::log_shutdown();
            // After a shut-down a new start-up is accepted, without the error that a second
            // start-up gives while the logger is still initialized. Each file must hold only the
            // message logged while it was the current one.
            L::log_startup("b.log");
            L::log_msg("in b");
        },
        dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("a.log"), "in a\r\n");
    EXPECT_EQ(dir.read("b.log"), "in b\r\n");
}

TEST(Logger_Log_File, SecondStartUp) {
    // The spelling is the logger's own output and is compared byte for byte; correcting it here
    // alone breaks the test.
    const std::string message = "Logger is allready initialized in log_startup.";
    Scratch_Directory dir;
    auto stopped = run(
        [] {
            L::log_startup("first.log");
            L::log_startup("second.log");
            say(not_reached);
        },
        dir.path());
    // The logger ends the run with status 0 even for an error, so the status cannot tell this from
    // a normal end. The printed message, the absent marker text and the absent second.log do.
    EXPECT_EQ(stopped.status, 0);
    EXPECT_EQ(stopped.err, "");
    EXPECT_EQ(stopped.out, error_lines(message));
    EXPECT_FALSE(dir.exists("second.log"));

    Scratch_Directory dir2;
    auto going_on = run(
        [] {
            // With stop-on-error off the refused start-up reports and returns. The logger then
            // goes on with first.log on unit 1, and the second name leaves no trace on disk.
            L::log_set_stoponerror(false);
            L::log_startup("first.log");
            L::log_startup("second.log");
            say("unit", L::log_get_unit());
            L::log_msg("still first");
        },
        dir2.path());
    EXPECT_EQ(going_on.status, 0);
    EXPECT_EQ(going_on.out, error_lines(message) + crlf("unit=1\nstill first\n"));
    EXPECT_EQ(dir2.read("first.log"), "still first\r\n");
    EXPECT_FALSE(dir2.exists("second.log"));
}

// ---------------------------------------------------------------------------
// File channel on a unit chosen by number

TEST(Logger_File_Unit, UnconnectedNumberWritesFortFile) {
    // Nothing connects unit 42 beforehand, so the first message opens fort.42 and replaces its
    // older, longer content. The second message must continue that file: the expected bytes hold
    // both lines and no rest of the old text.
    Scratch_Directory dir;
    dir.write("fort.42", "an older and longer content\r\n");
    auto result = run(
        [] {
            L::log_configure_integer("logfileunit", 42);
            say("unit", L::log_get_unit());
            L::log_msg("a");
            L::log_msg("b  ");
        },
        dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, crlf("unit=42\na\nb\n"));
    EXPECT_EQ(dir.read("fort.42"), "a\r\nb\r\n");
}

TEST(Logger_File_Unit, ConnectedNumberAppendsToItsFile) {
    Scratch_Directory dir;
    dir.write("other.log", old_content);
    auto result = run(
        [] {
            // Here the test opens the unit itself, with appending, and gives the logger only the
            // number. The messages must follow the old content in other.log, and no fort.12 is
            // involved.
            record::open_unit(12, "other.log", true);
            L::log_configure_integer("logfileunit", 12);
            L::log_msg("a");
            L::log_msg("b");
        },
        dir.path());
    EXPECT_EQ(result.out, crlf("a\nb\n"));
    EXPECT_EQ(dir.read("other.log"), old_content + "a\r\nb\r\n");
}

TEST(Logger_File_Unit, StandardErrorUnit) {
    auto result = run([] {
        // Unit 0 is standard error, so the two channels part: the same lines appear once on each
        // stream.
        L::log_configure_integer("logfileunit", 0);
        L::log_msg("both streams");
        L::log_msg("again");
    });
    EXPECT_EQ(result.out, crlf("both streams\nagain\n"));
    EXPECT_EQ(result.err, crlf("both streams\nagain\n"));
}

// ---------------------------------------------------------------------------
// Options

TEST(Logger_Options, TextOptions) {
    const std::string sixty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567";
    ASSERT_EQ(sixty.size(), 60u);
    auto result = run([&] {
        L::log_configure_character("level_string_volume", sixty);
        L::log_configure_character("level_string_section", "sec");
        // The length of the receiving text decides how much comes back. Of the 60 characters
        // stored, 50 fit the first text and 10 the second, the 55-character one is filled up with
        // blanks, and an empty one stays empty without an error.
        std::string v50(50, '?'), v10(10, '?'), v55(55, '?'), empty;
        L::log_cget_character("level_string_volume", v50);
        L::log_cget_character("level_string_volume  ", v10);
        L::log_cget_character("level_string_chapter", v55);
        L::log_cget_character("level_string_volume", empty);
        say("[" + v50 + "]");
        say("[" + v10 + "]");
        say("[" + v55 + "]");
        say("[" + empty + "]");
        L::log_configure_character("level_string_subsection", "sub");
        L::log_cget_character("level_string_section", v10);
        say("[" + v10 + "]");
        // The stored texts do not change the delimiter lines.
        L::log_inactivate_file();
        L::log_delimiter(1);
        L::log_delimiter(2);
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, crlf("[" + sixty.substr(0, 50) + "]\n" +  //
                               "[" + sixty.substr(0, 10) + "]\n" +  //
                               "[" + padded("sec", 55) + "]\n" +    //
                               "[]\n" +                             //
                               "[sub       ]\n" +                   //
                               " ===============\n"                 //
                               " ---------------\n"));
}

TEST(Logger_Options, LogicalAndIntegerOptionsRoundTrip) {
    auto result = run([] {
        L::log_configure_logical("stoponerror", false);
        L::log_configure_logical("writeonstdout", false);
        // The number is only stored: -7 comes back unchanged, and no message is logged that would
        // have to use it as a unit. The trailing blanks of the option name do not count.
        L::log_configure_integer("logfileunit  ", -7);
        for (const char* option : {"stoponerror", "writeonstdout", "writeonlogfile"}) {
            bool value = true;
            L::log_cget_logical(option, value);
            // Still prints although writeonstdout is off, because say writes to the unit directly
            // and does not pass through the logger's switches.
            say(option, value);
        }
        std::int32_t unit = 0;
        L::log_cget_integer("logfileunit", unit);
        say("logfileunit", unit);
    });
    EXPECT_EQ(result.out, crlf("stoponerror=F\nwriteonstdout=F\nwriteonlogfile=T\nlogfileunit=-7\n"));
}

TEST(Logger_Options, ResetKeepsUnitStopOnErrorAndTexts) {
    auto result = run([] {
        L::log_set_stoponerror(false);
        L::log_configure_integer("logfileunit", 42);
        L::log_configure_character("level_string_volume", "kept");
        L::log_inactivate_screen();
        L::log_inactivate_file();
        L::log_configure_logical("timestamp", true);
        // Puts back the three switches changed above: both channels on, time stamp off.
        // Stop-on-error, the unit number 42 and the stored text have to survive.
        L::log_reset();
        bool value = true;
        L::log_cget_logical("stoponerror", value);
        say("stoponerror", value);
        for (const char* option : {"timestamp", "writeonstdout", "writeonlogfile"}) {
            L::log_cget_logical(option, value);
            say(option, value);
        }
        say("unit", L::log_get_unit());
        std::string text(6, '?');
        L::log_cget_character("level_string_volume", text);
        say("[" + text + "]");
    });
    EXPECT_EQ(result.out, crlf("stoponerror=F\ntimestamp=F\nwriteonstdout=T\nwriteonlogfile=T\nunit=42\n[kept  ]\n"));
}

// A call with an option name the logger does not know, and the report it must print. The tests pad
// the message because the logger prints its 500-character buffer whole, trailing blanks included.
struct Unknown_Option_Case {
    const char* name;
    std::function<void()> call;
    std::string message;  // before its padding to 500 characters
};

// Names must match in case and in leading blanks, and an option of another type counts as unknown.
// The report repeats name and text value as given, trailing blanks included. Logicals and integers
// stand right-justified in five places: -42 gets two blanks before it, -9999 just fits, and 123456
// becomes five asterisks.
std::vector<Unknown_Option_Case> unknown_option_cases() {
    return {
        {"logical, other case", [] { L::log_configure_logical("TimeStamp", true); },
         "Unknown option TimeStamp for value     T in log_configure_logical"},
        {"logical, leading blank", [] { L::log_configure_logical(" timestamp", false); },
         "Unknown option  timestamp for value     F in log_configure_logical"},
        {"logical, integer option", [] { L::log_configure_logical("logfileunit", true); },
         "Unknown option logfileunit for value     T in log_configure_logical"},
        {"integer, too wide", [] { L::log_configure_integer("unit", 123456); },
         "Unknown option unit for value ***** in log_configure_integer"},
        {"integer, negative, name with blanks", [] { L::log_configure_integer("timestamp  ", -42); },
         "Unknown option timestamp   for value   -42 in log_configure_integer"},
        {"integer, widest that fits", [] { L::log_configure_integer("x", -9999); },
         "Unknown option x for value -9999 in log_configure_integer"},
        {"character", [] { L::log_configure_character("level_string", " a b  "); },
         "Unknown option level_string for value  a b   in log_configure_character"},
        {"cget logical",
         [] {
             bool value = false;
             L::log_cget_logical("logfileunit", value);
         },
         "Unknown option logfileunit in log_cget_logical"},
        {"cget integer",
         [] {
             std::int32_t value = 0;
             L::log_cget_integer("stoponerror ", value);
         },
         "Unknown option stoponerror  in log_cget_integer"},
        {"cget character",
         [] {
             std::string value(50, ' ');
             L::log_cget_character("level_string_Volume", value);
         },
         "Unknown option level_string_Volume in log_cget_character"},
        {"empty name", [] { L::log_configure_logical("", true); },
         "Unknown option  for value     T in log_configure_logical"},
    };
}

// Stop-on-error is on by default, so the call reports and ends the process, again with status 0.
TEST(Logger_Options, UnknownOptionStopsTheRun) {
    for (const auto& c : unknown_option_cases()) {
        auto result = run([&] {
            c.call();
            say(not_reached);
        });
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        EXPECT_EQ(result.out, error_lines(padded(c.message, 500))) << c.name;
    }
}

TEST(Logger_Options, UnknownOptionReturnsWithoutStopOnError) {
    for (const auto& c : unknown_option_cases()) {
        auto result = run([&] {
            L::log_configure_logical("stoponerror", false);
            c.call();
            L::log_msg("going on");
        });
        EXPECT_EQ(result.status, 0) << c.name;
        // The report appears once while the message after it appears twice: errors go straight to
        // standard output, not through the two channels.
        EXPECT_EQ(result.out, error_lines(padded(c.message, 500)) + crlf("going on\ngoing on\n")) << c.name;
    }
}

TEST(Logger_Options, UnknownOptionLeavesTheStateAndOutputUnchanged) {
    auto result = run([] {
        L::log_set_stoponerror(false);
        bool flag = true;
        std::int32_t number = 77;
        std::string text = "untouched";
        L::log_cget_logical("nope", flag);
        L::log_cget_integer("nope", number);
        L::log_cget_character("nope", text);
        // Names close to real options must not be taken for them: the unit has to stay 6 and the
        // screen switch on, just as the three failed queries above must leave their variables as
        // they were.
        L::log_configure_integer("logfilenumber", 12);
        L::log_configure_logical("writeonscreen", false);
        say("flag", flag);
        say("number", number);
        say(text);
        say("unit", L::log_get_unit());
        say("screen", L::activate_screen);
    });
    // Five error reports come first, and only the lines after them matter here. The size check
    // guards the subtraction below: with a shorter output the unsigned difference would wrap round
    // and substr would throw.
    const std::string out = result.out;
    const std::string tail = crlf("flag=T\nnumber=77\nuntouched\nunit=6\nscreen=T\n");
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

TEST(Logger_Options, UnknownOptionMessageAtTheBufferLimit) {
    // "Unknown option " + name + " in log_cget_logical" is 500 characters.
    const std::string fits(500 - 15 - 20, 'n');
    auto full = run([&] {
        bool value = false;
        L::log_cget_logical(fits, value);
    });
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(full.out, error_lines("Unknown option " + fits + " in log_cget_logical"));

    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // Reports that do not fit: 501 characters in the first case, 15 + 4 + 11 + 480 + 27 = 537 in
    // the second, over 5000 in the third. Instead of cutting the text, the run ends with status 2,
    // with nothing on standard output and the termination notice on standard error.
    const Case too_long[] = {
        {"option name",
         [&] {
             bool value = false;
             L::log_cget_logical(fits + "n", value);
         }},
        {"text value", [] { L::log_configure_character("nope", std::string(480, 'v')); }},
        {"very long name", [] { L::log_configure_integer(std::string(5000, 'n'), 1); }},
    };
    for (const auto& c : too_long) {
        auto result = run([&] {
            c.call();
            say(not_reached);
        });
        EXPECT_EQ(result.status, 2) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_NE(result.err.find("Error termination."), std::string::npos) << c.name << ": " << result.err;
    }
}

// ---------------------------------------------------------------------------
// Delimiters

TEST(Logger_Delimiter, Levels) {
    struct Case {
        std::int32_t level;
        char fill;
    };
    // Three of the four stored level strings start as hyphens, yet levels 3 and 4 draw asterisks
    // and plus signs: the lines have characters of their own.
    const Case cases[] = {{1, '='}, {2, '-'}, {3, '*'}, {4, '+'}};
    for (const auto& c : cases) {
        auto result = run([&] { L::log_delimiter(c.level); });
        const std::string line = " " + std::string(15, c.fill) + "\r\n";
        EXPECT_EQ(result.status, 0) << c.level;
        EXPECT_EQ(result.out, line + line) << c.level;
    }
    // Without an argument the line is that of level 1.
    auto by_default = run([] { L::log_delimiter(); });
    EXPECT_EQ(by_default.out, crlf(" ===============\n ===============\n"));
}

TEST(Logger_Delimiter, IntoTexts) {
    auto result = run([] {
        // A delimiter is 16 characters long, one blank and 15 signs. The first text holds it
        // exactly, the second gets four blanks behind it.
        std::string exact(16, '?'), wider(20, '?');
        L::log_get_delimiter(3, exact);
        L::log_get_delimiter(4, wider);
        say("[" + exact + "]");
        say("[" + wider + "]");
    });
    EXPECT_EQ(result.out, crlf("[ ***************]\n[ +++++++++++++++    ]\n"));

    auto too_short = run([] {
        // One character too short. Unlike log_cget_character, which cuts its text to the receiver,
        // this call ends the run with status 2.
        std::string text(15, '?');
        L::log_get_delimiter(1, text);
        say(not_reached);
    });
    EXPECT_EQ(too_short.status, 2);
    EXPECT_EQ(too_short.out, "");
    EXPECT_NE(too_short.err.find("Error termination."), std::string::npos) << too_short.err;
}

TEST(Logger_Delimiter, BadLevelStopsTheRun) {
    struct Case {
        std::int32_t level;
        bool stop_on_error;
        const char* out;
    };
    // The level is printed right-justified in 12 places, so 0 has 11 blanks before it and -12 has
    // nine, and an empty line follows. The report comes once, not once per channel.
    const Case cases[] = {
        {0, true, " Bad value for the message level:           0\n\n"},
        {5, true, " Bad value for the message level:           5\n\n"},
        {-12, true, " Bad value for the message level:         -12\n\n"},
        // Whatever stop-on-error says.
        {5, false, " Bad value for the message level:           5\n\n"},
    };
    for (const auto& c : cases) {
        auto result = run([&] {
            // Set before the bad call so that the last case can show the difference from unknown
            // options: a bad level ends the run even with stop-on-error off, still with status 0.
            L::log_set_stoponerror(c.stop_on_error);
            L::log_delimiter(c.level);
            say(not_reached);
        });
        EXPECT_EQ(result.status, 0) << c.level;
        EXPECT_EQ(result.err, "") << c.level;
        EXPECT_EQ(result.out, crlf(c.out)) << c.level;
    }
}

}  // namespace
