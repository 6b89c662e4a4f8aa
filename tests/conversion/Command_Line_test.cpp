// The command line read into the run's options: the old form of -i and the
// prompt, options before and after the deck, values, and usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/Command_Line.hpp"

namespace {

using a2m::Command_Line;
using a2m::Materials_Mode;
using a2m::Run_Options;
using Action = Command_Line::Action;

// One command line and what parsing it must give. The defaults let a case list only the fields
// that differ from a plain run with no deck.
struct Parse_Case {
    std::vector<std::string> arguments;
    Action action = Action::run;
    // For a run: the deck (nullptr: none named, so the prompt) and the options.
    const char* deck = nullptr;
    // Compared for a run only; the other actions return from check before the options are looked
    // at.
    Run_Options expected{};
    // Compared for each action, so a run, help or version must leave the error text empty.
    std::string error{};  // for a usage error: the whole text
};

// Builds the expected options for the common switches; fields not named here keep the defaults of
// Run_Options, and so are checked to be untouched by the parse.
Run_Options with(bool batch, bool quiet, bool ignore_case, std::string output_dir = {}) {
    Run_Options options;
    options.batch = batch;
    options.quiet = quiet;
    options.ignore_case = ignore_case;
    options.output_dir = std::move(output_dir);
    return options;
}

void check(const Parse_Case& c) {
    // Brackets keep empty and blank arguments visible in a failure: "-o" followed by an empty
    // argument shows as [-o] [].
    std::string shown;
    for (const auto& argument : c.arguments) shown += "[" + argument + "] ";
    SCOPED_TRACE(shown);
    Run_Options options;
    Command_Line line = a2m::parse_command_line(c.arguments, options);
    // A wrong action leaves check but not the calling loop, so the remaining cases still run.
    ASSERT_EQ(line.action, c.action);
    EXPECT_EQ(line.error, c.error);
    if (c.action != Action::run) return;
    // The flag is needed besides the name, because the name is empty in two situations: "-i" alone
    // names a blank deck and gives true, while "-x" alone names none and gives false.
    EXPECT_EQ(options.deck_named, c.deck != nullptr);
    // A null deck is replaced by an empty text, since a std::string must not be compared with a
    // null pointer.
    EXPECT_EQ(options.deck, c.deck ? c.deck : "");
    EXPECT_EQ(options.batch, c.expected.batch);
    EXPECT_EQ(options.quiet, c.expected.quiet);
    EXPECT_EQ(options.ignore_case, c.expected.ignore_case);
    EXPECT_EQ(options.output_dir, c.expected.output_dir);
    EXPECT_EQ(options.whole_model, c.expected.whole_model);
    EXPECT_EQ(options.materials, c.expected.materials);
    EXPECT_EQ(options.preview_path, c.expected.preview_path);
    EXPECT_EQ(options.preview_width, c.expected.preview_width);
    EXPECT_EQ(options.preview_height, c.expected.preview_height);
    EXPECT_EQ(options.vtu_path, c.expected.vtu_path);
}

// In the old form the first argument decides. If it begins with "-i", whatever follows those two
// letters is ignored, the second argument is the deck, and further words such as "extra" and "-x"
// are passed over. A first argument like "-x", "-I" or "-" leads to the prompt even when a deck
// name follows. A name keeps its leading blank.
TEST(Command_Line, TheOldFormKeepsItsMeaning) {
    const Parse_Case cases[] = {
        {{}, Action::run, nullptr},
        {{"-i", "beam.inp"}, Action::run, "beam.inp"},
        {{"-ifoo", "beam.inp"}, Action::run, "beam.inp"},
        {{"-i"}, Action::run, ""},                        // a blank name: reported as missing
        {{"-i", "beam.inp", "extra", "-x"}, Action::run, "beam.inp"},
        {{"-I", "beam.inp"}, Action::run, nullptr},       // the prompt
        {{"-x"}, Action::run, nullptr},
        {{"-", "beam.inp"}, Action::run, nullptr},
        {{""}, Action::run, nullptr},                     // an empty first argument reads as blanks
        {{"beam.inp"}, Action::run, "beam.inp"},          // the one change: a deck alone
        {{"beam.inp", "-i", "other.inp"}, Action::run, "beam.inp"},
        {{" beam.inp"}, Action::run, " beam.inp"},
    };
    for (const auto& c : cases) check(c);
}

// The last of two "-o" options wins, and "--" turns the next word into a deck even if it starts
// with dashes. A single dash is an ordinary value here: a folder after "-o", a deck after
// "--quiet".
TEST(Command_Line, OptionsBeforeAndAfterTheDeck) {
    // Also expected when "--materials=sections" is given, so sections must be the default mode.
    Run_Options whole = with(false, false, false);
    whole.whole_model = true;
    Run_Options elsets = whole;
    elsets.materials = Materials_Mode::elsets;
    Run_Options pictures;
    // The size 640x480 has to arrive as two numbers, width first.
    pictures.preview_path = "mesh.png";
    pictures.preview_width = 640;
    pictures.preview_height = 480;
    pictures.vtu_path = "mesh.vtu";
    Run_Options picture_only;
    // A value joined with "=" may begin with a dash, whereas "-o" followed by the separate word
    // "--quiet" is refused as having no value. The size stays at its default, as no size option is
    // given.
    picture_only.preview_path = "-dash.png";
    const Parse_Case cases[] = {
        {{"--batch", "beam.inp"}, Action::run, "beam.inp", with(true, false, false)},
        {{"beam.inp", "--batch", "--quiet"}, Action::run, "beam.inp", with(true, true, false)},
        {{"--quiet"}, Action::run, nullptr, with(false, true, false)},
        {{"--ignore-case", "-i", "beam.inp"}, Action::run, "beam.inp", with(false, false, true)},
        {{"-ifoo", "beam.inp", "--quiet"}, Action::run, "beam.inp", with(false, true, false)},
        {{"-o", "out", "beam.inp"}, Action::run, "beam.inp", with(false, false, false, "out")},
        {{"beam.inp", "--output-dir", "a/b/"}, Action::run, "beam.inp", with(false, false, false, "a/b/")},
        {{"--output-dir=x y", "beam.inp"}, Action::run, "beam.inp", with(false, false, false, "x y")},
        {{"-o", "one", "-o", "two", "beam.inp"}, Action::run, "beam.inp", with(false, false, false, "two")},
        {{"-o", "-"}, Action::run, nullptr, with(false, false, false, "-")},
        {{"--batch", "--", "--odd.inp"}, Action::run, "--odd.inp", with(true, false, false)},
        {{"--quiet", "-"}, Action::run, "-", with(false, true, false)},
        {{"--whole-model", "m.inp"}, Action::run, "m.inp", whole},
        {{"--whole-model", "--materials=sections", "m.inp"}, Action::run, "m.inp", whole},
        {{"m.inp", "--materials", "elsets", "--whole-model"}, Action::run, "m.inp", elsets},
        {{"--preview", "mesh.png", "--preview-size=640x480", "--vtu=mesh.vtu", "m.inp"}, Action::run, "m.inp",
         pictures},
        {{"--preview=-dash.png", "m.inp"}, Action::run, "m.inp", picture_only},
    };
    for (const auto& c : cases) check(c);
}

// The first deciding argument wins and what comes after it is not examined: "--help" before
// "--bogus" gives help, while the reverse order, among the usage errors below, reports the unknown
// option. An option's value is taken first, so "out" is not mistaken for a deck before "-h".
TEST(Command_Line, HelpAndVersionStopTheParse) {
    const Parse_Case cases[] = {
        {{"-h"}, Action::help},
        {{"--help"}, Action::help},
        {{"beam.inp", "--help", "--bogus"}, Action::help},
        {{"--version"}, Action::version},
        {{"--version", "-h"}, Action::version},
        {{"-o", "out", "-h"}, Action::help},
    };
    for (const auto& c : cases) check(c);
}

// Messages quote the option as the user spelled it, "-o" or "--output-dir". Words that the old
// form passes over, such as "-x" or a second name, become errors once "--quiet" comes first. Rules
// between options can only be judged after the last argument: "--materials" is accepted ahead of
// "--whole-model" in the test above, and "--batch" may come before its deck. A size is refused
// when a side is missing, zero, negative or as large as 100001.
TEST(Command_Line, UsageErrors) {
    // The null deck and the empty braces only fill the places before the error text; check does
    // not compare them for a usage error.
    const Parse_Case cases[] = {
        {{"--bogus"}, Action::usage_error, nullptr, {}, "unknown option '--bogus'"},
        {{"beam.inp", "--Batch"}, Action::usage_error, nullptr, {}, "unknown option '--Batch'"},
        {{"--quiet", "-x", "beam.inp"}, Action::usage_error, nullptr, {}, "unknown option '-x'"},
        {{"--quiet", "-I", "beam.inp"}, Action::usage_error, nullptr, {}, "unknown option '-I'"},
        {{"--batch="}, Action::usage_error, nullptr, {}, "unknown option '--batch='"},
        {{"--bogus", "--help"}, Action::usage_error, nullptr, {}, "unknown option '--bogus'"},
        {{"beam.inp", "-o"}, Action::usage_error, nullptr, {}, "option '-o' needs a folder (DIR)"},
        {{"-o", "--quiet", "beam.inp"}, Action::usage_error, nullptr, {}, "option '-o' needs a folder (DIR)"},
        {{"-o", "", "beam.inp"}, Action::usage_error, nullptr, {}, "option '-o' needs a folder (DIR)"},
        {{"--output-dir=", "beam.inp"}, Action::usage_error, nullptr, {}, "option '--output-dir' needs a folder (DIR)"},
        {{"--quiet", "-i"}, Action::usage_error, nullptr, {}, "option '-i' needs a deck (DECK)"},
        {{"a.inp", "b.inp", "--batch"}, Action::usage_error, nullptr, {},
         "a second deck 'b.inp' (the deck is 'a.inp')"},
        {{"--quiet", "-i", "a.inp", "b.inp"}, Action::usage_error, nullptr, {},
         "a second deck 'b.inp' (the deck is 'a.inp')"},
        {{"--", "a.inp", "b.inp"}, Action::usage_error, nullptr, {}, "a second deck 'b.inp' (the deck is 'a.inp')"},
        {{"--batch"}, Action::usage_error, nullptr, {},
         "option '--batch' needs a deck: there is no prompt in batch mode"},
        {{"--batch", "--quiet", "--"}, Action::usage_error, nullptr, {},
         "option '--batch' needs a deck: there is no prompt in batch mode"},
        {{"--materials=elsets", "m.inp"}, Action::usage_error, nullptr, {}, "option '--materials' needs '--whole-model'"},
        {{"--whole-model", "--materials=parts", "m.inp"}, Action::usage_error, nullptr, {},
         "option '--materials' takes 'sections' or 'elsets', not 'parts'"},
        {{"--whole-model", "m.inp", "--materials"}, Action::usage_error, nullptr, {},
         "option '--materials' needs 'sections' or 'elsets'"},
        {{"--preview-size", "800x600", "m.inp"}, Action::usage_error, nullptr, {},
         "option '--preview-size' needs '--preview'"},
        {{"--preview", "p.png", "--preview-size", "800", "m.inp"}, Action::usage_error, nullptr, {},
         "option '--preview-size' takes WxH in pixels (such as 1200x900), not '800'"},
        {{"--preview", "p.png", "--preview-size", "0x600", "m.inp"}, Action::usage_error, nullptr, {},
         "option '--preview-size' takes WxH in pixels (such as 1200x900), not '0x600'"},
        {{"--preview", "p.png", "--preview-size", "800x-6", "m.inp"}, Action::usage_error, nullptr, {},
         "option '--preview-size' takes WxH in pixels (such as 1200x900), not '800x-6'"},
        {{"--preview", "p.png", "--preview-size", "100001x600", "m.inp"}, Action::usage_error, nullptr, {},
         "option '--preview-size' takes WxH in pixels (such as 1200x900), not '100001x600'"},
        {{"m.inp", "--preview"}, Action::usage_error, nullptr, {}, "option '--preview' needs a file (FILE.png)"},
        {{"m.inp", "--vtu"}, Action::usage_error, nullptr, {}, "option '--vtu' needs a file (FILE.vtu)"},
    };
    for (const auto& c : cases) check(c);
}

}  // namespace
