/*
 * Routes each message through log_msg, which adds an optional time stamp and hands the text to
 * log_write once for each active channel. The channel switches, the file channel's unit and the
 * stop flag are namespace-level variables shared by the direct setters, the routines that take an
 * option by name and the writers, so a change holds from the next message on. log_startup puts a
 * log file on a free unit, and log_shutdown must run before another startup is accepted. Misuse
 * goes to log_error, which may end the run.
 */
#include "console/Tool_Logger.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "base/Fixed_Text.hpp"
#include "base/Platform.hpp"
#include "record/Record_Units.hpp"
#include "base/Runtime_Error.hpp"

using namespace a2m;

namespace Tool_Logger {

namespace {

constexpr std::size_t level_string_length = 50;

// Gives 15 fill characters followed by 35 blanks; the replacement is as long as what it replaces,
// so the length stays 50.
std::string level_string(char fill) {
    std::string text(level_string_length, ' ');
    text.replace(0, 15, 15, fill);
    return text;
}

}  // namespace

bool logger_stoponerror = true;
std::int32_t log_stdout = -1;
// Until log_startup or the "logfileunit" option changes this, both channels lead to standard
// output, and a message appears there twice while both are active.
std::int32_t log_fileunit = record::unit_stdout;
bool activate_screen = true;
bool activate_file = true;
bool log_timestamp = false;
bool logger_initialized = false;
std::string log_level_string_volume = level_string('=');
std::string log_level_string_chapter = level_string('-');

namespace {

// The screen channel's number: it writes through the standard output's unit.
constexpr std::int32_t screen_unit = -1;

// Length of the buffer in which unknown-option messages are composed.
constexpr std::size_t message_buffer_length = 500;

// Length of the local text that log_delimiter fills.
constexpr std::size_t delimiter_text_length = 40;

// Numbers a log file is never opened on: standard input, standard output
// and 9.
constexpr std::array<std::int32_t, 3> reserved_units{5, 6, 9};
constexpr std::int32_t last_log_unit = 100;

constexpr std::array<std::string_view, 4> delimiters{
    "===============",
    "---------------",
    "***************",
    "+++++++++++++++",
};

using fixed_text::trimmed;

// Only the option is trimmed, and the comparison is case-sensitive: "Timestamp" does not match
// "timestamp".
bool option_is(std::string_view option, std::string_view name) { return trimmed(option) == name; }

// Copies `value` into `text`, cut or blank-padded to the size `text` has.
void assign_fixed(std::string& text, std::string_view value) {
    // With a text of 50, a value of 60 characters keeps its first 50, and one of 10 is followed by
    // 40 blanks. The size of the text never changes, so an empty text stays empty.
    std::size_t keep = value.size() < text.size() ? value.size() : text.size();
    text.replace(0, keep, value.substr(0, keep));
    text.replace(keep, text.size() - keep, text.size() - keep, ' ');
}

// Flushes before the process ends, so that lines still buffered are not lost; a failed flush is
// reported with its reason.
void flush_and_exit(int status) {
    std::string reason;
    if (!record::flush_all_units(reason)) Runtime_Error("Cannot write standard output: " + reason, "ending the run");
    platform::exit_process(status);
}

// One line on one channel. A unit other than the screen is closed and
// reopened at its end after the line, so the line is in its file at once.
void log_write(std::int32_t unit, std::string_view text) {
    if (unit == screen_unit) {
        record::write_record(record::unit_stdout, trimmed(text));
        return;
    }
    record::write_record(unit, trimmed(text));
    // Reopened under the whole name it was opened with, however long.
    std::string name = record::unit_file_name(unit);
    // The name has to be fetched before this close, while the unit is still connected to its file.
    // Reopening in append mode keeps the lines already written; without it each message would
    // replace the ones before.
    record::close_unit(unit);
    record::open_unit(unit, name, true);
}

// Reports a misuse of the logger; ends the run while stop-on-error is on.
void log_error(std::string_view message) {
    record::write_record(record::unit_stdout, "Error in m_logger.");
    record::write_record(record::unit_stdout, message);
    // The run ends with status 0. With the flag off control returns, so callers must be able to go
    // on: log_startup returns at once, and the option routines leave their target unchanged.
    if (logger_stoponerror) flush_and_exit(0);
}

// Blank-pads a composed unknown-option message to its buffer's length; a
// message longer than the buffer cannot be written into it.
std::string in_message_buffer(std::string message) {
    if (message.size() > message_buffer_length)
        Runtime_Error("End of record", "composing an unknown-option message of the logger");
    message.resize(message_buffer_length, ' ');
    return message;
}

void unknown_option(std::string_view option, std::string_view suffix) {
    std::string message = "Unknown option ";
    message += option;
    message += suffix;
    log_error(in_message_buffer(std::move(message)));
}

// Takes a callable for the value because logical, integer and character values are each formatted
// differently; everything around the value is the same for all three.
template <typename Append_Value>
void unknown_option_for_value(std::string_view option, Append_Value append_value, std::string_view suffix) {
    std::string message = "Unknown option ";
    message += option;
    message += " for value ";
    append_value(message);
    message += suffix;
    log_error(in_message_buffer(std::move(message)));
}

void append_two_digits(std::string& out, int value) {
    // Keeps the field two characters wide in every case: 7 gives "07" (7 / 10 is 0, 7 % 10 is 7),
    // and 100 gives "**".
    if (value < 0 || value > 99) {
        out += "**";
        return;
    }
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

// "yyyy-mm-dd hh:mm:ss" of the local time now.
std::string time_stamp() {
    // The clock is read once for all fields, so a stamp cannot mix the date before midnight with
    // the hour after it.
    platform::Local_Time now = platform::local_time();
    std::string stamp;
    record::append_integer_field(stamp, now.year, 4);
    stamp += '-';
    append_two_digits(stamp, now.month);
    stamp += '-';
    append_two_digits(stamp, now.day);
    stamp += ' ';
    append_two_digits(stamp, now.hour);
    stamp += ':';
    append_two_digits(stamp, now.minute);
    stamp += ':';
    append_two_digits(stamp, now.second);
    return std::string(trimmed(stamp));
}

bool is_reserved(std::int32_t unit) {
    for (std::int32_t reserved : reserved_units)
        if (unit == reserved) return true;
    return false;
}

// Takes the lowest usable number: 1 when nothing is connected, and after 4 come 7, 8 and 10, as 5,
// 6 and 9 are reserved. When all up to 100 are taken, it reports that and returns the standard
// error unit, with which log_startup then goes on.
std::int32_t free_unit() {
    for (std::int32_t unit = 1; unit <= last_log_unit; ++unit)
        if (!is_reserved(unit) && !record::unit_is_connected(unit)) return unit;
    record::write_list_line(record::unit_stdout, {std::string_view("Logging: No free logical unit for log file")});
    return record::unit_stderr;
}

}  // namespace

void log_msg(std::string_view message) {
    // Declared outside the branch because `text` may become a view into it and must stay valid for
    // both writes below.
    std::string stamped;
    std::string_view text = message;
    if (log_timestamp) {
        stamped = time_stamp();
        stamped += ' ';
        stamped += message;
        text = stamped;
    }
    if (activate_screen) log_write(log_stdout, text);
    if (activate_file) log_write(log_fileunit, text);
}

void log_startup(std::string_view file_name, bool append) {
    if (logger_initialized) {
        log_error("Logger is allready initialized in log_startup.");
        // Reached only with stop-on-error off; the log file already in use stays open and
        // `file_name` is ignored.
        return;
    }
    log_fileunit = free_unit();
    record::open_unit(log_fileunit, trimmed(file_name), append);
    logger_initialized = true;
}

void log_init(std::string_view file_name, bool append) { log_startup(file_name, append); }

// Closes whichever unit log_fileunit holds, whether log_startup or the "logfileunit" option set
// it. The number itself is kept, so log_get_unit still returns it.
void log_shutdown() {
    record::close_unit(log_fileunit);
    logger_initialized = false;
}

// Resets only these three switches; the stop flag, the file unit, the level strings and an open
// log file stay as they are.
void log_reset() {
    activate_screen = true;
    activate_file = true;
    log_timestamp = false;
}

bool log_isinitialized() { return logger_initialized; }

std::int32_t log_get_unit() { return log_fileunit; }

void log_set_stoponerror(bool stoponerror) { logger_stoponerror = stoponerror; }

void log_activate_screen() { activate_screen = true; }
void log_inactivate_screen() { activate_screen = false; }
void log_activate_file() { activate_file = true; }
void log_inactivate_file() { activate_file = false; }

void log_delimiter(std::int32_t level) {
    std::string line(delimiter_text_length, ' ');
    // The 40 blanks leave room for the 16 characters needed. The line then goes through log_msg,
    // so it follows the channel switches and can carry a time stamp.
    log_get_delimiter(level, line);
    log_msg(line);
}

void log_get_delimiter(std::int32_t level, std::string& line) {
    // Level 1 is index 0 and level 4 is index 3. Any other level ends the run, even with
    // stop-on-error off, before it can index outside the table.
    if (level < 1 || level > static_cast<std::int32_t>(delimiters.size())) {
        record::write_list_line(record::unit_stdout, {std::string_view("Bad value for the message level:"), level});
        record::write_list_line(record::unit_stdout, {});
        flush_and_exit(0);
    }
    std::string_view delimiter = delimiters[static_cast<std::size_t>(level - 1)];
    // One leading blank and the delimiter must fit into the caller's text.
    if (line.size() < delimiter.size() + 1) Runtime_Error("End of record", "writing a delimiter line of the logger");
    record::list_directed_into(line, {delimiter});
}

void log_configure_logical(std::string_view option, bool value) {
    if (option_is(option, "stoponerror")) logger_stoponerror = value;
    else if (option_is(option, "timestamp")) log_timestamp = value;
    else if (option_is(option, "writeonlogfile")) activate_file = value;
    else if (option_is(option, "writeonstdout")) activate_screen = value;
    else
        unknown_option_for_value(
            option, [value](std::string& out) { record::append_logical_field(out, value, 5); },
            " in log_configure_logical");
}

void log_configure_integer(std::string_view option, std::int32_t value) {
    // Only the number changes; no unit is opened or closed. A value of -1 makes log_write treat
    // the file channel as the screen.
    if (option_is(option, "logfileunit")) log_fileunit = value;
    else
        unknown_option_for_value(
            option, [value](std::string& out) { record::append_integer_field(out, value, 5); },
            " in log_configure_integer");
}

void log_configure_character(std::string_view option, std::string_view value) {
    if (option_is(option, "level_string_volume")) assign_fixed(log_level_string_volume, value);
    else if (option_is(option, "level_string_chapter") || option_is(option, "level_string_section") ||
             option_is(option, "level_string_subsection"))
        assign_fixed(log_level_string_chapter, value);
    else
        unknown_option_for_value(
            option, [value](std::string& out) { out += value; }, " in log_configure_character");
}

void log_cget_logical(std::string_view option, bool& value) {
    if (option_is(option, "stoponerror")) value = logger_stoponerror;
    else if (option_is(option, "timestamp")) value = log_timestamp;
    else if (option_is(option, "writeonlogfile")) value = activate_file;
    else if (option_is(option, "writeonstdout")) value = activate_screen;
    else unknown_option(option, " in log_cget_logical");
}

void log_cget_integer(std::string_view option, std::int32_t& value) {
    if (option_is(option, "logfileunit")) value = log_fileunit;
    else unknown_option(option, " in log_cget_integer");
}

void log_cget_character(std::string_view option, std::string& value) {
    // The caller's string sets how much is returned: one of 20 characters gets the first 20 of the
    // 50, and an empty one gets nothing.
    if (option_is(option, "level_string_volume")) assign_fixed(value, log_level_string_volume);
    else if (option_is(option, "level_string_chapter") || option_is(option, "level_string_section") ||
             option_is(option, "level_string_subsection"))
        assign_fixed(value, log_level_string_chapter);
    else unknown_option(option, " in log_cget_character");
}

}  // namespace Tool_Logger
