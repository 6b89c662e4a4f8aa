// The command line read into the run's options (the old form of -i and the
// prompt, options before and after the deck, values, usage errors), and runs
// of the built program with the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Child_Process.hpp"
#include "Transcript.hpp"
#include "cli/Command_Line.hpp"

namespace {

using a2m::Command_Line;
using a2m::Materials_Mode;
using a2m::Run_Options;
using Action = Command_Line::Action;

// Each row gives arguments and what the parse must make of them. The rows are positional
// aggregates, so a row that needs `decks` has to write `{}` for `expected` and `error` first, and
// members left off the end take the defaults below.
struct Parse_Case {
    std::vector<std::string> arguments;
    Action action = Action::run;
    // For a run: the deck (nullptr: none named, so the prompt) and the options.
    const char* deck = nullptr;
    // Holds the switches and paths expected. The deck fields inside it are not compared: `check`
    // takes those from `deck` and `decks`. A row that leaves this out expects default options, so
    // it also proves that nothing was set by accident.
    Run_Options expected{};
    std::string error{};  // for a usage error: the whole text
    // Every deck named, when more than `deck` alone.
    std::vector<std::string> decks{};
};

// The three switches have the same type, so two swapped arguments would still compile: the order
// is batch, quiet, ignore_case. Fields without a parameter keep the defaults of Run_Options.
Run_Options with(bool batch, bool quiet, bool ignore_case, std::string output_dir = {}) {
    Run_Options options;
    options.batch = batch;
    options.quiet = quiet;
    options.ignore_case = ignore_case;
    options.output_dir = std::move(output_dir);
    return options;
}

// Parses one row into fresh options and compares the outcome. A failed ASSERT here returns from
// this function alone, so the loop in the calling test still goes on to its next row.
void check(const Parse_Case& c) {
    std::string shown;
    // The brackets show where each argument begins and ends: `--output-dir=x y` then `beam.inp`
    // reads as `[--output-dir=x y] [beam.inp]`, and an empty argument shows as `[]`.
    for (const auto& argument : c.arguments) shown += "[" + argument + "] ";
    SCOPED_TRACE(shown);
    Run_Options options;
    Command_Line line = a2m::parse_command_line(c.arguments, options);
    ASSERT_EQ(line.action, c.action);
    // Compared before the early return, so runs, help and version must leave the error text empty
    // too.
    EXPECT_EQ(line.error, c.error);
    // After help, version or a usage error the options are left uncompared, since the parse may
    // have filled some of them before it stopped.
    if (c.action != Action::run) return;
    // The deck text alone cannot tell a blank name from none: `-i` with nothing after it expects
    // deck_named true and an empty deck, while no arguments at all expect deck_named false and the
    // same empty deck.
    EXPECT_EQ(options.deck_named, c.deck != nullptr);
    EXPECT_EQ(options.deck, c.deck ? c.deck : "");
    std::vector<std::string> decks = c.decks;
    // Saves the rows with one deck from naming it twice. A blank name still counts as a deck, so
    // `-i` alone expects a list of one empty string, and a row for the prompt expects an empty
    // list.
    if (decks.empty() && c.deck) decks = {c.deck};
    EXPECT_EQ(options.decks, decks);
    // The options are compared field by field. A field added to Run_Options needs its own line
    // here, or a row could set it wrongly and still pass.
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
    EXPECT_EQ(options.check, c.expected.check);
    EXPECT_EQ(options.preview_colours, c.expected.preview_colours);
    EXPECT_EQ(options.progress, c.expected.progress);
    EXPECT_EQ(options.report_path, c.expected.report_path);
    EXPECT_EQ(options.label_maps, c.expected.label_maps);
}

// Here the first argument settles the reading. After a leading `-i` or `-ifoo` the next argument
// is the deck and the `extra` and `-x` behind it are ignored, while a leading `-x` gives the
// prompt even with `-i beam.inp` after it. No row sets `expected`, so these forms must leave the
// options at their defaults.
TEST(Command_Line, TheOldFormKeepsItsMeaning) {
    const Parse_Case cases[] = {
        {{}, Action::run, nullptr},
        {{"-i", "beam.inp"}, Action::run, "beam.inp"},
        {{"-ifoo", "beam.inp"}, Action::run, "beam.inp"},
        {{"-i"}, Action::run, ""},  // a blank name: reported as missing
        {{"-i", "beam.inp", "extra", "-x"}, Action::run, "beam.inp"},
        {{"-I", "beam.inp"}, Action::run, nullptr},  // the prompt
        {{"-x"}, Action::run, nullptr},
        {{"-", "beam.inp"}, Action::run, nullptr},
        {{""}, Action::run, nullptr},             // an empty first argument reads as blanks
        {{"beam.inp"}, Action::run, "beam.inp"},  // the one change: a deck alone
        {{" beam.inp"}, Action::run, " beam.inp"},
        {{"-x", "-i", "beam.inp"}, Action::run, nullptr},
    };
    for (const auto& c : cases) check(c);
}

// Options may stand on either side of the deck, with their values after a space or after `=`.
// Where an option is repeated the last value holds, as with `-o one -o two`, which expects `two`.
TEST(Command_Line, OptionsBeforeAndAfterTheDeck) {
    Run_Options whole = with(false, false, false);
    whole.whole_model = true;
    // Copied from `whole` because `--materials` is accepted only together with `--whole-model`.
    // The row with `--materials=sections` expects plain `whole`, so sections must also be the
    // default mode.
    Run_Options elsets = whole;
    elsets.materials = Materials_Mode::elsets;
    Run_Options pictures;
    pictures.preview_path = "mesh.png";
    pictures.preview_width = 640;
    pictures.preview_height = 480;
    pictures.vtu_path = "mesh.vtu";
    // A path that begins with a dash gets through when it is joined by `=`. As a separate
    // argument, a word such as `--quiet` after `-o` is refused as a missing value.
    Run_Options picture_only;
    picture_only.preview_path = "-dash.png";
    Run_Options checked;
    checked.check = true;
    // Shared by two rows: one gives `--color=quality` once, the other gives `material` first and
    // must end with the later `quality`.
    Run_Options by_quality = checked;
    by_quality.preview_path = "q.png";
    by_quality.preview_colours = a2m::Picture_Colours::quality;
    // 1 x 100000000 is exactly 100000000 pixels, the most that is allowed. The row for 10001x10000
    // in UsageErrors, 100010000 pixels, lies just beyond it.
    Run_Options tall = picture_only;
    tall.preview_path = "t.png";
    tall.preview_width = 1;
    tall.preview_height = 100000000;
    // Once an option of the newer form has come first, a lone `-` is an ordinary word: a deck
    // after `--quiet`, a folder after `-o`. As the first argument it gives the prompt, as
    // TheOldFormKeepsItsMeaning expects. After `--` even `--odd.inp` is a deck.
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
        {{"--preview", "mesh.png", "--preview-size=640x480", "--vtu=mesh.vtu", "m.inp"}, Action::run, "m.inp", pictures},
        {{"--preview=-dash.png", "m.inp"}, Action::run, "m.inp", picture_only},
        {{"m.inp", "--check"}, Action::run, "m.inp", checked},
        {{"--check", "--preview", "q.png", "--color=quality", "m.inp"}, Action::run, "m.inp", by_quality},
        {{"--check", "--color", "material", "--preview", "q.png", "--color", "quality", "m.inp"},
         Action::run,
         "m.inp",
         by_quality},
        // Within the encoder's limit of pixels in all, however long one side.
        {{"--preview", "t.png", "--preview-size", "1x100000000", "m.inp"}, Action::run, "m.inp", tall},
    };
    for (const auto& c : cases) check(c);
}

// Decks are kept in the order given and repeats are not merged: `a.inp a.inp` expects two entries.
// `deck` is the first of them. An option may be cut to any beginning that fits one name alone, so
// `--w` stands for `--whole-model`.
TEST(Command_Line, ManyDecksAndShortenedOptions) {
    Run_Options whole;
    whole.whole_model = true;
    // Two rows share this value, one in shortened forms and one spelled out, so both spellings
    // must give the same options. The short row also joins the folder to its option, as `-oout`.
    Run_Options reported = with(true, false, false, "out");
    reported.report_path = "run.json";
    reported.label_maps = true;
    reported.progress = a2m::Progress_Mode::off;
    // `--progress` and `--no-progress` set the mode to on and off. The other rows leave the field
    // alone and so expect its default.
    Run_Options shown;
    shown.progress = a2m::Progress_Mode::on;
    Run_Options elsets = whole;
    elsets.materials = Materials_Mode::elsets;
    const Parse_Case cases[] = {
        {{"a.inp", "b.inp", "c.inp"}, Action::run, "a.inp", {}, {}, {"a.inp", "b.inp", "c.inp"}},
        {{"a.inp", "-i", "b.inp"}, Action::run, "a.inp", {}, {}, {"a.inp", "b.inp"}},
        {{"--quiet", "a.inp", "b.inp"}, Action::run, "a.inp", with(false, true, false), {}, {"a.inp", "b.inp"}},
        {{"a.inp", "--", "-b.inp", "--c.inp"}, Action::run, "a.inp", {}, {}, {"a.inp", "-b.inp", "--c.inp"}},
        {{"a.inp", "a.inp"}, Action::run, "a.inp", {}, {}, {"a.inp", "a.inp"}},
        {{"--whole", "m.inp"}, Action::run, "m.inp", whole},
        {{"--w", "--mat", "elsets", "m.inp"}, Action::run, "m.inp", elsets},
        {{"--w", "--mat=elsets", "m.inp"}, Action::run, "m.inp", elsets},
        {{"--b", "-oout", "--rep=run.json", "--map", "--no", "m.inp"}, Action::run, "m.inp", reported},
        {{"--batch", "-o", "out", "--report", "run.json", "--map", "--no-progress", "m.inp"}, Action::run, "m.inp", reported},
        {{"--prog", "m.inp"}, Action::run, "m.inp", shown},
        {{"--preview", "p.png", "m.inp"},
         Action::run,
         "m.inp",
         [] {
             // `--preview` is also the beginning of `--preview-size`, yet it must not be called
             // ambiguous: a name spelled in full wins over the longer names that it begins.
             Run_Options o;
             o.preview_path = "p.png";
             return o;
         }()},
        {{"-o-x", "m.inp"}, Action::run, "m.inp", with(false, false, false, "-x")},
        {{"--he"}, Action::help},
        {{"--vers", "m.inp"}, Action::version},
    };
    for (const auto& c : cases) check(c);
}

// Arguments are read from left to right and the first help or version option ends the reading. So
// `--help --bogus` gives help, while `--bogus --help` in UsageErrors is an error, and `--version
// -h` gives the version.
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

// The whole message is compared. An unknown or ambiguous option is quoted as it was typed, but a
// shortened one that was recognised is given its full name: `--rep` without a value complains
// about `--report`. The row `-- a.inp` is a run, kept here as the contrast to `--batch --quiet
// --`, where no deck follows.
TEST(Command_Line, UsageErrors) {
    // For `--preview-size` the form is judged before the total. A zero, a negative side or
    // 1000000000 is refused as not being WxH, and then the product is held to 100000000.
    // 65536x65536 is 4294967296, which is 2 to the power 32 and would wrap to 0 in 32 bits, so the
    // product needs a wider type.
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
        {{"a.inp", "b.inp", "-x"}, Action::usage_error, nullptr, {}, "unknown option '-x'"},
        {{"a.inp", "--p", "b.inp"},
         Action::usage_error,
         nullptr,
         {},
         "option '--p' is ambiguous: --preview, --preview-size, --progress"},
        {{"a.inp", "--pre=x.png"},
         Action::usage_error,
         nullptr,
         {},
         "option '--pre' is ambiguous: --preview, --preview-size"},
        {{"a.inp", "--ma"}, Action::usage_error, nullptr, {}, "option '--ma' is ambiguous: --materials, --map"},
        {{"--bat=1", "a.inp"}, Action::usage_error, nullptr, {}, "unknown option '--bat=1'"},
        {{"--whole-models", "a.inp"}, Action::usage_error, nullptr, {}, "unknown option '--whole-models'"},
        {{"--", "a.inp"}, Action::run, "a.inp"},
        {{"a.inp", "-o"}, Action::usage_error, nullptr, {}, "option '-o' needs a folder (DIR)"},
        {{"a.inp", "--rep"}, Action::usage_error, nullptr, {}, "option '--report' needs a file (FILE.json)"},
        {{"a.inp", "--out="}, Action::usage_error, nullptr, {}, "option '--output-dir' needs a folder (DIR)"},
        {{"--batch"},
         Action::usage_error,
         nullptr,
         {},
         "option '--batch' needs a deck: there is no prompt in batch mode"},
        {{"--batch", "--quiet", "--"},
         Action::usage_error,
         nullptr,
         {},
         "option '--batch' needs a deck: there is no prompt in batch mode"},
        {{"--materials=elsets", "m.inp"},
         Action::usage_error,
         nullptr,
         {},
         "option '--materials' needs '--whole-model'"},
        {{"--whole-model", "--materials=parts", "m.inp"},
         Action::usage_error,
         nullptr,
         {},
         "option '--materials' takes 'sections' or 'elsets', not 'parts'"},
        {{"--whole-model", "m.inp", "--materials"},
         Action::usage_error,
         nullptr,
         {},
         "option '--materials' needs 'sections' or 'elsets'"},
        {{"--preview-size", "800x600", "m.inp"},
         Action::usage_error,
         nullptr,
         {},
         "option '--preview-size' needs '--preview'"},
        {{"--preview", "p.png", "--preview-size", "800", "m.inp"},
         Action::usage_error,
         nullptr,
         {},
         "option '--preview-size' takes WxH in pixels (such as 1200x900), not '800'"},
        {{"--preview", "p.png", "--preview-size", "0x600", "m.inp"},
         Action::usage_error,
         nullptr,
         {},
         "option '--preview-size' takes WxH in pixels (such as 1200x900), not '0x600'"},
        {{"--preview", "p.png", "--preview-size", "800x-6", "m.inp"},
         Action::usage_error,
         nullptr,
         {},
         "option '--preview-size' takes WxH in pixels (such as 1200x900), not '800x-6'"},
        {{"--preview", "p.png", "--preview-size", "1000000000x600", "m.inp"},
         Action::usage_error,
         nullptr,
         {},
         "option '--preview-size' takes WxH in pixels (such as 1200x900), not '1000000000x600'"},
        // The encoder's limit is on the pixels in all, checked before any deck is read.
        {{"--preview", "p.png", "--preview-size", "65536x65536", "m.inp"},
         Action::usage_error,
         nullptr,
         {},
         "option '--preview-size' asks for 65536x65536 pixels, more than 100000000 in all"},
        {{"--preview", "p.png", "--preview-size", "10001x10000", "m.inp"},
         Action::usage_error,
         nullptr,
         {},
         "option '--preview-size' asks for 10001x10000 pixels, more than 100000000 in all"},
        {{"--preview", "p.png", "--color=quality", "--color", "mesh", "m.inp"},
         Action::usage_error,
         nullptr,
         {},
         "option '--color' takes 'material' or 'quality', not 'mesh'"},
        {{"--color=quality", "m.inp"}, Action::usage_error, nullptr, {}, "option '--color' needs '--preview'"},
        {{"--preview", "p.png", "m.inp", "--color"},
         Action::usage_error,
         nullptr,
         {},
         "option '--color' needs 'material' or 'quality'"},
        {{"m.inp", "--preview"}, Action::usage_error, nullptr, {}, "option '--preview' needs a file (FILE.png)"},
        {{"m.inp", "--vtu"}, Action::usage_error, nullptr, {}, "option '--vtu' needs a file (FILE.vtu)"},
    };
    for (const auto& c : cases) check(c);
}

}  // namespace

// Runs of the built program with options: standard output, standard error,
// exit status and the files left in the scratch folder, byte for byte.
namespace {

using namespace test_support;

// One unit square as a single four-node element, with the keywords in the letter case that is
// matched without `--ignore-case`. The set `all` runs from element 1 to 1 in steps of 1, which
// gives the element material 1.
const std::string mixed_case_deck =
    "*Heading\n"
    "*Node, nset=all\n"
    "1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n"
    "*Element, type=CPS4R\n"
    "1, 1, 2, 3, 4\n"
    "*Elset, elset=all, generate\n"
    "1, 1, 1\n";
const std::string upper_case_deck =
    "** written by a pre-processor\r\n"
    "\r\n"
    "*HEADING\r\n"
    "*NODE, NSET=ALL\r\n"
    "1, 0., 0.\r\n2, 1., 0.\r\n3, 1., 1.\r\n4, 0., 1.\r\n"
    "*ELEMENT, TYPE=CPS4R\r\n"
    "1, 1, 2, 3, 4\r\n"
    "*ELSET, ELSET=ALL, GENERATE\r\n"
    "1, 1, 1\r\n";
// The same square again, for `--ignore-case`. The set with an instance takes no material number,
// the next one takes 1 without marking an element, and the generated one takes 2, so the output is
// `elements_material_2`.
const std::string any_case_deck =
    "*NoDe\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n"
    "*element, type=CPS4R\n1, 1, 2, 3, 4\n"
    "*ELSET, ELSET=B, INSTANCE=PART-1-1\n1, 1, 1\n"  // names an instance: no material
    "*eLsEt, elset=all\n1, 1\n"                      // one comma: material 1 marks nothing
    "*elset, elset=all, generate\n1, 1, 1\n";
// One bad line in each block: node 3 lacks its second coordinate and element 1 has a fifth node,
// 7. Both lines are reported, yet both are still converted, so the files hold four nodes and two
// elements.
const std::string illegal_lines_deck =
    "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1.\n4, 0., 1.\n"
    "*Element, type=CPS4R\n1, 1, 2, 3, 4, 7\n2, 4, 3, 2, 1\n"
    "*Elset, elset=all, generate\n1, 2, 1\n";

// One line for each node in the order of the deck, without its number. The lines end in CR LF even
// where the deck has plain LF.
const std::string nodes =
    "  0.000000000000E+00  0.000000000000E+00\r\n"
    "  0.100000000000E+01  0.000000000000E+00\r\n"
    "  0.100000000000E+01  0.100000000000E+01\r\n"
    "  0.000000000000E+00  0.100000000000E+01\r\n";
// Differs from `nodes` in the third line alone: the coordinate missing from node 3 is written as
// 0.
const std::string nodes_of_illegal_deck =
    "  0.000000000000E+00  0.000000000000E+00\r\n"
    "  0.100000000000E+01  0.000000000000E+00\r\n"
    "  0.100000000000E+01  0.000000000000E+00\r\n"
    "  0.000000000000E+00  0.100000000000E+01\r\n";
// Five columns of ten characters: the four nodes, then the material number.
const std::string elements = "         1         2         3         4         1\r\n";
// The surplus node 7 of element 1 is dropped. The set runs from 1 to 2, so both elements carry
// material 1.
const std::string elements_of_illegal_deck =
    "         1         2         3         4         1\r\n"
    "         4         3         2         1         1\r\n";
const std::string elements_material_2 = "         1         2         3         4         2\r\n";

// Batch mode never waits, so its transcripts are made by taking this line out of the interactive
// ones. It must match the program's text byte for byte, colour codes included, or `replaced` finds
// nothing to take out.
const std::string prompt_line =
    " \x1b[31m    Close the Program and Check Input Files or Press Enter to Continue.\x1b[0m\r\n";
// The closing lines of a batch run: no "Press any key" line, no pause.
const std::string batch_closing = line(" ") + line("    Congratulations, the conversion is complete!") + line(" ");
// The text for a clean conversion of the square: four nodes and one element of four nodes.
const std::string stages = node_stage(2, 4) + element_stage(2, 1, 4);
// These strings are built at start-up in the order of their definitions, so `stages` and
// `batch_closing` have to stand above the lines that join them.
const std::string plain_run = opening("model") + stages + closing();
const std::string batch_run = opening("model") + stages + batch_closing;

// One run of the program and all that it may leave behind. `deck` holds the text of model.inp, not
// a file name; the name is passed in `arguments`.
struct Option_Run {
    std::string name;
    std::vector<std::string> arguments;
    // Everything the program can read from standard input. Each pause takes one newline, and an
    // empty string means that the first read meets the end of the input.
    std::string input;
    std::string deck;
    std::string out;
    // In these cases 0 is a clean conversion or a version text, 3 a conversion with something
    // reported or noted, and 2 a usage or run-time error.
    int status;
    // Every file the folder must hold afterwards besides model.inp (and the
    // folders on their paths), with its bytes.
    std::vector<std::pair<std::string, std::string>> files;
    // `check_run` compares this as the whole of standard error. BatchQuietAndTheOutputFolder uses
    // a text here as the beginning alone, because the rest of a run-time report is checked apart.
    std::string err = {};
};

// Every regular file under `folder`, as paths relative to it.
void list_files(const std::string& folder, const std::string& prefix, std::vector<std::string>& found) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // The prefix is joined with `/` on every platform, so a nested file is named
        // `out/a/b/model.node`, just as the expected lists write it.
        std::string name = prefix + entry.path().filename().string();
        // Folders are entered but not listed themselves, so an empty folder left behind goes
        // unnoticed.
        if (entry.is_directory()) list_files(entry.path().string(), name + "/", found);
        else found.push_back(name);
    }
}

// Runs the program in a folder of its own and compares output, errors, status and files. The
// closing comparison of names catches a file that should not be there, which reading the expected
// files alone would miss.
void check_run(const Option_Run& c) {
    SCOPED_TRACE(c.name);
    Scratch_Directory dir;
    // Written for each case, even where the arguments name no deck, so a run that ought to do
    // nothing does have something it could convert.
    dir.write("model.inp", c.deck);
    auto result = run_program(c.arguments, c.input, dir.path());
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    // The deck was put there by the test and stays in the folder, so it belongs to the names
    // expected.
    std::vector<std::string> expected_names = {"model.inp"};
    for (const auto& [name, bytes] : c.files) {
        expected_names.push_back(name);
        EXPECT_EQ(dir.read(name), bytes) << name;
    }
    std::vector<std::string> names;
    list_files(dir.path(), "", names);
    // A directory is listed in no fixed order, so both lists are sorted before they are compared.
    std::sort(names.begin(), names.end());
    std::sort(expected_names.begin(), expected_names.end());
    EXPECT_EQ(names, expected_names);
}

// Batch drops the pauses and the prompt lines but keeps the reports. Quiet drops the progress text
// but keeps the reports and, when alone, the pauses. Neither changes the files written or the
// status for illegal lines.
TEST(Command_Line_Runs, BatchQuietAndTheOutputFolder) {
    const std::vector<std::pair<std::string, std::string>> both = {{"model.node", nodes}, {"model.elem", elements}};
    // The quiet run over illegal lines is given three newlines: one for the report on the node,
    // one for the report on the element and one for the closing pause. The same run in batch mode
    // gets no input and must still end with 3.
    const Option_Run cases[] = {
        // Standard input is at its end: any read would end the run with status 2.
        {"batch, clean deck", {"--batch", "model.inp"}, "", mixed_case_deck, batch_run, 0, both},
        {"batch, illegal lines",
         {"model.inp", "--batch"},
         "",
         illegal_lines_deck,
         replaced(opening("model") + node_stage(2, 4, 1) + element_stage(2, 2, 4, 1) + batch_closing, prompt_line, ""),
         3,
         {{"model.node", nodes_of_illegal_deck}, {"model.elem", elements_of_illegal_deck}}},
        {"batch and quiet, clean deck", {"--batch", "--quiet", "-i", "model.inp"}, "", mixed_case_deck, "", 0, both},
        {"batch and quiet, illegal lines",
         {"--quiet", "--batch", "model.inp"},
         "",
         illegal_lines_deck,
         replaced(line(illegal_line) + report_s() + line(illegal_line) + report_s(), prompt_line, ""),
         3,
         {{"model.node", nodes_of_illegal_deck}, {"model.elem", elements_of_illegal_deck}}},
        // Quiet alone keeps the reports' waits and the closing pause.
        {"quiet, illegal lines",
         {"--quiet", "model.inp"},
         "\n\n\n",
         illegal_lines_deck,
         line(illegal_line) + report_s() + line(illegal_line) + report_s(),
         3,
         {{"model.node", nodes_of_illegal_deck}, {"model.elem", elements_of_illegal_deck}}},
        {"quiet, the closing pause at the end of input",
         {"--quiet", "model.inp"},
         "",
         mixed_case_deck,
         "",
         2,
         both,
         "At Tool_Abaqus2Morvex.cpp:"},
        {"into a missing nested folder",
         {"--batch", "-o", "out/a/b", "model.inp"},
         "",
         mixed_case_deck,
         batch_run,
         0,
         {{"out/a/b/model.node", nodes}, {"out/a/b/model.elem", elements}}},
        {"into an existing folder, trailing separator",
         {"model.inp", "--output-dir=out/", "--batch"},
         "",
         mixed_case_deck,
         batch_run,
         0,
         {{"out/model.node", nodes}, {"out/model.elem", elements}}},
        {"a deck named alone", {"model.inp"}, "\n", mixed_case_deck, plain_run, 0, both},
        {"a deck after --", {"--batch", "--", "model.inp"}, "", mixed_case_deck, batch_run, 0, both},
    };
    for (const auto& c : cases) {
        // Rows without an error text go through the full check. The row with one is checked below
        // by parts, because its report goes on after the beginning given in the row.
        if (c.err.empty()) {
            check_run(c);
            continue;
        }
        // A run-time error report: its place and reason are checked apart.
        Option_Run expected = c;
        SCOPED_TRACE(c.name);
        Scratch_Directory dir;
        dir.write("model.inp", c.deck);
        auto result = run_program(c.arguments, c.input, dir.path());
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.err.starts_with(c.err)) << result.err;
        // The input is empty, so the closing pause is the read that fails, and the report has to
        // give the end of the file as the reason.
        EXPECT_NE(result.err.find("End of file"), std::string::npos) << result.err;
        // The pause comes after the conversion, so both files must be complete although the run
        // ends with status 2.
        for (const auto& [name, bytes] : c.files) EXPECT_EQ(dir.read(name), bytes) << name;
    }
}

// A folder that cannot be created must stop the run with a report and no output, rather than let
// the files land somewhere else.
TEST(Command_Line_Runs, AFolderThatCannotBeMade) {
    Scratch_Directory dir;
    dir.write("model.inp", mixed_case_deck);
    // A regular file cannot hold a folder, so creating `blocker/sub` fails without any need to
    // change permissions.
    dir.write("blocker", "a file where the folder should go\n");
    auto result = run_program({"--batch", "-o", "blocker/sub", "model.inp"}, "", dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, opening("model"));  // before the deck is read
    // The text after the colon is the reason for the failure. It is left out of the comparison
    // because its wording can differ between systems.
    EXPECT_NE(result.err.find("Run-time error: Cannot create folder 'blocker/sub': "), std::string::npos) << result.err;
    EXPECT_TRUE(result.err.ends_with("Error termination.\r\n")) << result.err;
    // The current folder must not serve as a substitute when the requested one fails.
    EXPECT_FALSE(dir.exists("model.node"));
    EXPECT_FALSE(dir.exists("blocker/sub/model.node"));
}

// Without `--ignore-case` a header in another case is not converted, but a note names it, its line
// and the option to use. With the option the same deck gives the files and transcript of the plain
// one.
TEST(Command_Line_Runs, LetterCaseOfTheHeaders) {
    const std::vector<std::pair<std::string, std::string>> both = {{"model.node", nodes}, {"model.elem", elements}};
    // These two error lines mark the places in the transcript where the notes go: each is replaced
    // by itself followed by its note.
    const std::string no_nodes = line("    Error :: no legal nodes found in Abaqus *.inp file!");
    const std::string no_elements = line("    Error :: no legal elements found in Abaqus *.inp file!");
    // The exact match finds neither header in `upper_case_deck`, so both stages are expected with
    // counts of zero.
    std::string noted = opening("model") + node_stage(0, 0) + element_stage(0, 0, 0) + batch_closing;
    noted = replaced(noted, no_nodes,
                     no_nodes + line("    Note :: the deck has *NODE at line 4; keywords are matched in exact case: "
                                     "run with --ignore-case."));
    noted = replaced(noted, no_elements,
                     no_elements + line("    Note :: the deck has *ELEMENT at line 9; keywords are matched in exact "
                                        "case: run with --ignore-case."));
    // The row that uses this transcript runs in batch mode, where the line asking for Enter is not
    // printed.
    noted = replaced(noted, prompt_line, "");
    // A long line, an indented header and lone CR line ends before it: the
    // line number counts the file's lines.
    const std::string far_deck = std::string(300, 'x') + "\r\r\n\n   *Element, type=CPS4R\n1, 1, 2, 3, 4\n";
    std::string far_note = opening("model") + node_stage(0, 0) + element_stage(0, 0, 0) + batch_closing;
    far_note = replaced(far_note, no_elements,
                        no_elements + line("    Note :: the deck has *element at line 4; keywords are matched in "
                                           "exact case: run with --ignore-case."));
    far_note = replaced(far_note, prompt_line, "");
    // The interactive rows give one newline for the closing pause and the batch rows none. A run
    // that finds no nodes or elements still creates both files, with no bytes in them. A further
    // block that is left out raises the status to 3 although both files are complete.
    const Option_Run cases[] = {
        {"upper case, ignored", {"--ignore-case", "-i", "model.inp"}, "\n", upper_case_deck, plain_run, 0, both},
        {"any case, ignored",
         {"model.inp", "--ignore-case"},
         "\n",
         any_case_deck,
         plain_run,
         0,
         {{"model.node", nodes}, {"model.elem", elements_material_2}}},
        {"upper case, noted",
         {"--batch", "model.inp"},
         "",
         upper_case_deck,
         noted,
         3,
         {{"model.node", ""}, {"model.elem", ""}}},
        {"a header far down, noted",
         {"--batch", "model.inp"},
         "",
         replaced(far_deck, "*Element", "*element"),
         far_note,
         3,
         {{"model.node", ""}, {"model.elem", ""}}},
        // A further block counts in any case too: it is noted, not converted.
        {"a further block in upper case",
         {"--ignore-case", "model.inp"},
         "\n",
         upper_case_deck + "*NODE\n5, 2., 2.\n",
         replaced(plain_run, count_line("    Number of nodes: ", 4),
                  count_line("    Number of nodes: ", 4) +
                      line("    Note :: 1 more *Node block (1 node) is not converted: only the first block is; run "
                           "with --whole-model.")),
         3,
         both},
        // An exact header without data lines: nothing to note.
        {"an empty exact header",
         {"--batch", "model.inp"},
         "",
         "*Node\n*NODE\n1, 0., 0.\n*Element\n",
         replaced(opening("model") + node_stage(0, 0) + element_stage(0, 0, 0) + batch_closing, prompt_line, ""),
         3,
         {{"model.node", ""}, {"model.elem", ""}}},
    };
    for (const auto& c : cases) check_run(c);
}

// The program under test may be the Windows build, run under Wine.
const std::string text_end = program_text_end();

// The file lists are empty, so `check_run` accepts model.inp alone in the folder afterwards.
TEST(Command_Line_Runs, UsageErrorsTouchNothing) {
    // Batch without a deck is given `model.inp` on standard input. A program that still read the
    // prompt's answer would convert the deck and leave two files. The usage errors end in CR LF on
    // every platform, unlike the version text.
    const Option_Run cases[] = {
        {"unknown option",
         {"--bogus", "model.inp"},
         "x\n",
         mixed_case_deck,
         "",
         2,
         {},
         "Abaqus2Morvex: unknown option '--bogus'; see 'Abaqus2Morvex --help'.\r\n"},
        {"missing folder",
         {"model.inp", "-o"},
         "x\n",
         mixed_case_deck,
         "",
         2,
         {},
         "Abaqus2Morvex: option '-o' needs a folder (DIR); see 'Abaqus2Morvex --help'.\r\n"},
        {"an ambiguous prefix",
         {"model.inp", "other.inp", "--p"},
         "x\n",
         mixed_case_deck,
         "",
         2,
         {},
         "Abaqus2Morvex: option '--p' is ambiguous: --preview, --preview-size, --progress; see 'Abaqus2Morvex "
         "--help'.\r\n"},
        {"batch without a deck",
         {"--batch"},
         "model.inp\n",
         mixed_case_deck,
         "",
         2,
         {},
         "Abaqus2Morvex: option '--batch' needs a deck: there is no prompt in batch mode; see 'Abaqus2Morvex "
         "--help'.\r\n"},
        // Text for people: lines end as the platform's text files do.
        {"version", {"--version", "model.inp"}, "", mixed_case_deck, "Abaqus2Morvex 1.0" + text_end, 0, {}},
        {"version, shortened", {"--vers"}, "", mixed_case_deck, "Abaqus2Morvex 1.0" + text_end, 0, {}},
    };
    for (const auto& c : cases) check_run(c);
}

// Checks the layout of the help text and the entries it must list, without fixing its full
// wording.
TEST(Command_Line_Runs, Help) {
    for (const char* option : {"-h", "--help"}) {
        SCOPED_TRACE(option);
        Scratch_Directory dir;
        // The folder holds no model.inp, so status 0 with nothing on standard error also shows
        // that help comes before any attempt to read the deck.
        auto result = run_program({"model.inp", option}, "", dir.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        ASSERT_TRUE(result.out.starts_with("Usage: Abaqus2Morvex [OPTION]... [-i] DECK..." + text_end)) << result.out;
        // Lines of at most 79 characters, each ending as the platform's text does.
        std::vector<std::string> lines;
        // The step is at the end of the body: `at` moves past each line and its ending until it
        // reaches the end of the text.
        for (std::size_t at = 0; at < result.out.size();) {
            auto end = result.out.find(text_end, at);
            // Has to stop the test here. With a one-character ending, npos plus 1 wraps round to
            // 0, and the loop would start again from the top for ever.
            ASSERT_NE(end, std::string::npos) << "a last line without its end";
            lines.push_back(result.out.substr(at, end - at));
            EXPECT_LE(lines.back().size(), 79u) << lines.back();
            // Finds an ending of the wrong kind inside a line: a bare LF where lines end in CR LF,
            // or a CR where they end in LF.
            EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << lines.back();
            at = end + text_end.size();
        }
        // Every option on a line of its own, then the statuses and an example.
        auto line_starting = [&](const std::string& start) {
            // Gives a position in `lines`, or its end when nothing matches, so `lines` must not
            // change after this point.
            return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
        };
        // The blank after each form keeps a longer name from passing for a shorter one: `--preview
        // FILE.png ` cannot be met by the line for `--preview-size`. The leading blanks fix the
        // column in which the options start.
        for (const char* form :
             {"  -i DECK ", "  -o, --output-dir DIR ", "      --batch ", "      --quiet ", "      --ignore-case ",
              "      --whole-model ", "      --materials=MODE ", "      --split ", "      --preview FILE.png ",
              "      --preview-size WxH ", "      --vtu FILE.vtu ", "      --map ", "      --report FILE ",
              "      --progress ", "      --no-progress ", "  -h, --help ", "      --version ", "      -- "})
            EXPECT_NE(line_starting(form), lines.end()) << form;
        // The statuses are looked for from this heading onwards, so a similar line higher up
        // cannot stand in for one of them.
        auto statuses = line_starting("Exit status:");
        ASSERT_NE(statuses, lines.end());
        for (const char* status : {"  0  ", "  1  ", "  2  ", "  3  "})
            EXPECT_NE(std::find_if(statuses, lines.end(), [&](const std::string& l) { return l.starts_with(status); }),
                      lines.end())
                << status;
        auto example = line_starting("Example:");
        // Both positions are checked before use: stepping past the end of `lines` is undefined,
        // and so is reading `example[1]` when the heading is the last line.
        ASSERT_NE(example, lines.end());
        ASSERT_NE(example + 1, lines.end());
        EXPECT_TRUE(example[1].starts_with("  Abaqus2Morvex ")) << example[1];
        // A deck named before the help option must not be converted.
        EXPECT_FALSE(dir.exists("model.node"));
    }
}

}  // namespace
