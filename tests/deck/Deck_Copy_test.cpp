// Decks that cannot be read by position: compressed (".gz") decks and
// include files, and decks that can be read only once (standard input from
// a pipe, a named pipe, a process substitution). Each converts to the same
// files as the plain deck, leaves no copy behind, and a damaged compressed
// stream ends the run with a report naming the file, the earlier outputs
// kept.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Child_Process.hpp"

using namespace test_support;

namespace {

bool under_launcher() {
    const char* launcher = std::getenv("A2M_LAUNCHER");
    return launcher != nullptr && *launcher != '\0';
}

const std::string deck =
    "*Heading\n"
    "*Node\n"
    "1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n5, 2., 0.\n6, 2., -1.5\n"
    "*Element, type=CPS4R\n"
    "1, 1, 2, 3, 4\n2, 2, 5, 6, 3\n";

const std::string expected_nodes = crlf(
    "  0.000000000000E+00  0.000000000000E+00\n"
    "  0.100000000000E+01  0.000000000000E+00\n"
    "  0.100000000000E+01  0.100000000000E+01\n"
    "  0.000000000000E+00  0.100000000000E+01\n"
    "  0.200000000000E+01  0.000000000000E+00\n"
    "  0.200000000000E+01 -0.150000000000E+01\n");

// No element set or section gives the elements a material: 0 in both modes.
std::string expected_elements(int material = 0) {
    char text[200];
    std::snprintf(text, sizeof text, "%10d%10d%10d%10d%10d\r\n%10d%10d%10d%10d%10d\r\n", 1, 2, 3, 4, material, 2, 5, 6,
                  3, material);
    return text;
}

// The bytes of `text` as gzip compresses them.
std::string gzipped(const Scratch_Directory& dir, const std::string& text) {
    dir.write("gzip-input", text);
    const std::string command = "gzip -n -c '" + dir.file("gzip-input") + "' > '" + dir.file("gzip-output") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string bytes = dir.read("gzip-output");
    std::filesystem::remove(dir.file("gzip-input"));
    std::filesystem::remove(dir.file("gzip-output"));
    return bytes;
}

std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string shell_quoted(const std::string& text) { return "'" + text + "'"; }

TEST(Deck_Copy, DecksReadThroughACopyGiveTheFilesOfThePlainDeck) {
    enum class Way { file, standard_input, named_pipe, process_substitution };
    const struct Case {
        const char* name;
        Way way;
        bool compressed;
        bool whole_model;
        bool linux_only;
    } cases[] = {
        {"plain deck", Way::file, false, false, false},
        {"compressed deck", Way::file, true, false, false},
        {"compressed deck, whole model", Way::file, true, true, false},
        {"standard input from a pipe", Way::standard_input, false, false, true},
        {"standard input from a pipe, whole model", Way::standard_input, false, true, true},
        {"named pipe", Way::named_pipe, false, false, true},
        {"named pipe, whole model", Way::named_pipe, false, true, true},
        {"process substitution", Way::process_substitution, false, false, true},
        {"process substitution, whole model", Way::process_substitution, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (under_launcher() && c.linux_only) continue;
        Scratch_Directory dir;
        std::vector<std::string> arguments{"--batch", "--quiet"};
        if (c.whole_model) arguments.push_back("--whole-model");
        std::string input;
        std::thread writer;
        std::string base = "model";
        switch (c.way) {
        case Way::file:
            if (c.compressed) dir.write("model.inp.gz", gzipped(dir, deck));
            else dir.write("model.inp", deck);
            arguments.push_back(c.compressed ? "model.inp.gz" : "model.inp");
            break;
        case Way::standard_input:
            input = deck;
            arguments.push_back("/dev/stdin");
            base = "";
            break;
        case Way::named_pipe:
            ASSERT_EQ(mkfifo(dir.file("model.inp").c_str(), 0600), 0);
            {
                // The deck is in the pipe before the program starts: a
                // passing reader lets the write end open at once (an open
                // pipe keeps what was written into it), and the write end is
                // closed only once the program holds the read end, which
                // poll shows by no longer reporting an error on the write
                // end. Otherwise a program that opens the pipe before this
                // test's writer would read it as an empty deck (a pipe that
                // nobody writes to must not hold the run). Both ends are
                // close-on-exec, so that the program inherits neither.
                const int passing = open(dir.file("model.inp").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                ASSERT_GE(passing, 0);
                const int end = open(dir.file("model.inp").c_str(), O_WRONLY | O_CLOEXEC);
                ASSERT_GE(end, 0);
                for (std::size_t at = 0; at < deck.size();) {
                    const ssize_t wrote = write(end, deck.data() + at, deck.size() - at);
                    ASSERT_GT(wrote, 0);
                    at += static_cast<std::size_t>(wrote);
                }
                close(passing);
                writer = std::thread([end] {
                    // An error on the write end shows at once: wait between looks.
                    for (int look = 0; look < 6000; ++look) {
                        pollfd probe{end, 0, 0};
                        if (poll(&probe, 1, 0) >= 0 && (probe.revents & POLLERR) == 0) break;
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                    close(end);
                });
            }
            arguments.push_back("model.inp");
            break;
        case Way::process_substitution:
            dir.write("source.gz", gzipped(dir, deck));
            base = "";
            break;
        }
        Child_Result result;
        if (c.way == Way::process_substitution) {
            std::string command = shell_quoted(program_path());
            for (const auto& argument : arguments) command += " " + argument;
            command += " <(gzip -dc source.gz)";
            const std::string script =
                "cd " + shell_quoted(dir.path()) + " && exec " + command + " > stdout.txt 2> stderr.txt";
            const int status = std::system(("bash -c " + shell_quoted(script)).c_str());
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            result.err = dir.read("stderr.txt");
            std::filesystem::remove(dir.file("stdout.txt"));
            std::filesystem::remove(dir.file("stderr.txt"));
            std::filesystem::remove(dir.file("source.gz"));
        } else {
            result = run_program(arguments, input, dir.path());
        }
        if (writer.joinable()) writer.join();
        // A deck named without its ".inp" is a problem of its name (status
        // 3), not of its reading.
        const int status = base.empty() ? 3 : c.whole_model ? 3 : 0;
        EXPECT_EQ(result.status, status) << result.err;
        EXPECT_EQ(dir.read(base + ".node"), expected_nodes);
        EXPECT_EQ(dir.read(base + ".elem"), expected_elements());
        std::set<std::string> left = names_in(dir.path());
        left.erase(base + ".node");
        left.erase(base + ".elem");
        left.erase("model.inp");
        left.erase("model.inp.gz");
        EXPECT_TRUE(left.empty()) << *left.begin();
    }
}

TEST(Deck_Copy, CompressedIncludeFilesGiveTheFilesOfPlainOnes) {
    Scratch_Directory dir;
    std::filesystem::create_directories(dir.file("mesh"));
    const std::string nodes = deck.substr(deck.find("1, 0."), deck.find("*Element") - deck.find("1, 0."));
    const std::string elements = deck.substr(deck.find("1, 1, 2"));
    dir.write("mesh/nodes.inp", nodes);
    dir.write("mesh/nodes.inp.gz", gzipped(dir, nodes));
    // Two gzip members one after the other hold their texts in order.
    dir.write("mesh/elements.inp.gz", gzipped(dir, elements.substr(0, 14)) + gzipped(dir, elements.substr(14)));
    dir.write("plain.inp", "*Node\n*Include, input=mesh/nodes.inp\n*Element, type=CPS4R\n" + elements);
    dir.write("packed.inp",
              "*Node\n*Include, input=mesh/nodes.inp.gz\n*Element, type=CPS4R\n"
              "*Include, input=mesh/elements.inp.gz\n");
    for (const char* name : {"plain", "packed"}) {
        SCOPED_TRACE(name);
        Child_Result result =
            run_program({"--batch", "--quiet", "--whole-model", std::string(name) + ".inp"}, "", dir.path());
        EXPECT_EQ(result.status, 3) << result.err;  // the note of elements without material
        EXPECT_EQ(dir.read(std::string(name) + ".node"), expected_nodes);
        EXPECT_EQ(dir.read(std::string(name) + ".elem"), expected_elements());
    }
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"mesh", "plain.inp", "plain.node", "plain.elem",
                                                           "packed.inp", "packed.node", "packed.elem"}));
}

TEST(Deck_Copy, DamagedCompressedStreamsEndTheRunNamingTheFile) {
    Scratch_Directory scratch;
    const std::string good = gzipped(scratch, deck);
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
    std::string wrong_sum = good;
    wrong_sum[good.size() - 6] = static_cast<char>(wrong_sum[good.size() - 6] ^ 1);  // in the CRC-32
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2), "the compressed stream is damaged: it ends early"},
        {"a byte changed", flipped, "the compressed stream is damaged: "},
        {"a wrong check sum", wrong_sum, "the compressed stream is damaged: incorrect data check"},
        {"something else after the stream", good + "trailing text", "the compressed stream is damaged: "},
        {"not compressed at all", deck, "the compressed stream is damaged: incorrect header check"},
        {"empty", "", "the compressed stream is damaged: the file is empty"},
    };
    for (const auto& c : cases) {
        for (bool whole_model : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (whole_model ? ", whole model" : ""));
            Scratch_Directory dir;
            dir.write("model.inp.gz", c.bytes);
            dir.write("model.node", "earlier nodes\r\n");
            dir.write("model.elem", "earlier elements\r\n");
            std::vector<std::string> arguments{"--batch", "--quiet"};
            if (whole_model) arguments.push_back("--whole-model");
            arguments.push_back("model.inp.gz");
            Child_Result result = run_program(arguments, "", dir.path());
            EXPECT_EQ(result.status, 2);
            EXPECT_NE(result.err.find("Run-time error: Cannot read file 'model.inp.gz': " + std::string(c.reason)),
                      std::string::npos)
                << result.err;
            EXPECT_EQ(dir.read("model.node"), "earlier nodes\r\n");
            EXPECT_EQ(dir.read("model.elem"), "earlier elements\r\n");
            EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"model.inp.gz", "model.node", "model.elem"}));
        }
    }
}

TEST(Deck_Copy, CompressedIncludeOfOneEndlessLineEndsAtAMegabyte) {
    // 64 MB of one line inflate from a few kilobytes; the copy stops at the
    // first megabyte of the line.
    Scratch_Directory dir;
    dir.write("model.inp", "*Node\n1, 0., 0.\n*Include, input=bomb.inp.gz\n");
    const std::string command = "head -c 67108864 /dev/zero | tr '\\0' x | gzip -c > '" + dir.file("bomb.inp.gz") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Run_Options options;
    options.time_limit_seconds = 60;
    const Child_Result result =
        run_program({"--batch", "--quiet", "--whole-model", "model.inp"}, "", dir.path(), options);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Run-time error: The file 'bomb.inp.gz' has a line longer than 1048576 bytes (from "
                              "byte 0 on): it is not the text of a deck"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"model.inp", "bomb.inp.gz"}));
}

TEST(Deck_Copy, ACopyIsRemovedWhenASignalEndsTheRun) {
    if (under_launcher()) GTEST_SKIP() << "named pipes and POSIX signals";
    // The deck comes through a named pipe whose writer stops after two
    // lines: the run waits, copying, until the signal ends it.
    Scratch_Directory dir;
    const std::string script =
        "cd " + shell_quoted(dir.path()) +
        " || exit 1; mkfifo model.inp || exit 1; "
        "( printf \"*Node\\n1, 0., 0.\\n\"; exec sleep 30 ) > model.inp & writer=$!; " +
        shell_quoted(program_path()) +
        " --batch --quiet model.inp > out.txt 2> err.txt & run=$!; "
        "for k in $(seq 200); do ls model.inp.copy.part* > seen.txt 2> /dev/null && break; sleep 0.05; done; "
        "kill -TERM $run; wait $run; echo $? > status.txt; kill $writer";
    ASSERT_EQ(std::system(("bash -c " + shell_quoted(script)).c_str()), 0);
    EXPECT_EQ(dir.read("status.txt"), "143\n") << dir.read("err.txt");
    EXPECT_NE(dir.read("seen.txt").find("model.inp.copy.part"), std::string::npos);
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"model.inp", "out.txt", "err.txt", "seen.txt", "status.txt"}));
}

}  // namespace
