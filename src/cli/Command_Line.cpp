/*
 * Turns the program's arguments into run options and decides whether the run goes ahead. The
 * arguments are first classed as the old or the new form; the old form fills in at most one deck,
 * while the new form goes through a parser that takes arguments from the front and stops at help,
 * version or the first error. Options are written straight into the caller's object as they are
 * read, so after a usage error those read before it stay set. Conditions between options are
 * tested only once all arguments are read. The last function prints help, version or the error and
 * gives the exit status.
 */
#include "cli/Command_Line.hpp"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"
#include "cli/Process_Run.hpp"
#include "record/Record_Units.hpp"

namespace a2m {

namespace {

// The same status as a run-time error, as the help text lists it.
constexpr int exit_usage = 2;

// substr cuts at the end of the text, so a text shorter than the prefix compares unequal instead
// of reading past its end.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A value that is itself an option is no value: "-o --quiet" lacks its DIR.
bool is_value(std::string_view text) { return !(text.size() > 1 && text[0] == '-'); }

// The old form is kept unless the first argument names a deck or any
// argument is an option that the old converter never had.
bool is_legacy_line(const std::vector<std::string>& arguments) {
    // An empty first argument does not count as a deck here; the line can still be of the old
    // form.
    if (!arguments.empty() && !arguments[0].empty() && arguments[0][0] != '-') return false;
    // The test covers every position: "-i beam.inp" is the old form, but "-i beam.inp -o out" goes
    // to the parser because of its third argument.
    for (const auto& argument : arguments)
        if (starts_with(argument, "--") || argument == "-h" || starts_with(argument, "-o")) return false;
    return true;
}

// Reports no errors: a first argument that does not begin with "-i" leaves the options untouched,
// and arguments after the second are ignored.
void parse_legacy(const std::vector<std::string>& arguments, Run_Options& options) {
    if (arguments.empty() || !starts_with(arguments[0], "-i")) return;
    options.deck_named = true;
    // A lone "-i" still counts as naming a deck, with an empty name.
    options.deck = arguments.size() > 1 ? arguments[1] : std::string();
    options.decks = {options.deck};
}

// The long options, one a line. A name may be shortened to any prefix that
// no other name shares.
struct Long_Option {
    // With the leading dashes, since names are compared with the argument as written up to its
    // "=".
    std::string_view name;
    // Also decides whether "=VALUE" is accepted: "--quiet=yes" is refused because its entry says
    // false.
    bool takes_value;
};
// A new entry also needs its branch in long_option, which otherwise ends in "unknown option", and
// its line in the help text. It can also make a prefix ambiguous that was unique before. The order
// here is the order in which an ambiguity error lists the candidates.
constexpr Long_Option long_options[] = {
    {"--batch", false},       {"--quiet", false},       {"--ignore-case", false}, {"--output-dir", true},
    {"--whole-model", false}, {"--split", false},       {"--materials", true},    {"--preview", true},
    {"--preview-size", true}, {"--vtu", true},          {"--color", true},        {"--check", false},
    {"--progress", false},    {"--no-progress", false}, {"--report", true},       {"--map", false},
    {"--help", false},        {"--version", false},
};

// The picture encoder handles pictures whose bytes an int can count.
constexpr std::int64_t max_picture_pixels = 100'000'000;

// "WxH" with two whole numbers of at least 1.
bool read_size(std::string_view text, int& width, int& height) {
    // The split is at the first "x", so "1200x900x2" leaves "900x2" for the height, which fails
    // because its digits do not reach the end.
    auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto whole = [](std::string_view digits, int& value) {
        // Nine digits give at most 999,999,999, which fits an int, and the product of two such
        // numbers fits the 64-bit integer of the later pixel check.
        if (digits.empty() || digits.size() > 9) return false;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars stops quietly at the first character that is no digit, hence the test of the
        // end. It does read a minus sign, so the lower bound is what turns down "-5" as well as
        // "0".
        return error == std::errc() && end == digits.data() + digits.size() && value >= 1;
    };
    return whole(text.substr(0, x), width) && whole(text.substr(x + 1), height);
}

// Holds references to both the arguments and the options, which must outlive it. Its bool methods
// share one convention: true means go on with the next argument, false means stop, with the reason
// already in the result.
class Parser {
public:
    Parser(const std::vector<std::string>& arguments, Run_Options& options) : arguments(arguments), options(options) {}

    // Always returns false, so that a caller can record the error and stop the parse in one return
    // statement.
    bool fail(std::string message) {
        result.action = Command_Line::Action::usage_error;
        result.error = std::move(message);
        return false;
    }

    bool take_deck(const std::string& name) {
        // The single deck field keeps the first name, while the list takes each one in order:
        // "a.inp b.inp" gives deck "a.inp" and both in the list.
        if (!options.deck_named) options.deck = name;
        options.deck_named = true;
        options.decks.push_back(name);
        return true;
    }

    // The value of an option: attached ("--name=VALUE", "-oVALUE") when
    // `attached` holds it, else the next argument.
    bool take_value(const std::string* attached, std::string_view name, std::string_view what, std::string& value) {
        std::string needs = "option '" + std::string(name) + "' needs " + std::string(what);
        if (attached) {
            // An attached value is not tested for a leading dash, so "-o-out" names the folder
            // "-out", whereas "-o -out" fails.
            value = *attached;
        } else {
            if (next >= arguments.size() || !is_value(arguments[next])) return fail(needs);
            value = arguments[next++];
        }
        // Catches "--report=" as well as an empty next argument, which passes the test for
        // options.
        if (value.empty()) return fail(needs);
        return true;
    }

    // The long option that `written` (without "=VALUE") names: the option
    // of that name, or the only one that it begins. Empty when there is none
    // or the error is set.
    std::string_view resolve(std::string_view written, const std::string& argument) {
        std::string candidates;
        std::string_view found;
        int count = 0;
        for (const auto& option : long_options) {
            // An exact name wins at once, even over longer names that it begins: "--preview" is
            // never ambiguous with "--preview-size". "--prev" matches both and is refused with the
            // two listed.
            if (option.name == written) return option.name;
            if (!starts_with(option.name, written)) continue;
            found = option.name;
            candidates += (count++ ? ", " : "") + std::string(option.name);
        }
        // Found holds the last match, so it is the answer only when there was exactly one.
        if (count == 1) return found;
        if (count == 0) fail("unknown option '" + argument + "'");
        else fail("option '" + std::string(written) + "' is ambiguous: " + candidates);
        return {};
    }

    bool takes_value(std::string_view name) {
        for (const auto& option : long_options)
            if (option.name == name) return option.takes_value;
        return false;
    }

    // One argument; false when the parse stops (help, version, error).
    bool step() {
        // The position moves on before the argument is looked at, so from here it points at a
        // possible value, which take_value consumes by moving it once more.
        const std::string& argument = arguments[next++];
        std::string value;
        // A single "-" and an empty argument are taken as deck names, not as options.
        if (argument.empty() || argument == "-" || argument[0] != '-') return take_deck(argument);
        if (argument == "--") {
            while (next < arguments.size()) take_deck(arguments[next++]);
            return true;
        }
        if (argument == "-h") return long_option("--help", nullptr);
        if (starts_with(argument, "-o")) {
            // Only the part after the two characters is the value: "-oout" gives "out". A bare
            // "-o" passes a null pointer below, so that the next argument is used.
            std::string attached = argument.substr(2);
            if (!take_value(argument.size() > 2 ? &attached : nullptr, "-o", "a folder (DIR)", value)) return false;
            options.output_dir = value;
            return true;
        }
        // As in the old form, what follows "-i" is not looked at.
        if (starts_with(argument, "-i")) {
            if (next >= arguments.size() || !is_value(arguments[next]))
                return fail("option '" + argument + "' needs a deck (DECK)");
            // One deck for each "-i"; further names without it are added by the deck branch above.
            return take_deck(arguments[next++]);
        }
        // Reached by single-dash arguments other than the three short options; these have no
        // prefix matching.
        if (!starts_with(argument, "--")) return fail("unknown option '" + argument + "'");
        auto equals = argument.find('=');
        // Without "=" the position is npos, and substr then gives the whole argument. The name
        // returned is the full one from the table, so the comparisons in long_option need not know
        // about prefixes.
        std::string_view name = resolve(std::string_view(argument).substr(0, equals), argument);
        if (name.empty()) return false;
        if (equals == std::string::npos) return long_option(name, nullptr);
        if (!takes_value(name)) return fail("unknown option '" + argument + "'");
        std::string attached = argument.substr(equals + 1);
        return long_option(name, &attached);
    }

    // The long option `name` (in full), with its attached value if any.
    bool long_option(std::string_view name, const std::string* attached) {
        std::string value;
        if (name == "--help") {
            // Stops the parse, so nothing after it is examined and the checks between options are
            // skipped. An error before it wins: "--bogus --help" is a usage error, "--help
            // --bogus" prints the help.
            result.action = Command_Line::Action::help;
            return false;
        }
        if (name == "--version") {
            result.action = Command_Line::Action::version;
            return false;
        }
        // The assignment's own value, true, doubles as the signal to go on; the plain switches
        // below do the same.
        if (name == "--batch") return options.batch = true;
        if (name == "--quiet") return options.quiet = true;
        if (name == "--ignore-case") return options.ignore_case = true;
        if (name == "--whole-model") return options.whole_model = true;
        if (name == "--split") return options.split = true;
        if (name == "--map") return options.label_maps = true;
        if (name == "--progress") {
            options.progress = Progress_Mode::on;
            return true;
        }
        if (name == "--no-progress") {
            options.progress = Progress_Mode::off;
            return true;
        }
        if (name == "--output-dir") {
            if (!take_value(attached, name, "a folder (DIR)", value)) return false;
            // A repeated option overwrites the earlier value, so the last one holds; only decks
            // accumulate.
            options.output_dir = value;
            return true;
        }
        if (name == "--report") {
            if (!take_value(attached, name, "a file (FILE.json)", value)) return false;
            options.report_path = value;
            return true;
        }
        if (name == "--materials") {
            if (!take_value(attached, name, "'sections' or 'elsets'", value)) return false;
            if (value == "sections") options.materials = Materials_Mode::sections;
            else if (value == "elsets") options.materials = Materials_Mode::elsets;
            else return fail("option '--materials' takes 'sections' or 'elsets', not '" + value + "'");
            materials_given = true;
            return true;
        }
        if (name == "--preview") {
            if (!take_value(attached, name, "a file (FILE.png)", value)) return false;
            options.preview_path = value;
            return true;
        }
        if (name == "--preview-size") {
            if (!take_value(attached, name, "a size (WxH)", value)) return false;
            if (!read_size(value, options.preview_width, options.preview_height))
                return fail("option '--preview-size' takes WxH in pixels (such as 1200x900), not '" + value + "'");
            // The product is formed in 64 bits, as two accepted sizes can overflow an int. The
            // limit itself is allowed: 10000x10000 is exactly 100,000,000 and passes.
            if (static_cast<std::int64_t>(options.preview_width) * options.preview_height > max_picture_pixels)
                return fail("option '--preview-size' asks for " + value + " pixels, more than " +
                            std::to_string(max_picture_pixels) + " in all");
            size_given = true;
            return true;
        }
        if (name == "--color") {
            if (!take_value(attached, name, "'material' or 'quality'", value)) return false;
            if (value == "material") options.preview_colours = Picture_Colours::material;
            else if (value == "quality") options.preview_colours = Picture_Colours::quality;
            else return fail("option '--color' takes 'material' or 'quality', not '" + value + "'");
            colours_given = true;
            return true;
        }
        if (name == "--check") return options.check = true;
        if (name == "--vtu") {
            if (!take_value(attached, name, "a file (FILE.vtu)", value)) return false;
            options.vtu_path = value;
            return true;
        }
        return fail("unknown option '" + std::string(name) + "'");
    }

    Command_Line run() {
        while (next < arguments.size())
            if (!step()) return result;
        // Tested after the loop so that the order of the options does not matter: "--split
        // --whole-model" is as good as the reverse. The chain reports only the first condition
        // that fails.
        if (materials_given && !options.whole_model) fail("option '--materials' needs '--whole-model'");
        else if (options.split && !options.whole_model) fail("option '--split' needs '--whole-model'");
        else if (size_given && options.preview_path.empty()) fail("option '--preview-size' needs '--preview'");
        else if (colours_given && options.preview_path.empty()) fail("option '--color' needs '--preview'");
        else if (options.batch && !options.deck_named)
            fail("option '--batch' needs a deck: there is no prompt in batch mode");
        return result;
    }

private:
    const std::vector<std::string>& arguments;
    Run_Options& options;
    std::size_t next = 0;
    Command_Line result;
    // These three record that an option was written at all, which its value cannot show when it
    // equals the default, as with "--color=material".
    bool materials_given = false;
    bool size_given = false;
    bool colours_given = false;
};

// --help and --version print text for people, not records: their lines end
// as the platform's text files do.
void write_text_line(std::string_view text) {
    // Text and line end are joined first so that they go out in one write.
    std::string bytes(text);
    bytes += platform::text_line_end();
    auto status = platform::write_stream(platform::Stream::output, bytes.data(), bytes.size());
    if (!status) Runtime_Error("Cannot write standard output: " + status.reason, "printing the help or the version");
}

}  // namespace

Command_Line parse_command_line(const std::vector<std::string>& arguments, Run_Options& options) {
    if (is_legacy_line(arguments)) {
        parse_legacy(arguments, options);
        return {};
    }
    return Parser(arguments, options).run();
}

// Built on the first call and kept until the program ends, so the reference stays valid. The text
// is written by hand and must follow the option table and the exit statuses.
const std::vector<std::string>& help_lines() {
    static const std::vector<std::string> lines = {
        "Usage: Abaqus2Morvex [OPTION]... [-i] DECK...",
        "Converts an Abaqus input deck (DECK, a .inp file) into the two mesh files of",
        "the Morvex solver, BASE.node and BASE.elem, where BASE is the deck's file name",
        "without its folder and its last suffix. Without a deck, the program asks for",
        "its name. Options may stand before or after the decks; several decks are",
        "converted one after another. A long option may be shortened to any prefix",
        "that names it alone (--whole for --whole-model).",
        "",
        "Options:",
        "  -i DECK                 the deck to convert (the same as naming it alone)",
        "  -o, --output-dir DIR    write the files into DIR (made when missing; -oDIR)",
        "      --batch             never read standard input: no prompt and no pauses",
        "      --quiet             print only error lines, notes and reports",
        "      --ignore-case       find *Node, *Element and *Elset in any letter case",
        "      --whole-model       convert every part, instance and block of the deck",
        "      --materials=MODE    with --whole-model: materials from sections or elsets",
        "      --split             with --whole-model: split every continuum element",
        "                          (tetrahedra, wedges, triangles, quadratic elements)",
        "                          into 8-node hexahedra or 4-node quadrilaterals",
        "      --preview FILE.png  draw the converted mesh into a PNG picture as well",
        "      --preview-size WxH  the picture's size in pixels (default 1200x900)",
        "      --color=COLOURS     the picture's colours: 'material' (the default) or",
        "                          'quality' (the scaled Jacobian, invalid elements red)",
        "      --vtu FILE.vtu      write the mesh as a VTK unstructured grid as well",
        "      --check             check the mesh as written: element quality, invalid",
        "                          elements, unused, coincident and repeated nodes",
        "      --map               write BASE.node.map and BASE.elem.map: where each",
        "                          record of the two files comes from in the deck",
        "      --report FILE       write a JSON report of the run into FILE",
        "      --progress          show a progress line on standard error, also when",
        "                          it is not a terminal",
        "      --no-progress       never show the progress line",
        "  -h, --help              print this help and exit",
        "      --version           print the version and exit",
        "      --                  end of the options: the arguments after it are decks",
        "",
        "Exit status:",
        "  0  the deck was converted without a problem",
        "  1  memory could not be allocated",
        "  2  a run-time error (a file that cannot be opened or written, the end of",
        "     standard input, a number that cannot be read) or a usage error",
        "  3  the run went to its end, but the deck's conversion had problems",
        "  129, 130, 131, 143  ended by SIGHUP, SIGINT, SIGQUIT or SIGTERM (the run's",
        "                      new files removed)",
        "With several decks, the status is the largest of the decks'.",
        "",
        "Example:",
        "  Abaqus2Morvex --batch --quiet -o out beam.inp",
    };
    return lines;
}

// Returns -1 when the run is to go ahead, otherwise the exit status for the caller to end with; -1
// cannot be mistaken for one of the statuses in the help.
int apply_command_line() {
    std::vector<std::string> arguments;
    // Starts at 1, as argument 0 is by convention the program's own name.
    for (int n = 1; n < platform::argument_count(); ++n) arguments.push_back(platform::argument(n));
    Command_Line line = parse_command_line(arguments, run_options());
    switch (line.action) {
    case Command_Line::Action::run: return -1;
    case Command_Line::Action::help:
        for (const auto& text : help_lines()) write_text_line(text);
        return 0;
    case Command_Line::Action::version: write_text_line(version_line); return 0;
    case Command_Line::Action::usage_error:
        // Unlike the help, the error goes to standard error as a record, through the record
        // writer.
        record::write_record(record::unit_stderr, "Abaqus2Morvex: " + line.error + "; see 'Abaqus2Morvex --help'.");
        return exit_usage;
    }
    return exit_usage;
}

}  // namespace a2m
