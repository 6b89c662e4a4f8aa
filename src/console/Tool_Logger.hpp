// The logger: one-line messages on two channels at once, a screen channel
// (standard output) and a file channel (a numbered unit, standard output by
// default), with optional time stamps, a log file of its own, options set and
// queried by name, and delimiter lines of four levels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Tool_Logger {

// Module state; the initial values hold from the start of the run.
extern bool logger_stoponerror;    // misuse reports end the run
extern std::int32_t log_stdout;    // unit of the screen channel (-1: the screen)
extern std::int32_t log_fileunit;  // unit of the file channel
extern bool activate_screen;
extern bool activate_file;
extern bool log_timestamp;
extern bool logger_initialized;
extern std::string log_level_string_volume;   // 50 characters
extern std::string log_level_string_chapter;  // 50 characters

// Writes the message on the active channels.
void log_msg(std::string_view message);

void log_startup(std::string_view file_name, bool append = true);
void log_init(std::string_view file_name, bool append = true);
void log_shutdown();
void log_reset();
bool log_isinitialized();
std::int32_t log_get_unit();
void log_set_stoponerror(bool stoponerror);
void log_activate_screen();
void log_inactivate_screen();
void log_activate_file();
void log_inactivate_file();

void log_delimiter(std::int32_t level = 1);
void log_get_delimiter(std::int32_t level, std::string& line);

void log_configure_logical(std::string_view option, bool value);
void log_configure_integer(std::string_view option, std::int32_t value);
void log_configure_character(std::string_view option, std::string_view value);
void log_cget_logical(std::string_view option, bool& value);
void log_cget_integer(std::string_view option, std::int32_t& value);
void log_cget_character(std::string_view option, std::string& value);

}  // namespace Tool_Logger
