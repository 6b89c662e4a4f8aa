/*
 * Prints a framed report on standard output for the kinds S, E and W, then hands one fixed line to
 * Tool_Logger::log_msg whatever the kind was. After S and E it prompts and reads a console line in
 * between, unless the console is unattended; W goes on without a pause.
 */
#include "console/Warning_Message.hpp"

#include <string>

#include "base/Fixed_Text.hpp"
#include "console/Console_Mode.hpp"
#include "record/Record_Units.hpp"
#include "console/Tool_Logger.hpp"

using namespace a2m;

namespace {

constexpr std::size_t message_length = 100;

constexpr std::string_view frame_line = "     ?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?-?";
constexpr std::string_view prompt =
    "\x1b[31m    Close the Program and Check Input Files or Press Enter to Continue.\x1b[0m";

using fixed_text::trimmed;

// S ignores the keyword; E with the keyword Node gives "ERROR :: Keyword *Node Wrong!" after seven
// blanks. The cut at 100 characters can cost a long keyword the closing "Wrong!".
std::string compose(char kind, std::string_view keyword) {
    std::string message;
    if (kind == 'S') message = "       An error occurred.";
    else if (kind == 'E') message = "       ERROR :: Keyword *" + std::string(trimmed(keyword)) + " Wrong!";
    else message = "       Warning :: Keyword *" + std::string(trimmed(keyword)) + " Wrong!";
    if (message.size() > message_length) message.resize(message_length);
    return message;
}

void write_framed(char kind, std::string_view keyword) {
    record::write_record(record::unit_stdout, frame_line);
    record::write_list_line(record::unit_stdout, {trimmed(compose(kind, keyword))});
    record::write_record(record::unit_stdout, frame_line);
}

}  // namespace

void Warning_Message(std::string_view kind, std::string_view keyword) {
    // An empty kind becomes a blank, which matches no branch, so only the log line is written.
    char first = kind.empty() ? ' ' : kind[0];
    if (first == 'S' || first == 'E') {
        write_framed(first, keyword);
        if (!a2m::console_unattended()) {
            record::write_list_line(record::unit_stdout, {prompt});
            record::read_console_line("waiting for Enter after an error report");
        }
    } else if (first == 'W') {
        write_framed(first, keyword);
    }
    std::string log_text = "ERROR OCCUR!";
    log_text.resize(message_length, ' ');
    Tool_Logger::log_msg(log_text);
}
