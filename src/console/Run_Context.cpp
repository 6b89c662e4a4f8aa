/*
 * Prints the run's lines: --quiet silences progress, while notes and errors are printed regardless
 * and recorded in the deck's problems.
 */
#include "console/Run_Context.hpp"

#include "console/Console_Lines.hpp"
#include "console/Warning_Message.hpp"

namespace a2m {

void Run_Context::progress(std::string_view text) const {
    if (!options.quiet) say(text);
}

void Run_Context::progress_count(std::string_view text, std::int64_t value) const {
    if (!options.quiet) say_count(text, value);
}

void Run_Context::note(std::string_view text) const {
    std::string line = std::string("    Note :: ").append(text);
    say(line);
    // The line is recorded with its "Note :: " prefix, so a later place() must pass that same text
    // to find it.
    problems.note("note", line);
}

void Run_Context::problem(std::string_view error_line) const {
    say(error_line);
    Warning_Message("S", " ");
    problems.note("error", error_line);
}

}  // namespace a2m
