// Which deck to convert and where its output goes: the deck's name from the
// command line (-i) or the console, its checks, the output base name and the
// working directory.
#pragma once

#include <string>
#include <string_view>

namespace a2m {

struct Input_Names {
    std::string inp_file_name;  // 256 characters, left-adjusted, blank-padded
    std::string out_base_name;  // at most 200 characters, blank-padded; may be blank
    std::string work_dir;       // the current working directory, whole
};

// Finds, checks and announces the deck. Every failed check is reported and
// the run goes on.
Input_Names acquire_input_file();

// The base name between the last directory separator and the last dot of a
// deck name (blank when it has no dot), cut to 200 characters.
std::string output_base_name(std::string_view inp_file_name);

// Working directory, "/", base name and suffix (".node", ".elem"); never cut.
std::string output_path(const Input_Names& names, std::string_view suffix);

}  // namespace a2m
