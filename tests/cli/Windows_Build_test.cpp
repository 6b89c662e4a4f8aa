// The Windows build against the Linux build: both convert the same decks in
// the same folder layouts, and their standard output, standard error, exit
// status and every file they leave must agree byte for byte.
//
// Runs when A2M_WINDOWS_PROGRAM names the Windows program (Abaqus2Morvex.exe)
// and its launcher (A2M_LAUNCHER, or wine when that is empty) is installed;
// skips otherwise. The Linux build is the one of this build tree.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Child_Process.hpp"

namespace {

using namespace test_support;
namespace fs = std::filesystem;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Sets an environment variable for the life of the object; the former value
// (or its absence) comes back afterwards.
class Environment_Override {
public:
    Environment_Override(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~Environment_Override() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    Environment_Override(const Environment_Override&) = delete;
    Environment_Override& operator=(const Environment_Override&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

struct Build {
    std::string program;
    std::string launcher;  // words put before the program; empty for none
};

Build linux_build() { return {A2M_PROGRAM_PATH, ""}; }

std::string windows_launcher() {
    std::string launcher = environment("A2M_LAUNCHER");
    return launcher.empty() ? "wine" : launcher;
}

// True when the first word of the command names an executable file, found
// through PATH when it has no slash.
bool command_available(const std::string& command) {
    std::istringstream words(command);
    std::string first;
    if (!(words >> first)) return false;
    if (first.find('/') != std::string::npos) return access(first.c_str(), X_OK) == 0;
    std::istringstream path(environment("PATH"));
    for (std::string folder; std::getline(path, folder, ':');)
        if (!folder.empty() && access((folder + "/" + first).c_str(), X_OK) == 0) return true;
    return false;
}

// The Windows build, or nullopt with the reason to skip.
std::optional<Build> windows_build(std::string& why_not) {
    std::string program = environment("A2M_WINDOWS_PROGRAM");
    if (program.empty()) {
        why_not = "A2M_WINDOWS_PROGRAM names no Windows build";
        return std::nullopt;
    }
    if (!command_available(windows_launcher())) {
        why_not = "the launcher '" + windows_launcher() + "' is not installed";
        return std::nullopt;
    }
    return Build{program, windows_launcher()};
}

Child_Result run_build(const Build& build, const std::vector<std::string>& arguments, const std::string& input,
                       const std::string& directory) {
    Environment_Override program("A2M_PROGRAM", build.program);
    Environment_Override launcher("A2M_LAUNCHER", build.launcher);
    // Wine takes the command line and file names in the locale's character
    // set: UTF-8, like the Linux build.
    Environment_Override locale("LC_ALL", "C.UTF-8");
    return run_program(arguments, input, directory);
}

// Every file and folder under the root, by relative path; a folder's entry
// is a marker, a file's its bytes.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        entries[name] = entry.is_directory() ? std::string("<folder>") : read_file(entry.path().string());
    }
    return entries;
}

// Names of the entries whose content differs between the two snapshots, or
// that only one of them has.
std::vector<std::string> differing_entries(const std::map<std::string, std::string>& a,
                                           const std::map<std::string, std::string>& b) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : a) {
        auto other = b.find(name);
        if (other == b.end() || other->second != bytes) names.push_back(name);
    }
    for (const auto& [name, bytes] : b)
        if (a.find(name) == a.end()) names.push_back(name);
    return names;
}

// One run of each build in a folder tree of its own, laid out alike.
struct Layout_Case {
    std::string what;
    std::vector<std::pair<std::string, std::string>> files;  // relative path, content
    std::vector<std::string> folders;                        // made before the files
    std::string work_dir;                                    // relative to the tree's root; where the program runs
    std::vector<std::string> arguments;
    std::string input;
};

struct Outcome {
    Child_Result result;
    std::map<std::string, std::string> files;
};

Outcome run_case(const Build& build, const Layout_Case& c) {
    Scratch_Directory root;
    for (const auto& folder : c.folders) fs::create_directories(fs::path(root.path()) / fs::path(folder));
    for (const auto& [name, content] : c.files) {
        const fs::path path = fs::path(root.path()) / fs::path(name);
        fs::create_directories(path.parent_path());
        root.write(name, content);
    }
    const std::string directory = (fs::path(root.path()) / fs::path(c.work_dir)).string();
    Outcome outcome{run_build(build, c.arguments, c.input, directory), {}};
    outcome.files = snapshot(root.path());
    return outcome;
}

void expect_same(const Outcome& linux_run, const Outcome& windows_run) {
    EXPECT_EQ(windows_run.result.out, linux_run.result.out);
    EXPECT_EQ(windows_run.result.err, linux_run.result.err);
    EXPECT_EQ(windows_run.result.status, linux_run.result.status) << windows_run.result.err;
    EXPECT_EQ(differing_entries(linux_run.files, windows_run.files), std::vector<std::string>{});
}

std::string example_deck(const std::string& name) { return read_file(std::string(A2M_EXAMPLES_DIR) + "/" + name); }

std::string replace_first(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Enough Enter presses for every pause of the largest deck.
const std::string many_enters(5000, '\n');

TEST(Windows_Build, SameBytesAsTheLinuxBuild) {
    std::string why_not;
    auto windows = windows_build(why_not);
    if (!windows) GTEST_SKIP() << why_not;

    const std::string plate = example_deck("plate_quad4.inp");
    const std::string solid = example_deck("block_hexa8.inp");
    ASSERT_FALSE(plate.empty());
    ASSERT_FALSE(solid.empty());
    const std::string odd_folder = "Prüfung Ωμέγα 計算";
    const std::string odd_deck = odd_folder + "/Bauteil_ä.inp";
    // A folder whose full path is longer than 260 characters on Windows once
    // the deck's file name is added.
    std::string deep_folder;
    for (int i = 0; i < 3; ++i) deep_folder += (i ? "/" : "") + std::string(60, static_cast<char>('a' + i));
    const std::string long_name = std::string(70, 'n') + ".inp";

    const Layout_Case cases[] = {
        {"plane deck with -i", {{"plate.inp", plate}}, {}, ".", {"-i", "plate.inp"}, "\n"},
        {"solid deck with -i", {{"block.inp", solid}}, {}, ".", {"-i", "block.inp"}, "\n"},
        {"name typed at the prompt, in quotes", {{"plate.inp", plate}}, {}, ".", {}, "\"plate.inp\"\r\n\r\n"},
        {"deck in another folder",
         {{"in/decks/plate.inp", plate}},
         {"out"},
         "out",
         {"-i", "../in/decks/plate.inp"},
         "\n"},
        {"deck under a folder with non-ASCII characters, from -i",
         {{odd_deck, plate}},
         {"Ausgabe ü"},
         "Ausgabe ü",
         {"-i", "../" + odd_deck},
         "\n"},
        {"deck under a folder with non-ASCII characters, typed",
         {{odd_deck, solid}},
         {"Ausgabe ü"},
         "Ausgabe ü",
         {},
         "'../" + odd_deck + "'\n\n"},
        {"working folder with non-ASCII characters",
         {{odd_folder + "/plate.inp", plate}},
         {},
         odd_folder,
         {"-i", "plate.inp"},
         "\n"},
        {"output paths longer than 260 characters",
         {{deep_folder + "/" + long_name, plate}},
         {},
         deep_folder,
         {"-i", long_name},
         "\n"},
        {"illegal lines, each reported with the red prompt",
         {{"plate.inp", replace_first(replace_first(plate, "\n      2,", "\n      2, 0.25\n      2,"), "\n  1,   1,",
                                      "\n  1, 1, 2\n  1,   1,")}},
         {},
         ".",
         {"-i", "plate.inp"},
         many_enters},
        {"suffix in upper case", {{"Beam.INP", plate}}, {}, ".", {"-i", "Beam.INP"}, "\n\n"},
        {"earlier output files: one kept, one cut",
         {{"model.inp", replace_first(plate, "*Node", "*NODE")},
          {"model.node", "old node content\r\n"},
          {"model.elem", std::string(5000, 'x')}},
         {},
         ".",
         {"-i", "model.inp"},
         "\n\n\n"},
        {"a deck that does not exist", {}, {}, ".", {"-i", "missing.inp"}, "\n"},
        {"a folder given as the deck", {}, {"folder.inp"}, ".", {"-i", "folder.inp"}, "\n"},
        {"end of input at the prompt", {{"plate.inp", plate}}, {}, ".", {}, "nope.inp\n"},
        {"end of input at the closing pause", {{"plate.inp", plate}}, {}, ".", {"-i", "plate.inp"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_same(run_case(linux_build(), c), run_case(*windows, c));
    }
}

TEST(Windows_Build, SameOptionsAsTheLinuxBuild) {
    std::string why_not;
    auto windows = windows_build(why_not);
    if (!windows) GTEST_SKIP() << why_not;

    const std::string plate = example_deck("plate_quad4.inp");
    ASSERT_FALSE(plate.empty());
    const std::string upper =
        replace_first(replace_first(replace_first(plate, "*Node", "*NODE"), "*Element", "*ELEMENT"), "*Elset", "*ELSET");
    const std::string illegal = replace_first(plate, "\n      2,", "\n      2, 0.25\n      2,");
    // An output folder whose full path is longer than 260 characters.
    std::string deep_out = "out";
    for (int i = 0; i < 5; ++i) deep_out += "/" + std::string(60, static_cast<char>('a' + i));

    // Each case with the status both builds must end with.
    const std::pair<Layout_Case, int> cases[] = {
        {{"a deck named alone", {{"plate.inp", plate}}, {}, ".", {"plate.inp"}, "\n"}, 0},
        {{"batch, input at its end", {{"plate.inp", plate}}, {}, ".", {"--batch", "plate.inp"}, ""}, 0},
        {{"batch and quiet, illegal lines", {{"plate.inp", illegal}}, {}, ".", {"plate.inp", "--quiet", "--batch"}, ""},
         3},
        {{"quiet, with its pauses", {{"plate.inp", illegal}}, {}, ".", {"--quiet", "-i", "plate.inp"}, many_enters}, 3},
        {{"into a new folder with non-ASCII characters",
          {{"plate.inp", plate}},
          {},
          ".",
          {"--batch", "-o", "Ausgabe ü/Ergebnis", "plate.inp"},
          ""},
         0},
        {{"into a new folder deeper than 260 characters",
          {{"plate.inp", plate}},
          {},
          ".",
          {"--batch", "--output-dir", deep_out, "plate.inp"},
          ""},
         0},
        {{"headers in upper case", {{"plate.inp", upper}}, {}, ".", {"--ignore-case", "plate.inp"}, "\n"}, 0},
        {{"headers in upper case, noted", {{"plate.inp", upper}}, {}, ".", {"--batch", "plate.inp"}, ""}, 3},
        {{"help", {}, {}, ".", {"--help"}, ""}, 0},
        {{"version", {}, {}, ".", {"--version"}, ""}, 0},
        {{"unknown option", {{"plate.inp", plate}}, {}, ".", {"--bogus", "plate.inp"}, ""}, 2},
        {{"batch without a deck", {}, {}, ".", {"--batch"}, ""}, 2},
        {{"two decks, the closing pause at the end of input",
          {{"plate.inp", plate}},
          {},
          ".",
          {"plate.inp", "plate.inp", "--quiet"},
          ""},
         2},
        // Several decks: each in its section, a run-time error ending its
        // deck only, the table, the largest status.
        {{"several decks of every status",
          {{"plate.inp", plate}, {"illegal.inp", illegal}, {"bad.inp", "*Node\n1, 0., x\n"}},
          {},
          ".",
          {"--batch", "plate.inp", "bad.inp", "illegal.inp", "plate.inp"},
          ""},
         3},
        {{"several decks, quiet, into a folder",
          {{"plate.inp", plate}, {"illegal.inp", illegal}},
          {},
          ".",
          {"--bat", "--qu", "-oout", "plate.inp", "illegal.inp"},
          ""},
         3},
        {{"label maps", {{"plate.inp", plate}}, {}, ".", {"--batch", "--map", "plate.inp"}, ""}, 0},
        {{"an ambiguous prefix", {{"plate.inp", plate}}, {}, ".", {"--p", "plate.inp"}, ""}, 2},
    };
    for (const auto& [c, status] : cases) {
        SCOPED_TRACE(c.what);
        Outcome linux_run = run_case(linux_build(), c);
        EXPECT_EQ(linux_run.result.status, status) << linux_run.result.err;
        // The usage text and the version end their lines as the platform
        // does; everything else the two builds write is the same bytes.
        if (c.what == "help" || c.what == "version") {
            std::string crlf;
            for (char ch : linux_run.result.out) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
            linux_run.result.out = crlf;
        }
        expect_same(linux_run, run_case(*windows, c));
    }
}

TEST(Windows_Build, SameBytesOnEveryDeck) {
    std::string why_not;
    auto windows = windows_build(why_not);
    if (!windows) GTEST_SKIP() << why_not;

    std::vector<fs::path> decks;
    for (const fs::path& folder : {fs::path(A2M_EXAMPLES_DIR), fs::path(A2M_DECKS_DIR)}) {
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".inp") decks.push_back(entry.path());
    }
    std::sort(decks.begin(), decks.end());
    ASSERT_FALSE(decks.empty());
    for (const auto& deck : decks) {
        SCOPED_TRACE(deck.string());
        // The deck is read where it lies, by its absolute path.
        const Layout_Case c{deck.filename().string(), {}, {}, ".", {"-i", deck.string()}, many_enters};
        const Outcome linux_run = run_case(linux_build(), c);
        // Converted to the end: cleanly (0), or with problems of the deck (3).
        EXPECT_TRUE(linux_run.result.status == 0 || linux_run.result.status == 3) << linux_run.result.err;
        expect_same(linux_run, run_case(*windows, c));
    }
}

// The picture and the VTK file: the same bytes from both builds.
TEST(Windows_Build, SameViewsAsTheLinuxBuild) {
    std::string why_not;
    auto windows = windows_build(why_not);
    if (!windows) GTEST_SKIP() << why_not;

    const std::string plane = example_deck("plate_three_materials.inp");
    const std::string solid = example_deck("block_hexa8.inp");
    ASSERT_FALSE(plane.empty());
    ASSERT_FALSE(solid.empty());
    const Layout_Case cases[] = {
        {"plane picture and grid",
         {{"plate.inp", plane}},
         {},
         ".",
         {"--batch", "-i", "plate.inp", "--preview", "plate.png", "--vtu", "plate.vtu"},
         ""},
        {"solid picture of another size and grid, in a folder with non-ASCII characters",
         {{"block.inp", solid}},
         {"Bilder ü"},
         ".",
         {"--batch", "-i", "block.inp", "--preview", "Bilder ü/block.png", "--preview-size", "500x300", "--vtu",
          "Bilder ü/block.vtu"},
         ""},
        {"picture in a missing folder",
         {{"plate.inp", plane}},
         {},
         ".",
         {"--batch", "-i", "plate.inp", "--preview", "missing/plate.png"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome linux_run = run_case(linux_build(), c);
        expect_same(linux_run, run_case(*windows, c));
    }
}

}  // namespace
