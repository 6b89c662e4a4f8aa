#include "cli/Command_Line.hpp"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "base/Platform.hpp"
#include "cli/Process_Run.hpp"
#include "record/Record_Units.hpp"

namespace a2m {

namespace {

constexpr int exit_usage = 2;

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A value that is itself an option is no value: "-o --quiet" lacks its DIR.
bool is_value(std::string_view text) { return !(text.size() > 1 && text[0] == '-'); }

bool is_legacy_line(const std::vector<std::string>& arguments) {
    for (const auto& argument : arguments)
        if (starts_with(argument, "--") || argument == "-h" || argument == "-o") return false;
    return true;
}

void parse_legacy(const std::vector<std::string>& arguments, Run_Options& options) {
    if (arguments.empty()) return;
    const std::string& first = arguments[0];
    if (starts_with(first, "-i")) {
        options.deck_named = true;
        options.deck = arguments.size() > 1 ? arguments[1] : std::string();
    } else if (!first.empty() && first[0] != '-') {
        options.deck_named = true;
        options.deck = first;
    }
}

// The picture encoder handles pictures whose bytes an int can count.
constexpr std::int64_t max_picture_pixels = 100'000'000;

// "WxH" with two whole numbers of at least 1.
bool read_size(std::string_view text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto whole = [](std::string_view digits, int& value) {
        if (digits.empty() || digits.size() > 9) return false;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size() && value >= 1;
    };
    return whole(text.substr(0, x), width) && whole(text.substr(x + 1), height);
}

class Parser {
public:
    Parser(const std::vector<std::string>& arguments, Run_Options& options) : arguments(arguments), options(options) {}

    bool fail(std::string message) {
        result.action = Command_Line::Action::usage_error;
        result.error = std::move(message);
        return false;
    }

    bool take_deck(const std::string& name) {
        if (options.deck_named) return fail("a second deck '" + name + "' (the deck is '" + options.deck + "')");
        options.deck_named = true;
        options.deck = name;
        return true;
    }

    // The value of an option given as "--name=VALUE" or as the next
    // argument ("--name VALUE", "-o VALUE").
    bool take_value(std::string_view argument, std::string_view name, std::string_view what, std::string& value) {
        if (argument.size() > name.size()) {
            value = argument.substr(name.size() + 1);
            if (value.empty()) return fail("option '" + std::string(name) + "' needs " + std::string(what));
            return true;
        }
        if (next >= arguments.size() || !is_value(arguments[next]))
            return fail("option '" + std::string(name) + "' needs " + std::string(what));
        value = arguments[next++];
        if (value.empty()) return fail("option '" + std::string(name) + "' needs " + std::string(what));
        return true;
    }

    // True when `argument` is the option `name`, alone or as "name=VALUE".
    static bool is_option(std::string_view argument, std::string_view name, bool takes_value) {
        if (!starts_with(argument, name)) return false;
        return argument.size() == name.size() || (takes_value && argument[name.size()] == '=');
    }

    // One argument; false when the parse stops (help, version, error).
    bool step() {
        const std::string& argument = arguments[next++];
        std::string value;
        if (argument.empty() || argument == "-" || argument[0] != '-') return take_deck(argument);
        if (argument == "--") {
            while (next < arguments.size())
                if (!take_deck(arguments[next++])) return false;
            return true;
        }
        if (argument == "-h" || argument == "--help") {
            result.action = Command_Line::Action::help;
            return false;
        }
        if (argument == "--version") {
            result.action = Command_Line::Action::version;
            return false;
        }
        if (argument == "--batch") return options.batch = true;
        if (argument == "--quiet") return options.quiet = true;
        if (argument == "--ignore-case") return options.ignore_case = true;
        if (argument == "--whole-model") return options.whole_model = true;
        if (starts_with(argument, "-i") && !starts_with(argument, "--")) {
            if (next >= arguments.size() || !is_value(arguments[next]))
                return fail("option '" + argument + "' needs a deck (DECK)");
            return take_deck(arguments[next++]);
        }
        if (argument == "-o" || is_option(argument, "--output-dir", true)) {
            if (!take_value(argument, argument == "-o" ? "-o" : "--output-dir", "a folder (DIR)", value)) return false;
            options.output_dir = value;
            return true;
        }
        if (is_option(argument, "--materials", true)) {
            if (!take_value(argument, "--materials", "'sections' or 'elsets'", value)) return false;
            if (value == "sections") options.materials = Materials_Mode::sections;
            else if (value == "elsets") options.materials = Materials_Mode::elsets;
            else return fail("option '--materials' takes 'sections' or 'elsets', not '" + value + "'");
            materials_given = true;
            return true;
        }
        if (is_option(argument, "--preview", true)) {
            if (!take_value(argument, "--preview", "a file (FILE.png)", value)) return false;
            options.preview_path = value;
            return true;
        }
        if (is_option(argument, "--preview-size", true)) {
            if (!take_value(argument, "--preview-size", "a size (WxH)", value)) return false;
            if (!read_size(value, options.preview_width, options.preview_height))
                return fail("option '--preview-size' takes WxH in pixels (such as 1200x900), not '" + value + "'");
            if (static_cast<std::int64_t>(options.preview_width) * options.preview_height > max_picture_pixels)
                return fail("option '--preview-size' asks for " + value + " pixels, more than " +
                            std::to_string(max_picture_pixels) + " in all");
            size_given = true;
            return true;
        }
        if (is_option(argument, "--color", true)) {
            if (!take_value(argument, "--color", "'material' or 'quality'", value)) return false;
            if (value == "material") options.preview_colours = Picture_Colours::material;
            else if (value == "quality") options.preview_colours = Picture_Colours::quality;
            else return fail("option '--color' takes 'material' or 'quality', not '" + value + "'");
            colours_given = true;
            return true;
        }
        if (argument == "--check") return options.check = true;
        if (is_option(argument, "--vtu", true)) {
            if (!take_value(argument, "--vtu", "a file (FILE.vtu)", value)) return false;
            options.vtu_path = value;
            return true;
        }
        return fail("unknown option '" + argument + "'");
    }

    Command_Line run() {
        while (next < arguments.size())
            if (!step()) return result;
        if (materials_given && !options.whole_model) fail("option '--materials' needs '--whole-model'");
        else if (size_given && options.preview_path.empty()) fail("option '--preview-size' needs '--preview'");
        else if (colours_given && options.preview_path.empty()) fail("option '--color' needs '--preview'");
        else if (options.batch && !options.deck_named) fail("option '--batch' needs a deck: there is no prompt in batch mode");
        return result;
    }

private:
    const std::vector<std::string>& arguments;
    Run_Options& options;
    std::size_t next = 0;
    Command_Line result;
    bool materials_given = false;
    bool size_given = false;
    bool colours_given = false;
};

}  // namespace

Command_Line parse_command_line(const std::vector<std::string>& arguments, Run_Options& options) {
    if (is_legacy_line(arguments)) {
        parse_legacy(arguments, options);
        return {};
    }
    return Parser(arguments, options).run();
}

const std::vector<std::string>& help_lines() {
    static const std::vector<std::string> lines = {
        "Usage: Abaqus2Morvex [OPTION]... [-i] DECK",
        "Converts an Abaqus input deck (DECK, a .inp file) into the two mesh files of",
        "the Morvex solver, BASE.node and BASE.elem, where BASE is the deck's file name",
        "without its folder and its last suffix. Without a deck, the program asks for",
        "its name. Options may stand before or after the deck.",
        "",
        "Options:",
        "  -i DECK                 the deck to convert (the same as naming it alone)",
        "  -o, --output-dir DIR    write the files into DIR (made when missing)",
        "      --batch             never read standard input: no prompt and no pauses",
        "      --quiet             print only error lines, notes and reports",
        "      --ignore-case       find *Node, *Element and *Elset in any letter case",
        "      --whole-model       convert every part, instance and block of the deck",
        "      --materials=MODE    with --whole-model: materials from sections or elsets",
        "      --preview FILE.png  draw the converted mesh into a PNG picture as well",
        "      --preview-size WxH  the picture's size in pixels (default 1200x900)",
        "      --color=COLOURS     the picture's colours: 'material' (the default) or",
        "                          'quality' (the scaled Jacobian, invalid elements red)",
        "      --vtu FILE.vtu      write the mesh as a VTK unstructured grid as well",
        "      --check             check the mesh as written: element quality, invalid",
        "                          elements, unused, coincident and repeated nodes",
        "  -h, --help              print this help and exit",
        "      --version           print the version and exit",
        "      --                  end of the options: the next argument is the deck",
        "",
        "Exit status:",
        "  0  the deck was converted without a problem",
        "  1  memory could not be allocated",
        "  2  a run-time error (a file that cannot be opened or written, the end of",
        "     standard input, a number that cannot be read) or a usage error",
        "  3  the run went to its end, but the deck's conversion had problems",
        "",
        "Example:",
        "  Abaqus2Morvex --batch --quiet -o out beam.inp",
    };
    return lines;
}

int apply_command_line() {
    std::vector<std::string> arguments;
    for (int n = 1; n < platform::argument_count(); ++n) arguments.push_back(platform::argument(n));
    Command_Line line = parse_command_line(arguments, run_options());
    switch (line.action) {
    case Command_Line::Action::run:
        return -1;
    case Command_Line::Action::help:
        for (const auto& text : help_lines()) record::write_record(record::unit_stdout, text);
        return 0;
    case Command_Line::Action::version:
        record::write_record(record::unit_stdout, version_line);
        return 0;
    case Command_Line::Action::usage_error:
        record::write_record(record::unit_stderr,
                             "Abaqus2Morvex: " + line.error + "; see 'Abaqus2Morvex --help'.");
        return exit_usage;
    }
    return exit_usage;
}

}  // namespace a2m
