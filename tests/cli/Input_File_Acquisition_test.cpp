// The deck's name: from -i or the console prompt, its checks, the base name
// of the output files and where they go.
#include "cli/Input_File_Acquisition.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Child_Process.hpp"
#include "base/Fixed_Text.hpp"
#include "Transcript.hpp"

using namespace a2m;

namespace {

using namespace test_support;
using namespace std::string_literals;

// Two tests call output_base_name and output_path directly; the others run the whole program as a
// child process and compare its console text, exit status and files. The expected text is put
// together from the constants and small functions below, in the order the program prints it. A
// Name_Case row holds one run, and the loops give each row a fresh scratch folder. A non-empty
// A2M_LAUNCHER means that the program runs under a launcher, where the test of the removed folder
// is skipped.
bool under_launcher() {
    const char* launcher = std::getenv("A2M_LAUNCHER");
    return launcher != nullptr && *launcher != '\0';
}

TEST(OutputBaseName, BetweenLastSeparatorAndLastDot) {
    struct Case {
        const char* name;
        const char* base;
    };
    const Case cases[] = {
        {"beam.inp", "beam"},
        {"C:\\data\\beam.inp", "beam"},
        {"/home/user/beam.inp", "beam"},
        {"a/b\\c.d/model.mesh.inp", "model.mesh"},
        {"C:beam.inp", "C:beam"},  // a drive colon is no separator
        {"beam", ""},
        {"C:\\my.dir\\beam", ""},
        {"dir/.inp", ""},
        {"Beam.INP", "Beam"},
        {"", ""},
        {"  spaced name.inp", "  spaced name"},
    };
    for (const auto& c : cases) {
        std::string name = fixed_text::sized(c.name, 256);
        std::string base = output_base_name(name);
        EXPECT_EQ(base.size(), 200u);
        EXPECT_EQ(fixed_text::trimmed(base), c.base) << c.name;
    }
    // 250 letters and the suffix make 254 characters, which fit the 256 of the name, so the cut to
    // 200 comes from the base's own width.
    std::string long_name = std::string(250, 'x') + ".inp";
    EXPECT_EQ(output_base_name(fixed_text::sized(long_name, 256)), std::string(200, 'x'));
}

// The folder is 301 characters long, more than the 200 and 256 used for names, and must come out
// whole. The blanks that fill the base up to 200 must not reach the path.
TEST(OutputPath, WorkingDirectoryWholeAndNeverCut) {
    Input_Names names;
    names.work_dir = "/" + std::string(300, 'd');
    names.out_base_name = fixed_text::sized("beam", 200);
    EXPECT_EQ(output_path(names, ".node"), names.work_dir + "/beam.node");
    names.out_base_name = fixed_text::sized("", 200);
    EXPECT_EQ(output_path(names, ".elem"), names.work_dir + "/.elem");
}

const std::string deck = "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element\n1, 1, 2, 3, 4\n";

std::string prompt() {
    return line("    Please enter the name of Abaqus inp file.") +
           line("    (for example: abaqus.inp or X:\\abaqus.inp)");
}

std::string saved_as(const std::string& base) {
    return line("    The output file well be saved as: " + base + ".elem, " + base + ".node, etc.");
}

std::string conversion() { return node_stage(2, 4) + element_stage(2, 1, 4) + closing(); }

const std::string start = banner() + line("    Reading inp file....");
const std::string not_found = line("    Abaqus inp file was not found!");
const std::string again = line("    Please enter again:");
// In the inputs of the cases, each text that ends in report_s() has a line feed of its own, and a
// finished conversion has one more: a wrong suffix followed by a conversion needs two.
const std::string missing = line("    ERROR :: the Abaqus inp file does not exsist!") + report_s();
const std::string wrong_suffix =
    line("    ERROR :: please check keywords filename suffix (supposed to be *.inp)!") + report_s();

// expected_out is compared whole, so the order of the messages counts as well as their wording.
struct Name_Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string input;
    std::string expected_out;
    std::string output_base;  // the files written: <base>.node and <base>.elem
    int status = 0;           // 3: the name is a problem of the deck's conversion
};

// The option counts by its first two characters and in lower case only: -ifoo takes the next
// argument as the name, while after -I the prompt follows. A wrong suffix is reported but the deck
// is converted all the same, with status 3.
TEST(Deck_Name, FoundAndConverted) {
    const Name_Case cases[] = {
        {"-i", {"-i", "beam.inp"}, "\n", start + saved_as("beam") + conversion(), "beam"},
        {"-i followed by more letters", {"-ifoo", "beam.inp"}, "\n", start + saved_as("beam") + conversion(), "beam"},
        {"-i with a path", {"-i", "sub/dir.v2/beam.inp"}, "\n", start + saved_as("beam") + conversion(), "beam"},
        {"-i with a backslash path", {"-i", "sub\\beam.inp"}, "\n", start + saved_as("beam") + conversion(), "beam"},
        {"-I asks", {"-I", "other.inp"}, "beam.inp\n\n", start + prompt() + saved_as("beam") + conversion(), "beam"},
        {"blanks around", {}, "   beam.inp   \n\n", start + prompt() + saved_as("beam") + conversion(), "beam"},
        {"double quotes", {}, "\"beam.inp\"\n\n", start + prompt() + saved_as("beam") + conversion(), "beam"},
        {"single quotes", {}, "'beam.inp'\n\n", start + prompt() + saved_as("beam") + conversion(), "beam"},
        {"single inside double", {}, "\"'beam.inp'\"\n\n", start + prompt() + saved_as("beam") + conversion(), "beam"},
        {"blanks inside quotes", {}, "\"  beam.inp \"\n\n", start + prompt() + saved_as("beam") + conversion(), "beam"},
        {"a console that ends lines with CR LF",
         {},
         "beam.inp\r\n\r\n",
         start + prompt() + saved_as("beam") + conversion(),
         "beam"},
        {"second try",
         {},
         "nope.inp\nbeam.inp\n\n",
         start + prompt() + not_found + again + saved_as("beam") + conversion(),
         "beam"},
        // A name with a NUL byte names no file: not beam.inp, whose bytes the
        // loop below finds unchanged.
        {"a NUL inside the name, then a good one",
         {},
         "beam.inp\0x.inp\nbeam.inp\n\n"s,
         start + prompt() + not_found + again + saved_as("beam") + conversion(),
         "beam"},
        {"a NUL after the name, then a good one",
         {},
         "beam.inp\0\nbeam.inp\n\n"s,
         start + prompt() + not_found + again + saved_as("beam") + conversion(),
         "beam"},
        {"a suffix in upper case",
         {"-i", "Beam.INP"},
         "\n\n",
         start + wrong_suffix + saved_as("Beam") + conversion(),
         "Beam",
         3},
        {"another suffix", {"-i", "beam.txt"}, "\n\n", start + wrong_suffix + saved_as("beam") + conversion(), "beam", 3},
        {"no dot at all", {"-i", "beam"}, "\n\n", start + wrong_suffix + saved_as("") + conversion(), "", 3},
        {"dots in the name", {"-i", "beam.v1.inp"}, "\n", start + saved_as("beam.v1") + conversion(), "beam.v1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Directory dir;
        // sub has to exist before sub/dir.v2, as mkdir makes one level only. The dot in dir.v2
        // lies ahead of the last separator and must not end the base name.
        ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir.file("sub/dir.v2").c_str(), 0755), 0);
        // On Linux sub\beam.inp is a single file name with a backslash in it, yet the base taken
        // from it is still beam.
        for (const char* name :
             {"beam.inp", "Beam.INP", "beam.txt", "beam", "beam.v1.inp", "sub/dir.v2/beam.inp", "sub\\beam.inp"})
            dir.write(name, deck);
        // Where the backslash is a separator (a Windows build under a
        // launcher), sub\beam.inp names this file.
        dir.write("sub/beam.inp", deck);
        auto result = run_program(c.arguments, c.input, dir.path());
        EXPECT_EQ(result.out, c.expected_out);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_TRUE(dir.exists(c.output_base + ".node"));
        EXPECT_TRUE(dir.exists(c.output_base + ".elem"));
        // Output goes to the working folder, also when the deck lies in a subfolder.
        EXPECT_FALSE(dir.exists("sub/dir.v2/beam.node"));
        for (const char* name : {"beam.inp", "Beam.INP", "beam.txt", "beam", "beam.v1.inp"})
            EXPECT_EQ(dir.read(name), deck) << name;
    }
}

TEST(Deck_Name, NotFound) {
    std::string ten_names;
    std::string ten_tries;
    for (int i = 1; i <= 10; ++i) {
        ten_names += "nope\n";
        // The tenth refusal is the last, so only nine requests to enter again follow the ten.
        ten_tries += not_found + (i < 10 ? again : "");
    }
    // Here output_base holds the name shown in the error message, not the base of written files:
    // after ten tries it is the last name typed, and with -i alone it is empty.
    const Name_Case cases[] = {
        {"-i and no such file", {"-i", "missing.inp"}, "\n", start + missing + saved_as("missing"), "missing.inp"},
        {"-i alone", {"-i"}, "\n", start + missing + saved_as(""), ""},
        {"ten names that do not exist",
         {},
         ten_names + "\n\n",
         start + prompt() + ten_tries + line("    Failed to read Abaqus inp file after ten tries!") + report_s() +
             missing + saved_as(""),
         "nope"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Directory dir;
        auto result = run_program(c.arguments, c.input, dir.path());
        EXPECT_EQ(result.out, c.expected_out);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("Cannot open file '" + c.output_base + "': No such file or directory"), std::string::npos)
            << result.err;
        EXPECT_TRUE(result.err.ends_with("Error termination.\r\n"));
        EXPECT_FALSE(dir.exists(".node"));
        EXPECT_FALSE(dir.exists("missing.node"));
    }
}

TEST(Deck_Name, UnreadableWorkingDirectory) {
    // The run stands in a folder that was removed: the run ends before
    // anything is written, instead of writing into the root folder.
    if (under_launcher()) GTEST_SKIP() << "Wine keeps no removed working folder";
    // The loop below looks for this name in the root folder and removes it there, so no other file
    // may have it.
    const std::string base = "a2m-removed-folder-test";
    // The deck needs a folder of its own and a full path, because the run's working folder is gone
    // when the program starts.
    Scratch_Directory decks;
    decks.write(base + ".inp", deck);
    Scratch_Directory dir;
    Run_Options options;
    options.remove_directory_first = true;
    auto result = run_program({"-i", decks.file(base + ".inp")}, "\n", dir.path(), options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, start + saved_as(base));
    EXPECT_NE(result.err.find("Cannot read the working directory: No such file or directory"), std::string::npos)
        << result.err;
    EXPECT_TRUE(result.err.ends_with("Error termination.\r\n")) << result.err;
    EXPECT_EQ(decks.read(base + ".inp"), deck);
    for (const char* suffix : {".node", ".elem"}) {
        EXPECT_FALSE(decks.exists(base + suffix));
        // A file in the root folder is this run's: it goes again.
        EXPECT_FALSE(std::filesystem::exists("/" + base + suffix));
        // With an error_code, remove does not throw when the system refuses; a file that is not
        // there is no error.
        std::error_code ignored;
        std::filesystem::remove("/" + base + suffix, ignored);
    }
}

// One refused name leaves tries open, so the program asks again and meets the end of the input. It
// must stop there with status 2, not use up the other tries.
TEST(Deck_Name, EndOfInputAtThePrompt) {
    Scratch_Directory dir;
    auto result = run_program({}, "nope\n", dir.path());
    EXPECT_EQ(result.out, start + prompt() + not_found + again);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("End of file"), std::string::npos);
}

}  // namespace
