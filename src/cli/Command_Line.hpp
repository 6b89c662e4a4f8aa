// The command line: Abaqus2Morvex [OPTION]... [-i] DECK...
//
// A command line whose first argument starts with '-' (or is empty), in
// which no argument starts with "--" or "-o" and none is "-h", keeps the
// converter's old meaning: "-i" as the first two characters of the first
// argument takes the deck from the second argument, any other first argument
// leads to the prompt, and arguments after the second are not looked at.
// Any other command line is read option by option, as getopt_long reads it
// (long options by unambiguous prefix, "-oDIR"); every argument that is not
// an option or its value names a deck.
#pragma once

#include <string>
#include <vector>

#include "console/Run_Options.hpp"

namespace a2m {

struct Command_Line {
    enum class Action { run, help, version, usage_error };
    Action action = Action::run;
    std::string error;  // for usage_error: what is wrong, naming the argument
};

// Reads the arguments (those after the program's name) into `options`.
Command_Line parse_command_line(const std::vector<std::string>& arguments, Run_Options& options);

// The text of --help, line by line.
const std::vector<std::string>& help_lines();

// "Abaqus2Morvex 1.0"
inline constexpr const char* version_line = "Abaqus2Morvex 1.0";

// Reads the process's command line into run_options() and acts on what
// needs no run: --help and --version (standard output, status 0) and usage
// errors (one line on standard error, status 2). Returns the status to end
// the process with, or -1 when the run goes on.
int apply_command_line();

}  // namespace a2m
