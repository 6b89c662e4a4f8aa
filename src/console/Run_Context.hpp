// What a run hands to its stages: the options of the command line, where
// the deck's problems are noted, the deck's path and the names of the
// materials for the views. The stages reach these through the context they
// are given, never through the process's own state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/Material_Names.hpp"
#include "console/Run_Options.hpp"
#include "console/Run_Status.hpp"

namespace a2m {

struct Run_Context {
    const Run_Options& options;
    Deck_Problems& problems;
    std::string deck_path;  // as given, trimmed
    Material_Names& materials;

    // Progress and count lines: left out with --quiet.
    void progress(std::string_view text) const;
    void progress_count(std::string_view text, std::int64_t value) const;
    // "    Note :: <text>": something of the deck that was left out or is
    // wrong. Every note is a problem of the deck's conversion.
    void note(std::string_view text) const;
    // An error line, then the reporter's pause (kind S). The stage goes on;
    // the run ends with the status of a deck with problems.
    void problem(std::string_view error_line) const;
};

}  // namespace a2m
