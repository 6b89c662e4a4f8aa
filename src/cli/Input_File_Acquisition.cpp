#include "cli/Input_File_Acquisition.hpp"

#include <algorithm>

#include "console/Console_Lines.hpp"
#include "cli/Process_Run.hpp"
#include "base/Fixed_Text.hpp"
#include "base/Platform.hpp"
#include "record/Record_Units.hpp"
#include "text/Tool_chrpak_ch_index.hpp"
#include "base/Runtime_Error.hpp"
#include "console/Warning_Message.hpp"
#include "deck/Deck_Copy.hpp"

namespace a2m {

namespace {

constexpr std::size_t name_length = 256;
constexpr std::size_t base_name_length = 200;
constexpr int max_tries = 10;

// A failed check of the deck's name is a problem of the deck's conversion
// (a name that fails at the prompt and is then followed by a good one is not).
void report_problem(std::string_view error_line) {
    say(error_line);
    Warning_Message("S", " ");
    a2m::deck_problems().note("error", error_line);
}

bool exists(const std::string& name) {
    std::string_view path = fixed_text::trimmed(name);
    return !path.empty() && platform::path_exists(path);
}

// One pair of enclosing quotes, when the name both opens and ends with it.
void strip_quotes(std::string& name, char quote) {
    auto length = static_cast<std::int32_t>(fixed_text::trimmed(name).size());
    if (Tool_chrpak_ch_index_first(name, quote) != 1 || Tool_chrpak_ch_index_last(name, quote) != length) return;
    name[0] = ' ';
    name[static_cast<std::size_t>(length) - 1] = ' ';
    fixed_text::left_adjust(name);
}

std::string name_from_console() {
    say("    Please enter the name of Abaqus inp file.");
    say("    (for example: abaqus.inp or X:\\abaqus.inp)");
    std::string name;
    for (int tries = 1;;) {
        name = fixed_text::sized(record::read_console_line("reading the deck's name at the prompt"), name_length);
        fixed_text::left_adjust(name);
        strip_quotes(name, '"');
        strip_quotes(name, '\'');
        if (exists(name)) break;
        ++tries;
        say("    Abaqus inp file was not found!");
        if (tries == max_tries + 1) {
            report_problem("    Failed to read Abaqus inp file after ten tries!");
            break;
        }
        say("    Please enter again:");
    }
    return name;
}

void check_existence_and_suffix(const std::string& name) {
    if (!exists(name)) {
        report_problem("    ERROR :: the Abaqus inp file does not exsist!");
        return;
    }
    std::string_view path = fixed_text::trimmed(name);
    // A compressed deck is named for the deck it holds.
    if (is_compressed_name(path)) path.remove_suffix(3);
    // With --ignore-case the suffix may be written in any case (MODEL.INP).
    std::string suffix(path.substr(path.size() < 4 ? 0 : path.size() - 4));
    if (run_options().ignore_case)
        for (char& c : suffix) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (path.size() < 4 || suffix != ".inp") {
        report_problem("    ERROR :: please check keywords filename suffix (supposed to be *.inp)!");
    }
}

// The folder of -o, made with its parents when missing; without its
// trailing separators, since the output path adds one.
std::string output_folder(const std::string& folder) {
    auto status = platform::create_directories(folder);
    if (!status) Runtime_Error("Cannot create folder '" + folder + "': " + status.reason, "making the output folder");
    std::string path = folder;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

}  // namespace

std::string output_base_name(std::string_view inp_file_name) {
    std::int32_t slash =
        std::max(Tool_chrpak_ch_index_last(inp_file_name, '/'), Tool_chrpak_ch_index_last(inp_file_name, '\\'));
    std::int32_t start = slash < 0 ? 0 : slash;  // the base name begins at start + 1
    std::int32_t dot = Tool_chrpak_ch_index_last(inp_file_name, '.');
    std::string base;
    if (dot > 0 && dot - 1 >= start + 1)
        base = inp_file_name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(dot - 1 - start));
    return fixed_text::sized(base, base_name_length);
}

std::string output_path(const Input_Names& names, std::string_view suffix) {
    std::string path = names.work_dir;
    path += '/';
    path += fixed_text::trimmed(names.out_base_name);
    path += suffix;
    return path;
}

Input_Names acquire_input_file() {
    Input_Names names;
    const a2m::Run_Options& options = a2m::run_options();
    if (options.deck_named) {
        names.inp_file_name = fixed_text::sized(options.deck, name_length);
        fixed_text::left_adjust(names.inp_file_name);
    } else {
        names.inp_file_name = name_from_console();
    }
    check_existence_and_suffix(names.inp_file_name);

    std::string_view deck = fixed_text::trimmed(names.inp_file_name);
    if (is_compressed_name(deck)) deck.remove_suffix(3);
    names.out_base_name = output_base_name(deck);
    std::string_view base = fixed_text::trimmed(names.out_base_name);
    if (!options.quiet)
        record::write_list_line(record::unit_stdout,
                                {"    The output file well be saved as: ", base, ".elem, ", base, ".node, etc."});
    if (options.output_dir.empty()) {
        // Without it the files would go to the root of the file system.
        auto status = platform::current_directory(names.work_dir);
        if (!status)
            Runtime_Error("Cannot read the working directory: " + status.reason,
                          "finding the folder of the output files");
    } else {
        names.work_dir = output_folder(options.output_dir);
    }
    return names;
}

}  // namespace a2m
