// Faults around the built program: the end of standard input at every
// console read, decks that cannot be read or hold odd bytes, output that
// cannot be created or written, tables that cannot be allocated, and a block
// of more than ten million records. Each run must end in the documented way
// (status, last report line) without losing what was already complete.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Child_Process.hpp"
#include "Transcript.hpp"

// AddressSanitizer and ThreadSanitizer reserve more address space than the
// small limits of some tests allow.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define A2M_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define A2M_UNDER_SANITIZER 1
#endif
#endif

namespace {

using namespace test_support;

const std::string log_lines = "ERROR OCCUR!\r\nERROR OCCUR!\r\n";
const std::string termination = "Error termination.\r\n";

// A report whose pause met the end of input: everything up to the prompt,
// nothing logged.
std::string report_cut() {
    std::string report = report_s();
    return report.substr(0, report.size() - log_lines.size());
}

// Banner and the file-name prompt of a run without -i.
std::string opening_prompt() {
    return banner() + line("    Reading inp file....") + line("    Please enter the name of Abaqus inp file.") +
           line("    (for example: abaqus.inp or X:\\abaqus.inp)");
}

const std::string plane_deck =
    "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n"
    "*Element, type=CPS4R\n1, 1, 2, 3, 4\n"
    "*Elset, elset=all, generate\n1, 1, 1\n";
const std::string plane_nodes = node_record({0, 0}) + node_record({1, 0}) + node_record({1, 1}) + node_record({0, 1});
const std::string plane_elements = element_record({1, 2, 3, 4}, 1);
const std::string plane_run = opening("model") + node_stage_head() + node_stage_tail(2, 4) + element_stage(2, 1, 4);

// True when the program runs through a launcher (a Windows build under
// Wine): cases that rest on Linux file types, limits or names are skipped
// (the case tables mark them `linux_only`).
bool under_launcher() {
    const char* launcher = std::getenv("A2M_LAUNCHER");
    return launcher != nullptr && *launcher != '\0';
}

void expect_report(const Child_Result& result, int status, const std::string& message) {
    EXPECT_EQ(result.status, status) << result.err;
    EXPECT_NE(result.err.find("Run-time error: " + message), std::string::npos) << result.err;
    EXPECT_TRUE(result.err.ends_with("\r\n" + termination)) << result.err;
}

// What an output file must be after the run: absent, or these bytes.
using File_State = std::optional<std::string>;

void expect_file(const Scratch_Directory& dir, const std::string& name, const File_State& state) {
    if (state) EXPECT_EQ(dir.read(name), *state) << name;
    else EXPECT_FALSE(dir.exists(name)) << name << " exists";
}

TEST(Fault, EndOfInputAtEachConsoleRead) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
        std::string expected_out;
        File_State node_file, elem_file;
        std::string deck = plane_deck;
    };
    const std::string prompt = opening_prompt();
    // The report names the read that met the end of input.
    const std::string at_prompt = "(reading the deck's name at the prompt)\r\n";
    const std::string at_pause = "(waiting for Enter after an error report)\r\n";
    const std::string at_close = "(waiting for Enter at the closing pause)\r\n";
    const std::string missing_name = line("    Abaqus inp file was not found!");
    const std::string again = line("    Please enter again:");
    std::string ten_missing, ten_output = prompt;
    for (int k = 1; k <= 10; ++k) {
        ten_missing += "missing-" + std::to_string(k) + ".inp\n";
        ten_output += missing_name + (k < 10 ? again : line("    Failed to read Abaqus inp file after ten tries!"));
    }
    const std::string does_not_exist = line("    ERROR :: the Abaqus inp file does not exsist!");
    const std::string two_illegal_nodes = replaced(replaced(plane_deck, "2, 1., 0.", "2, 1."), "3, 1., 1.", "3");
    const Case cases[] = {
        {"the file-name prompt, first try", {}, "", prompt, std::nullopt, std::nullopt},
        {"the file-name prompt, third try",
         {},
         "a.inp\nb.inp\n",
         prompt + missing_name + again + missing_name + again,
         std::nullopt,
         std::nullopt},
        {"the pause after ten names", {}, ten_missing, ten_output + report_cut(), std::nullopt, std::nullopt},
        {"the pause for a missing deck",
         {"-i", "missing.inp"},
         "",
         banner() + line("    Reading inp file....") + does_not_exist + report_cut(),
         std::nullopt,
         std::nullopt},
        {"the pause for a wrong suffix",
         {"-i", "model.txt"},
         "",
         banner() + line("    Reading inp file....") +
             line("    ERROR :: please check keywords filename suffix (supposed to be *.inp)!") + report_cut(),
         std::nullopt,
         std::nullopt},
        {"the pause for an illegal node line",
         {"-i", "model.inp"},
         "",
         opening("model") + node_stage_head() + line(illegal_line) + report_cut(),
         std::nullopt,
         std::nullopt,
         two_illegal_nodes},
        {"the second pause for an illegal node line",
         {"-i", "model.inp"},
         "\n",
         opening("model") + node_stage_head() + line(illegal_line) + report_s() + line(illegal_line) + report_cut(),
         std::nullopt,
         std::nullopt,
         two_illegal_nodes},
        {"the pause for no nodes",
         {"-i", "model.inp"},
         "",
         opening("model") + node_stage_head() + count_line("    Dimension: ", 0) +
             line("    Error :: no legal nodes found in Abaqus *.inp file!") +
             line("    Note :: the deck has *NODE at line 1; keywords are matched in exact case: run with "
                  "--ignore-case.") +
             report_cut(),
         std::nullopt,
         std::nullopt,
         replaced(plane_deck, "*Node", "*NODE")},
        {"the pause for an illegal element line",
         {"-i", "model.inp"},
         "",
         opening("model") + node_stage_head() + node_stage_tail(2, 4) + line("    Extracting element nodes....") +
             line(illegal_line) + report_cut(),
         plane_nodes,
         std::nullopt,
         replaced(plane_deck, "1, 1, 2, 3, 4", "1, 1, 2, 3")},
        {"the pause for no elements",
         {"-i", "model.inp"},
         "",
         opening("model") + node_stage_head() + node_stage_tail(2, 4) + line("    Extracting element nodes....") +
             line("    Error :: no legal elements found in Abaqus *.inp file!") +
             line("    Note :: the deck has *ELEMENT at line 6; keywords are matched in exact case: run with "
                  "--ignore-case.") +
             report_cut(),
         plane_nodes,
         std::nullopt,
         replaced(plane_deck, "*Element", "*ELEMENT")},
        {"the closing pause", {"-i", "model.inp"}, "", plane_run + closing(), plane_nodes, plane_elements},
        // Text without its line feed is no line: Enter was never pressed.
        {"the closing pause, text without Enter", {"-i", "model.inp"}, "x", plane_run + closing(), plane_nodes, plane_elements},
        {"the file-name prompt, a name without Enter", {}, "model.inp", prompt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Directory dir;
        dir.write("model.inp", c.deck);
        dir.write("model.txt", c.deck);
        auto result = run_program(c.arguments, c.input, dir.path());
        expect_report(result, 2, "End of file");
        const std::string& place = c.expected_out.ends_with(closing())      ? at_close
                                   : c.expected_out.ends_with(report_cut()) ? at_pause
                                                                            : at_prompt;
        EXPECT_NE(result.err.find(place), std::string::npos) << result.err;
        EXPECT_EQ(result.out, c.expected_out);
        expect_file(dir, "model.node", c.node_file);
        expect_file(dir, "model.elem", c.elem_file);
    }
}

// A Unix socket at the deck's path: it exists, but opening it fails, for
// root as well.
void make_socket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

TEST(Fault, DecksThatCannotBeRead) {
    struct Case {
        const char* what;
        std::function<void(const Scratch_Directory&)> make_deck;
        std::string reason;  // the system's reason in the report
        bool linux_only = false;
    };
    const Case cases[] = {
        {"a directory", [](const Scratch_Directory& dir) { ASSERT_EQ(mkdir(dir.file("model.inp").c_str(), 0755), 0); },
         "Is a directory"},
        // Wine shows a Unix socket to a Windows program as no file at all.
        {"a socket", [](const Scratch_Directory& dir) { make_socket(dir.file("model.inp")); },
         "No such device or address", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (under_launcher() && c.linux_only) continue;
        Scratch_Directory dir;
        c.make_deck(dir);
        // The deck exists and ends in .inp, so nothing is asked before its open.
        auto result = run_program({"-i", "model.inp"}, "", dir.path());
        expect_report(result, 2, "Cannot open file 'model.inp': " + c.reason);
        EXPECT_EQ(result.out, opening("model"));
        expect_file(dir, "model.node", std::nullopt);
        expect_file(dir, "model.elem", std::nullopt);
    }
}

TEST(Fault, DeckWithoutReadPermission) {
    // Root reads a file whatever its permission bits: run as root, the
    // program runs as another user, in a folder that user may search.
    if (geteuid() == 0 && under_launcher()) GTEST_SKIP() << "Wine's prefix belongs to root";
    if (geteuid() == 0 && !runs_as_another_user()) GTEST_SKIP() << "root, and no user \"nobody\" to run as";
    Scratch_Directory dir;
    dir.write("model.inp", plane_deck);
    ASSERT_EQ(chmod(dir.file("model.inp").c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    Run_Options options;
    options.as_another_user = true;
    auto result = run_program({"-i", "model.inp"}, "", dir.path(), options);
    expect_report(result, 2, "Cannot open file 'model.inp': Permission denied");
    EXPECT_EQ(result.out, opening("model"));
}

TEST(Fault, DecksWithNothingToConvert) {
    // Empty, or nothing but blank and comment lines, or a pipe nobody
    // writes to. All give a deck of no lines: both stages report,
    // both files are created empty, and the run goes to its end with the
    // status of a deck with problems.
    struct Case {
        const char* what;
        std::function<void(const Scratch_Directory&)> make_deck;
        bool linux_only = false;
    };
    const Case cases[] = {
        {"empty", [](const Scratch_Directory& dir) { dir.write("model.inp", ""); }},
        {"zero retained lines",
         [](const Scratch_Directory& dir) { dir.write("model.inp", "** comment\n\n   \r\n   ** indented\r   \n"); }},
        // A named pipe that nobody writes to: it must not hold the run.
        {"a named pipe without a writer",
         [](const Scratch_Directory& dir) { ASSERT_EQ(mkfifo(dir.file("model.inp").c_str(), 0644), 0); }, true},
    };
    const std::string expected =
        opening("model") + node_stage_head() + node_stage_tail(0, 0) + element_stage(0, 0, 0) + closing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (under_launcher() && c.linux_only) continue;
        Scratch_Directory dir;
        c.make_deck(dir);
        auto result = run_program({"-i", "model.inp"}, "\n\n\n", dir.path());
        EXPECT_EQ(result.status, 3) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, expected);
        expect_file(dir, "model.node", "");
        expect_file(dir, "model.elem", "");
    }
}

TEST(Fault, OutputThatCannotBeCreatedOrWritten) {
    if (under_launcher()) GTEST_SKIP() << "a Windows build names the folder under a drive letter";
    struct Case {
        const char* what;
        std::string file;    // the output file that is made to fail
        std::string target;  // what it is a symbolic link to
        std::string message;
        std::string expected_out;
        File_State node_file;
    };
    const std::string after_nodes = opening("model") + node_stage_head() + node_stage_tail(2, 4);
    const Case cases[] = {
        {"node file in a missing folder", "model.node", "missing/model.node",
         "Cannot open file '@/model.node': No such file or directory", after_nodes, std::nullopt},
        {"element file in a missing folder", "model.elem", "missing/model.elem",
         "Cannot open file '@/model.elem': No such file or directory", plane_run, plane_nodes},
        {"node file on a full device", "model.node", "/dev/full",
         "Cannot write file '@/model.node': No space left on device", after_nodes, std::nullopt},
        {"element file on a full device", "model.elem", "/dev/full",
         "Cannot write file '@/model.elem': No space left on device", plane_run, plane_nodes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Directory dir;
        dir.write("model.inp", plane_deck);
        ASSERT_EQ(symlink(c.target.c_str(), dir.file(c.file).c_str()), 0);
        auto result = run_program({"-i", "model.inp"}, "\n", dir.path());
        std::string message = c.message;
        message.replace(message.find('@'), 1, std::filesystem::canonical(dir.path()).string());
        expect_report(result, 2, message);
        EXPECT_EQ(result.out, c.expected_out);
        EXPECT_EQ(result.out.find("Congratulations"), std::string::npos);
        if (c.node_file) expect_file(dir, "model.node", c.node_file);
    }
}

TEST(Fault, StandardOutputOnAFullDevice) {
    Scratch_Directory dir;
    dir.write("model.inp", plane_deck);
    Run_Options options;
    options.output_file = "/dev/full";
    auto result = run_program({"-i", "model.inp"}, "\n", dir.path(), options);
    EXPECT_EQ(result.status, 2) << result.err;
    expect_report(result, 2, "Cannot write standard output: No space left on device");
    // The run stops at its first line: no stage is reached.
    expect_file(dir, "model.node", std::nullopt);
}

// A deck of `count` node lines that take no value ("/" ends the reading)
// but count `items` items, so that they are legal and small.
[[maybe_unused]] void write_node_block(const std::string& path, const std::string& head, long count, int items,
                                       const std::string& tail) {
    std::string data_line = "/" + std::string(static_cast<std::size_t>(items - 1), ',') + "\n";
    std::string chunk;
    for (int k = 0; k < 65536; ++k) chunk += data_line;
    std::ofstream stream(path, std::ios::binary);
    stream << head;
    for (long done = 0; done < count; done += 65536) {
        long lines = std::min<long>(65536, count - done);
        stream.write(chunk.data(), static_cast<std::streamsize>(lines) * static_cast<std::streamsize>(data_line.size()));
    }
    stream << tail;
}

TEST(Fault, TablesThatCannotBeAllocated) {
#ifdef A2M_UNDER_SANITIZER
    GTEST_SKIP() << "a sanitizer cannot run under a small address-space limit";
#else
    if (under_launcher()) GTEST_SKIP() << "Wine cannot start under a small address-space limit";
    // The deck is read in windows and only one material number per element
    // is held: a table of them larger than the whole address space the run
    // is given fails, while everything before it fits easily.
    constexpr std::size_t limit = std::size_t{80} << 20;
    Scratch_Directory dir;
    // Element lines that give no node numbers ("/" ends a list): all name
    // the missing node 0.
    write_node_block(dir.file("model.inp"), "*Node\n1, 0., 0.\n*Element\n", 21'000'000, 5, "");
    Run_Options options;
    options.address_space_limit = limit;
    auto result = run_program({"-i", "model.inp"}, "\n", dir.path(), options);
    expect_report(result, 1, "Error allocating ");
    EXPECT_NE(result.err.find("(allocating the element materials)"), std::string::npos) << result.err;
    EXPECT_EQ(result.out,
              opening("model") + node_stage_head() + node_stage_tail(2, 1) + line("    Extracting element nodes....") +
                  count_line("    Number of elements: ", 21'000'000) + count_line("    Number of DOFs: ", 2) +
                  line("    Error :: 21000000 element lines refer to nodes that no *Node line defines, "
                       "the first: \"/,,,,\"") +
                  report_s());
    expect_file(dir, "model.node", node_record({0, 0}));
    expect_file(dir, "model.elem", std::nullopt);
#endif
}

TEST(Fault, LargeDecksConvertUnderAnAddressSpaceLimit) {
#ifdef A2M_UNDER_SANITIZER
    GTEST_SKIP() << "a sanitizer cannot run under a small address-space limit";
#else
    if (under_launcher()) GTEST_SKIP() << "Wine cannot start under a small address-space limit";
    // Decks, and node and element tables with the deck, larger than the
    // whole address space the run is given: the deck is read in windows and
    // written as it is read (the limit leaves room for the windows and the
    // output blocks of every thread).
    constexpr std::size_t limit = std::size_t{128} << 20;
    struct Case {
        const char* what;
        std::function<void(const Scratch_Directory&)> make_deck;
        std::string expected_out;
        std::string input;
        std::size_t node_records, elem_records;
        std::string node_record_bytes, elem_record_bytes;
    };
    const Case cases[] = {
        {"a deck of 200 MB",
         [](const Scratch_Directory& dir) {
             // A sparse file: 200 MB of NUL bytes, read as one line.
             dir.write("model.inp", "");
             ASSERT_EQ(truncate(dir.file("model.inp").c_str(), off_t{200} << 20), 0);
         },
         opening("model") + node_stage(0, 0) + element_stage(0, 0, 0) + closing(), "\n\n\n", 0, 0, "", ""},
        {"4,000,000 solid nodes (96 MB of coordinates)",
         [](const Scratch_Directory& dir) {
             // Labels 1, 2, 3, ... (no label map), coordinates left empty.
             std::string text = "*Node\n";
             for (int k = 1; k <= 4'000'000; ++k) text.append(std::to_string(k)).append(",,,/\n");
             dir.write("model.inp", text);
         },
         opening("model") + node_stage(3, 4'000'000) + element_stage(0, 0, 4'000'000) + closing(), "\n\n", 4'000'000, 0,
         node_record({0, 0, 0}), ""},
        {"3,000,000 hexahedra (96 MB of node numbers)",
         [](const Scratch_Directory& dir) {
             write_node_block(dir.file("model.inp"), "*Node\n1, 0., 0., 0.\n*Element\n", 3'000'000, 9, "");
         },
         opening("model") + node_stage(3, 1) +
             replaced(element_stage(3, 3'000'000, 1), line("    Saving elem file to *.elem...."),
                      line("    Error :: 3000000 element lines refer to nodes that no *Node line defines, the first: "
                           "\"/,,,,,,,,\"") +
                          report_s() + line("    Saving elem file to *.elem....")) +
             closing(),
         "\n\n", 1, 3'000'000, node_record({0, 0, 0}), element_record({0, 0, 0, 0, 0, 0, 0, 0}, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Directory dir;
        c.make_deck(dir);
        Run_Options options;
        options.address_space_limit = limit;
        auto result = run_program({"-i", "model.inp"}, c.input, dir.path(), options);
        EXPECT_EQ(result.status, 3) << result.err;
        EXPECT_EQ(result.out, c.expected_out);
        // Every record is the same: the size, the first and the last.
        for (const auto& [name, records, bytes] : {std::tuple{"model.node", c.node_records, c.node_record_bytes},
                                                   std::tuple{"model.elem", c.elem_records, c.elem_record_bytes}}) {
            EXPECT_EQ(std::filesystem::file_size(dir.file(name)), records * bytes.size()) << name;
            if (records == 0) continue;
            std::ifstream stream(dir.file(name), std::ios::binary);
            std::string first(bytes.size(), '\0'), last(bytes.size(), '\0');
            stream.read(first.data(), static_cast<std::streamsize>(first.size()));
            stream.seekg(-static_cast<std::streamoff>(last.size()), std::ios::end);
            stream.read(last.data(), static_cast<std::streamsize>(last.size()));
            EXPECT_EQ(first, bytes) << name;
            EXPECT_EQ(last, bytes) << name;
        }
    }
#endif
}

TEST(Fault, RunsUnderAnAddressSpaceLimitEnd) {
#ifdef A2M_UNDER_SANITIZER
    GTEST_SKIP() << "a sanitizer cannot run under a small address-space limit";
#else
    if (under_launcher()) GTEST_SKIP() << "Wine cannot start under a small address-space limit";
    // Under such limits some worker threads cannot start. The run must
    // still end: converted, or with the allocation report. A run takes well
    // under a second; a hang is ended after a minute.
    constexpr int side = 1000;
    Scratch_Directory dir;
    {
        std::ofstream stream(dir.file("model.inp"), std::ios::binary);
        std::string text = "*Node\n";
        for (int k = 0; k < side * side; ++k)
            text +=
                std::to_string(k + 1) + ", " + std::to_string(k % side) + ".5, " + std::to_string(k / side) + ".25\n";
        text += "*Element, type=CPS4R\n";
        for (int k = 0; k < side - 1; ++k)
            text += std::to_string(k + 1) + ", " + std::to_string(k + 1) + ", " + std::to_string(k + 2) + ", " +
                    std::to_string(k + side + 2) + ", " + std::to_string(k + side + 1) + "\n";
        stream << text;
    }
    for (std::size_t megabytes : {180, 220, 260, 300}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        std::filesystem::remove(dir.file("model.node"));
        std::filesystem::remove(dir.file("model.elem"));
        Run_Options options;
        options.address_space_limit = megabytes << 20;
        options.time_limit_seconds = 60;
        auto result = run_program({"-i", "model.inp"}, "\n", dir.path(), options);
        ASSERT_TRUE(result.status == 0 || result.status == 1) << "status " << result.status << "\n" << result.err;
        if (result.status == 1) {
            expect_report(result, 1, "Error allocating ");
            continue;
        }
        EXPECT_EQ(std::filesystem::file_size(dir.file("model.node")), std::uintmax_t{side * side} * 42);
        EXPECT_EQ(std::filesystem::file_size(dir.file("model.elem")), std::uintmax_t{side - 1} * 52);
        // The last node record: x = 999.5, y = 999.25.
        const std::string nodes = dir.read("model.node");
        EXPECT_EQ(nodes.substr(nodes.size() - 42), "  0.999500000000E+03  0.999250000000E+03\r\n");
    }
#endif
}

TEST(Fault, OddBytesInTheDeck) {
    struct Case {
        const char* what;
        std::string deck;
        std::vector<std::string> arguments = {"-i", "model.inp"};
        std::string base = "model";
        // Expected end: status 0 with these files, or status 2 with this
        // message, the report naming the failing line as it stands.
        std::string message;
        std::string place = "";
        bool linux_only = false;
    };
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"NUL bytes in a heading and a comment",
         "*Heading " + nul + nul + "\n**" + nul + "\n" + plane_deck,
         {"-i", "model.inp"},
         "model",
         ""},
        {"a NUL byte in a coordinate",
         replaced(plane_deck, "3, 1., 1.", "3, 1., 1." + nul),
         {"-i", "model.inp"},
         "model",
         "Bad real number in item 3 of list input",
         "(reading line 3 of the *Node block, \"3, 1., 1." + nul + "\")\r\n"},
        {"invalid UTF-8 in a heading",
         "*Heading \xff\xfe\xc3\x28 \xed\xa0\x80\n" + plane_deck,
         {"-i", "model.inp"},
         "model",
         ""},
        {"invalid UTF-8 in a coordinate",
         replaced(plane_deck, "2, 1., 0.", "2, 1.\xc3, 0."),
         {"-i", "model.inp"},
         "model",
         "Bad real number in item 2 of list input",
         "(reading line 2 of the *Node block, \"2, 1.\xc3, 0.\")\r\n"},
        // Windows file names are UTF-16: these bytes name no file there.
        {"invalid UTF-8 in the deck's name", plane_deck, {"-i", "m\xff\xc3od.inp"}, "m\xff\xc3od", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (under_launcher() && c.linux_only) continue;
        Scratch_Directory dir;
        dir.write(c.arguments[1], c.deck);
        auto result = run_program(c.arguments, "\n", dir.path());
        if (c.message.empty()) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.out, replaced(plane_run, "model", c.base) + closing());
            EXPECT_EQ(dir.read(c.base + ".node"), plane_nodes);
            EXPECT_EQ(dir.read(c.base + ".elem"), plane_elements);
        } else {
            expect_report(result, 2, c.message);
            EXPECT_NE(result.err.find(c.place), std::string::npos) << result.err;
            EXPECT_FALSE(dir.exists(c.base + ".node"));
        }
    }
}

TEST(Fault, HundredMegabyteLines) {
    // A line of 100 MB is cut after its 256th character and the rest of it
    // skipped; leading blanks count towards the cut.
    const std::string long_tail(100 << 20, 'x');
    const std::string long_blanks(100 << 20, ' ');
    struct Case {
        const char* what;
        std::string deck;
        std::string nodes;
    };
    const Case cases[] = {
        {"a node line of 100 MB",
         replaced(plane_deck, "2, 1., 0.", "2, 1., 0." + std::string(247, ' ') + "9, 9, 9" + long_tail), plane_nodes},
        // The blanks fill the first 256 characters: the line is blank, and
        // the comment behind it is dropped with it.
        {"a comment behind 100 MB of blanks", long_blanks + "** not a comment here\n" + plane_deck, plane_nodes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Directory dir;
        dir.write("model.inp", c.deck);
        auto result = run_program({"-i", "model.inp"}, "\n", dir.path());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, plane_run + closing());
        EXPECT_EQ(dir.read("model.node"), c.nodes);
        EXPECT_EQ(dir.read("model.elem"), plane_elements);
    }
}

TEST(Fault, BlockLongerThanTenMillionRecords) {
    // Every record of a long block is converted: 10,000,001 node lines
    // "<label>,0,0" (labels in order), then one element.
    constexpr long count = 10'000'001;
    Scratch_Directory dir;
    {
        std::ofstream stream(dir.file("model.inp"), std::ios::binary);
        stream << "*Node\n";
        std::string chunk;
        for (long label = 1; label <= count; ++label) {
            chunk += std::to_string(label) + ",0,0\n";
            if (chunk.size() > (1u << 20) || label == count) {
                stream << chunk;
                chunk.clear();
            }
        }
        stream << "*Element\n1, 1, 2, 3, 4\n";
    }
    auto result = run_program({"-i", "model.inp"}, "\n", dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              opening("model") + node_stage_head() + node_stage_tail(2, count) + element_stage(2, 1, count) + closing());
    EXPECT_EQ(std::filesystem::file_size(dir.file("model.node")), static_cast<std::uintmax_t>(count) * 42);
    EXPECT_EQ(dir.read("model.elem"), element_record({1, 2, 3, 4}, 0));
}

}  // namespace

namespace {

// A plane strip deck of `count` nodes (labels from `label`, one after the
// other in the order given) and count - 3 elements, read in windows of 1 KB.
struct Strip {
    std::vector<std::int32_t> labels;  // of node lines 1, 2, ...
    std::string line_end = "\n";
    std::string deck() const {
        std::string text = "*Heading" + line_end + "*Node" + line_end;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            if (k % 40 == 7) text += "** a comment amid the nodes" + line_end + "   " + line_end;
            text += std::to_string(labels[k]) + ", " + std::to_string(k) + ".5, -2.25" + line_end;
        }
        text += "*Element, type=CPS4R" + line_end;
        for (std::size_t e = 0; e + 3 < labels.size(); ++e)
            text += std::to_string(e + 1) + ", " + std::to_string(labels[e]) + ", " + std::to_string(labels[e + 1]) +
                    ", " + std::to_string(labels[e + 2]) + ", " + std::to_string(labels[e + 3]) + line_end;
        return text + "*Elset, elset=LEFT, generate" + line_end + "1, 40, 1" + line_end;
    }
    // The files, written out with the reference formatters: element e
    // names the positions e to e + 3.
    std::string nodes() const {
        std::string out;
        for (std::size_t k = 0; k < labels.size(); ++k) out += node_record({static_cast<double>(k) + 0.5, -2.25});
        return out;
    }
    std::string elements() const {
        std::string out;
        for (std::int32_t e = 1; e + 3 <= static_cast<std::int32_t>(labels.size()); ++e)
            out += element_record({e, e + 1, e + 2, e + 3}, e <= 40 ? 1 : 0);
        return out;
    }
    int count() const { return static_cast<int>(labels.size()); }
};

std::vector<std::int32_t> labels_from(std::int32_t first, int count, int step) {
    std::vector<std::int32_t> labels;
    for (int k = 0; k < count; ++k) labels.push_back(first + k * step);
    return labels;
}

}  // namespace

TEST(Fault, WritesThatFailInTheMiddleOfABlock) {
    if (under_launcher()) GTEST_SKIP() << "a file size limit rests on Linux";
    // The files grow past a size limit somewhere in their block, written
    // by several threads: the failure is reported where the file is saved,
    // and the file of an earlier run stays as it was, with no new file left,
    // in either mode; an element file that fails past the new node file
    // leaves the earlier element file empty, so that the node file stands
    // with no element file of another run.
    struct Case {
        const char* what;
        int nodes;
        std::size_t limit;
        const char* failing;  // the file whose write fails
        bool whole_model = false;
    };
    const Case cases[] = {
        {"node file", 2000, 64 << 10, "model.node"},     // 84,000 bytes of nodes
        {"element file", 1000, 48 << 10, "model.elem"},  // 42,000 of nodes, 51,844 of elements
        {"whole model, node file", 2000, 64 << 10, "model.node", true},
        {"whole model, element file", 1000, 48 << 10, "model.elem", true},
    };
    Run_Options options;
    options.environment = {"A2M_WINDOW_BYTES=4096"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Strip strip{labels_from(1, c.nodes, 1)};
        Scratch_Directory dir;
        dir.write("model.inp", strip.deck());
        dir.write("model.node", "earlier nodes\r\n");
        dir.write("model.elem", "earlier elements\r\n");
        options.file_size_limit = c.limit;
        std::vector<std::string> arguments{"-i", "model.inp"};
        if (c.whole_model) arguments.emplace_back("--whole-model");
        auto result = run_program(arguments, "\n", dir.path(), options);
        const std::string path = std::filesystem::canonical(dir.path()).string() + "/" + c.failing;
        expect_report(result, 2, "Cannot write file '" + path + "': File too large");
        const bool nodes_fail = std::string(c.failing) == "model.node";
        if (c.whole_model)
            EXPECT_TRUE(result.out.ends_with(nodes_fail ? line("    Saving node file to *.node....")
                                                        : line("    Saving elem file to *.elem....")))
                << result.out;
        else
            EXPECT_EQ(result.out, opening("model") + node_stage(2, c.nodes) +
                                      (nodes_fail ? "" : element_stage(2, c.nodes - 3, c.nodes)));
        EXPECT_EQ(dir.read("model.node"), nodes_fail ? "earlier nodes\r\n" : strip.nodes());
        EXPECT_EQ(dir.read("model.elem"), nodes_fail ? "earlier elements\r\n" : "");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"model.elem", "model.inp", "model.node"}));
    }
}

TEST(Fault, DeckLargerThanAReadWindow) {
    // Blocks and lines larger than the window in which the deck is read:
    // every window boundary falls somewhere in a line, a CR LF pair or a
    // comment, and the runs must match the same decks read whole.
    Run_Options options;
    options.environment = {"A2M_WINDOW_BYTES=1024"};
    const std::string long_tail(5000, 'x');
    struct Case {
        const char* what;
        Strip strip;
        std::function<std::string(std::string)> edit = [](std::string deck) { return deck; };
    };
    const Case cases[] = {
        {"blocks of many windows", {labels_from(1, 400, 1)}},
        {"CR LF line ends", {labels_from(1, 400, 1), "\r\n"}},
        {"CR line ends", {labels_from(1, 400, 1), "\r"}},
        {"labels in reverse order across windows", {labels_from(400, 400, -1)}},
        {"a node line longer than a window, cut at 256 characters",
         {labels_from(1, 400, 1)},
         [&](std::string deck) {
             return replaced(deck, "\n300, 299.5, -2.25\n",
                             "\n300, 299.5, -2.25" + std::string(238, ' ') + "9, 9" + long_tail + "\n");
         }},
        {"a keyword line and a comment longer than a window",
         {labels_from(1, 400, 1)},
         [&](std::string deck) {
             return replaced(replaced(deck, "*Element, type=CPS4R\n", "*Element, type=CPS4R, " + long_tail + "\n"),
                             "*Heading\n", "*Heading\n**" + long_tail + "\n");
         }},
        {"a last line longer than a window, without its line end",
         {labels_from(1, 400, 1)},
         [&](std::string deck) { return deck + "*End Step" + long_tail; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Directory dir;
        dir.write("model.inp", c.edit(c.strip.deck()));
        auto result = run_program({"-i", "model.inp"}, "\n", dir.path(), options);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, opening("model") + node_stage(2, c.strip.count()) +
                                  element_stage(2, c.strip.count() - 3, c.strip.count()) + closing());
        EXPECT_EQ(dir.read("model.node"), c.strip.nodes());
        EXPECT_EQ(dir.read("model.elem"), c.strip.elements());
    }

    // Problems found in a later window are reported as the whole block
    // would show them: the failing line by its number in the block, the
    // first element line that names a missing node by its text.
    const Strip strip{labels_from(1, 400, 1)};
    {
        SCOPED_TRACE("a node line that cannot be read, in a later window");
        Scratch_Directory dir;
        dir.write("model.inp", replaced(strip.deck(), "\n350, 349.5, -2.25\n", "\n350, 349.5x, -2.25\n"));
        auto result = run_program({"-i", "model.inp"}, "\n", dir.path(), options);
        expect_report(result, 2, "Bad real number in item 2 of list input");
        EXPECT_NE(result.err.find("(reading line 350 of the *Node block, \"350, 349.5x, -2.25\")\r\n"), std::string::npos)
            << result.err;
        EXPECT_FALSE(dir.exists("model.node"));
        EXPECT_FALSE(dir.exists("model.elem"));
    }
    {
        SCOPED_TRACE("element lines that cannot be read, in a later window");
        Scratch_Directory dir;
        dir.write("model.inp",
                  replaced(replaced(strip.deck(), "\n391, 391, 392, 393, 394\n", "\n391, 391, 392, 3x3, 394\n"),
                           "\n380, 380, 381, 382, 383\n", "\n380, 380, 381, 3y2, 383\n"));
        auto result = run_program({"-i", "model.inp"}, "\n", dir.path(), options);
        expect_report(result, 2, "Bad integer for item 4 in list input");
        EXPECT_NE(result.err.find("(reading line 380 of the *Element block, \"380, 380, 381, 3y2, 383\")\r\n"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(dir.read("model.node"), strip.nodes());
        EXPECT_FALSE(dir.exists("model.elem"));
    }
    {
        // Files of an earlier run stay as they were, and the new files
        // that would have replaced them are gone; past a new node file,
        // the earlier element file is emptied, so that no pair of files
        // from two runs stands on disk.
        SCOPED_TRACE("lines that cannot be read, in later windows, over the files of an earlier run");
        const std::string deck = strip.deck();
        const std::string bad_node = replaced(deck, "\n350, 349.5, -2.25\n", "\n350, 349.5x, -2.25\n");
        const std::string bad_element = replaced(deck, "\n391, 391, 392, 393, 394\n", "\n391, 391, 392, 3x3, 394\n");
        for (const std::string* text : {&bad_node, &bad_element}) {
            Scratch_Directory dir;
            dir.write("model.inp", *text);
            dir.write("model.node", "earlier nodes\r\n");
            dir.write("model.elem", "earlier elements\r\n");
            auto result = run_program({"-i", "model.inp"}, "\n", dir.path(), options);
            EXPECT_EQ(result.status, 2) << result.err;
            EXPECT_EQ(dir.read("model.node"), text == &bad_node ? "earlier nodes\r\n" : strip.nodes());
            EXPECT_EQ(dir.read("model.elem"), text == &bad_node ? "earlier elements\r\n" : "");
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"model.elem", "model.inp", "model.node"}));
        }
    }
    {
        SCOPED_TRACE("element lines that name missing nodes, in later windows");
        Scratch_Directory dir;
        dir.write("model.inp",
                  replaced(replaced(strip.deck(), "\n390, 390, 391, 392, 393\n", "\n390, 390, 391, 999, 393\n"),
                           "\n301, 301, 302, 303, 304\n", "\n301, 301, 302, 303, 0\n"));
        auto result = run_program({"-i", "model.inp"}, "\n\n", dir.path(), options);
        EXPECT_EQ(result.status, 3) << result.err;
        std::string elements = strip.elements();
        elements = replaced(elements, element_record({390, 391, 392, 393}, 0), element_record({390, 391, 0, 393}, 0));
        elements = replaced(elements, element_record({301, 302, 303, 304}, 0), element_record({301, 302, 303, 0}, 0));
        EXPECT_EQ(result.out,
                  replaced(opening("model") + node_stage(2, 400) + element_stage(2, 397, 400) + closing(),
                           line("    Saving elem file to *.elem...."),
                           line("    Error :: 2 element lines refer to nodes that no *Node line defines, the first: "
                                "\"301, 301, 302, 303, 0\"") +
                               report_s() + line("    Saving elem file to *.elem....")));
        EXPECT_EQ(dir.read("model.node"), strip.nodes());
        EXPECT_EQ(dir.read("model.elem"), elements);
    }
}

namespace {

// The names in a folder, sorted.
std::vector<std::string> folder_names(const Scratch_Directory& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The folder as the program under test names it: its canonical path, or
// under a launcher (a Windows build under Wine) that path on drive Z: with
// backslashes, the form a Windows program's working folder takes there.
std::string folder_as_the_program_names_it(const Scratch_Directory& dir) {
    std::string folder = std::filesystem::canonical(dir.path()).string();
    if (!under_launcher()) return folder;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return "Z:" + folder;
}

std::string absolute(const Scratch_Directory& dir, const std::string& name) {
    return std::filesystem::canonical(dir.path()).string() + "/" + name;
}

}  // namespace

TEST(Fault, ReadErrorsOfTheDeck) {
    if (under_launcher()) GTEST_SKIP() << "the failing reads rest on Linux";
    // A read of the deck that fails (a disk or a network share failing
    // midway) ends the run with a report naming the deck and the reason,
    // in both modes; the files of an earlier run stay as they were.
    const Strip strip{labels_from(1, 400, 1)};
    const std::string deck = strip.deck();
    // A line end inside the element block: the deck would read as a whole
    // deck with fewer elements.
    const std::size_t element_line_end = deck.find('\n', deck.find("\n200, 200, 201")) + 1;
    struct Case {
        const char* what;
        bool whole_model;
        bool memory_file;  // the memory file of the reading process: it opens, its reads fail
    };
    const Case cases[] = {
        {"an I/O error inside the element block", false, false},
        {"an I/O error inside the element block, whole model", true, false},
        {"a file whose first read fails", false, true},
        {"a file whose first read fails, whole model", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Directory dir;
        if (c.memory_file) ASSERT_EQ(symlink("/proc/self/mem", dir.file("model.inp").c_str()), 0);
        else dir.write("model.inp", deck);
        dir.write("model.node", "earlier nodes\r\n");
        dir.write("model.elem", "earlier elements\r\n");
        Run_Options options;
        options.environment = {"LD_PRELOAD=" A2M_FAULTY_IO_LIBRARY, "A2M_FAILING_READ_FILE=model.inp",
                               "A2M_FAILING_READ_AT=" + std::to_string(c.memory_file ? 0 : element_line_end),
                               "ASAN_OPTIONS=verify_asan_link_order=0"};
        std::vector<std::string> arguments = {"--batch", "-i", "model.inp"};
        if (c.whole_model) arguments.push_back("--whole-model");
        auto result = run_program(arguments, "", dir.path(), options);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find("model.inp': Input/output error\r\n"), std::string::npos) << result.err;
        if (!c.whole_model) expect_report(result, 2, "Cannot read file 'model.inp': Input/output error");
        EXPECT_EQ(dir.read("model.node"), "earlier nodes\r\n");
        EXPECT_EQ(dir.read("model.elem"), "earlier elements\r\n");
        EXPECT_EQ(folder_names(dir), (std::vector<std::string>{"model.elem", "model.inp", "model.node"}));
    }
}

TEST(Fault, OutputsThatAreTheDeckOrEachOther) {
    // Before anything is written, two files of the run that are one file
    // end the run with a report naming both: nothing is written, and the
    // deck keeps every byte.
    struct Case {
        const char* what;
        const char* deck;                    // the deck's name
        std::vector<std::string> arguments;  // after --batch -i DECK
        const char* message;                 // the report, with {dir} for the folder
        bool linux_only = false;
    };
    const Case cases[] = {
        {"a deck named as its node file",
         "beam.node",
         {},
         "Cannot write the node file '{dir}/beam.node': it is the same file as the deck 'beam.node'"},
        {"a deck named as its element file, whole model",
         "beam.elem",
         {"--whole-model"},
         "Cannot write the element file '{dir}/beam.elem': it is the same file as the deck 'beam.elem'"},
        {"the VTK file over the deck",
         "beam.inp",
         {"--vtu", "beam.inp"},
         "Cannot write the VTK file 'beam.inp': it is the same file as the deck 'beam.inp'"},
        {"the picture over the node file",
         "beam.inp",
         {"--preview", "./sub/../beam.node"},
         "Cannot write the node file '{dir}/beam.node': it is the same file as the picture './sub/../beam.node'"},
        {"the VTK file over the element file, whole model",
         "beam.inp",
         {"--whole-model", "--vtu", "beam.elem"},
         "Cannot write the element file '{dir}/beam.elem': it is the same file as the VTK file 'beam.elem'"},
        {"the VTK file and the picture on one name",
         "beam.inp",
         {"--vtu", "view", "--preview", "view"},
         "Cannot write the VTK file 'view': it is the same file as the picture 'view'"},
        {"the VTK file on a name of the node file's new file",
         "beam.inp",
         {"--vtu", "beam.node.part-7"},
         "Cannot write the node file '{dir}/beam.node': its new file would take the name of the VTK file "
         "'beam.node.part-7'"},
        {"an included file as the VTK file, whole model",
         "beam.inp",
         {"--whole-model", "--vtu", "mesh.inc"},
         "Cannot write the VTK file 'mesh.inc': it is the same file as the included file 'mesh.inc'"},
        {"the deck through a hard link as its node file",
         "beam.inp",
         {"-o", "out"},
         "Cannot write the node file 'out/beam.node': it is the same file as the deck 'beam.inp'",
         true},
    };
    const std::string deck = "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element, type=CPS4R\n1, 1, 2, 3, 4\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (under_launcher() && c.linux_only) continue;
        Scratch_Directory dir;
        const bool included = std::string(c.what).find("included") != std::string::npos;
        dir.write(c.deck, included ? "*Include, input=mesh.inc\n" : deck);
        if (included) dir.write("mesh.inc", deck);
        if (c.linux_only) {
            ASSERT_TRUE(std::filesystem::create_directory(dir.file("out")));
            ASSERT_EQ(link(dir.file(c.deck).c_str(), dir.file("out/beam.node").c_str()), 0);
        }
        const auto before = folder_names(dir);
        std::vector<std::string> arguments = {"--batch", "-i", c.deck};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        auto result = run_program(arguments, "", dir.path());
        expect_report(result, 2, replaced(c.message, "{dir}", folder_as_the_program_names_it(dir)));
        EXPECT_EQ(folder_names(dir), before);
        EXPECT_EQ(dir.read(c.deck), included ? "*Include, input=mesh.inc\n" : deck);
        if (included) {
            EXPECT_EQ(dir.read("mesh.inc"), deck);
        }
    }
}

TEST(Fault, OutputLinksOfAnotherUser) {
    if (under_launcher()) GTEST_SKIP() << "links and owners rest on Linux";
    if (geteuid() != 0) GTEST_SKIP() << "planting a link as another user needs root";
    // A link that another user planted in a folder that is not theirs (a
    // shared folder such as /tmp) is not followed: the run ends before it
    // writes anything. This user's own links are followed as before.
    const std::string deck = "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element, type=CPS4R\n1, 1, 2, 3, 4\n";
    for (bool planted : {true, false}) {
        SCOPED_TRACE(planted ? "planted by another user" : "made by this user");
        Scratch_Directory dir;
        dir.write("beam.inp", deck);
        dir.write("target", "kept\r\n");
        ASSERT_EQ(symlink("target", dir.file("beam.node").c_str()), 0);
        if (planted) {
            ASSERT_EQ(lchown(dir.file("beam.node").c_str(), 65534, 65534), 0);
        }
        auto result = run_program({"--batch", "-i", "beam.inp"}, "", dir.path());
        if (planted) {
            expect_report(result, 2,
                          "Cannot write the node file '" + absolute(dir, "beam.node") +
                              "': it is a symbolic link that another user made");
            EXPECT_EQ(dir.read("target"), "kept\r\n");
            EXPECT_FALSE(dir.exists("beam.elem"));
        } else {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(dir.read("target"), plane_nodes);
        }
    }
}

TEST(Fault, FileSizeLimitWithoutIgnoringItsSignal) {
    if (under_launcher()) GTEST_SKIP() << "a file size limit rests on Linux";
    // ulimit -f as a shell sets it: the signal of a write past the limit
    // keeps its default action, which would end the process and leave its
    // new files. The program ignores it itself: the write fails, the report
    // says so, and the files of an earlier run stay.
    const Strip strip{labels_from(1, 2000, 1)};
    Scratch_Directory dir;
    dir.write("model.inp", strip.deck());
    dir.write("model.node", "earlier nodes\r\n");
    dir.write("model.elem", "earlier elements\r\n");
    // The limit is set in a shell, as a user would (64 blocks of 1 KB).
    const std::string command = "ulimit -f 64 && exec '" + program_path() + "' --batch -i model.inp";
    const Child_Result result = run_in_child(
        [&] {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        },
        "", dir.path());
    expect_report(result, 2, "Cannot write file '" + absolute(dir, "model.node") + "': File too large");
    EXPECT_EQ(dir.read("model.node"), "earlier nodes\r\n");
    EXPECT_EQ(dir.read("model.elem"), "earlier elements\r\n");
    EXPECT_EQ(folder_names(dir), (std::vector<std::string>{"model.elem", "model.inp", "model.node"}));
}

TEST(Fault, AddressSpaceLimitsAreMonotonic) {
#ifdef A2M_UNDER_SANITIZER
    GTEST_SKIP() << "a sanitizer cannot run under a small address-space limit";
#else
    if (under_launcher()) GTEST_SKIP() << "Wine cannot start under a small address-space limit";
    // A run that converts under some address-space limit converts under
    // every larger one, in every mode: limits from 50 MB to 300 MB in steps
    // of 10 MB on a deck of about a million elements. Below its first
    // success a run may only end with the allocation report.
    constexpr int side = 1001;  // 1,002,001 nodes, 1,000,000 elements
    Scratch_Directory dir;
    {
        std::ofstream stream(dir.file("model.inp"), std::ios::binary);
        std::string text = "*Node\n";
        for (int k = 0; k < side * side; ++k)
            text +=
                std::to_string(k + 1) + ", " + std::to_string(k % side) + ".5, " + std::to_string(k / side) + ".25\n";
        text += "*Element, type=CPS4R\n";
        int label = 0;
        for (int row = 0; row + 1 < side; ++row)
            for (int column = 0; column + 1 < side; ++column) {
                const int a = row * side + column + 1;
                text += std::to_string(++label) + ", " + std::to_string(a) + ", " + std::to_string(a + 1) + ", " +
                        std::to_string(a + side + 1) + ", " + std::to_string(a + side) + "\n";
            }
        text += "*Elset, elset=ALL, generate\n1, 1000000, 1\n";
        stream << text;
    }
    struct Mode {
        const char* what;
        std::vector<std::string> arguments;
        const char* view;  // the view file it writes, or none
    };
    const Mode modes[] = {
        {"default", {}, nullptr},
        {"whole model", {"--whole-model"}, nullptr},
        {"picture", {"--preview", "model.png"}, "model.png"},
        {"VTK file", {"--vtu", "model.vtu"}, "model.vtu"},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.what);
        std::vector<std::string> arguments = {"--batch", "--quiet", "-i", "model.inp"};
        arguments.insert(arguments.end(), mode.arguments.begin(), mode.arguments.end());
        const Child_Result unlimited = run_program(arguments, "", dir.path());
        ASSERT_TRUE(unlimited.status == 0 || unlimited.status == 3) << unlimited.err;
        const auto node_size = std::filesystem::file_size(dir.file("model.node"));
        const auto elem_size = std::filesystem::file_size(dir.file("model.elem"));
        EXPECT_EQ(node_size, std::uintmax_t{side * side} * 42);
        EXPECT_EQ(elem_size, std::uintmax_t{1000000} * 52);
        int first_success = 0;
        for (int megabytes = 50; megabytes <= 300; megabytes += 10) {
            SCOPED_TRACE(std::to_string(megabytes) + " MB");
            for (const char* name : {"model.node", "model.elem", "model.png", "model.vtu"})
                std::filesystem::remove(dir.file(name));
            Run_Options options;
            options.address_space_limit = static_cast<std::size_t>(megabytes) << 20;
            options.time_limit_seconds = 60;
            const Child_Result result = run_program(arguments, "", dir.path(), options);
            if (result.status == 1 && first_success == 0) {
                EXPECT_NE(result.err.find("Run-time error: Error allocating "), std::string::npos) << result.err;
                continue;
            }
            ASSERT_EQ(result.status, unlimited.status)
                << "converted at " << first_success << " MB, not at " << megabytes << " MB\n"
                << result.err;
            if (first_success == 0) first_success = megabytes;
            EXPECT_EQ(std::filesystem::file_size(dir.file("model.node")), node_size);
            EXPECT_EQ(std::filesystem::file_size(dir.file("model.elem")), elem_size);
            if (mode.view != nullptr) {
                EXPECT_TRUE(dir.exists(mode.view));
            }
        }
        EXPECT_GT(first_success, 0) << "no limit up to 300 MB converts";
    }
#endif
}
