// The driver's console lines: list-directed lines of a message text, and of
// a text followed by an integer, on standard output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/Run_Options.hpp"
#include "console/Run_Status.hpp"
#include "record/Record_Units.hpp"

namespace a2m {

inline void say(std::string_view text) { record::write_list_line(record::unit_stdout, {text}); }

inline void say_count(std::string_view text, std::int64_t value) {
    record::write_list_line(record::unit_stdout, {text, value});
}

// Progress and count lines: left out with --quiet.
inline void say_progress(std::string_view text) {
    if (!run_options().quiet) say(text);
}
inline void say_progress_count(std::string_view text, std::int64_t value) {
    if (!run_options().quiet) say_count(text, value);
}

// "    Note :: <text>": something of the deck that was left out or is wrong.
// Every note is a problem of the deck's conversion.
inline void say_note(std::string_view text) {
    say(std::string("    Note :: ").append(text));
    note_deck_problem();
}

}  // namespace a2m
