/*
 * Ends the run with a report on standard error. Both entry points build a message and hand it to
 * report_and_exit, which flushes the record units, writes the report lines and exits with the
 * given status, so neither returns to its caller.
 */
#include "Runtime_Error.hpp"

#include <string>

#include "Platform.hpp"
#include "Record_Units.hpp"

namespace {

std::string file_name_only(const char* path) {
    std::string name(path);
    // Either separator counts, so "src\base/x.cpp" gives "x.cpp"; a path without one is kept
    // whole.
    auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void write_error_line(const std::string& line) {
    std::string record = line + "\r\n";
    platform::write_stream(platform::Stream::error, record.data(), record.size());
}

[[noreturn]] void report_and_exit(const std::string& message, std::string_view doing, int status, const char* file,
                                  int line) {
    // A report raised while the report itself is being written (standard
    // output failing as it is written out) goes straight to the exit.
    static bool reporting = false;
    if (!reporting) {
        reporting = true;
        std::string reason;
        // Flushed before the first report line, so buffered output goes out ahead of the report; a
        // failure here gets its own line and does not replace the original message.
        bool flushed = record::flush_all_units(reason);
        std::string place = "At " + file_name_only(file) + ":" + std::to_string(line);
        if (!doing.empty()) place += " (" + std::string(doing) + ")";
        write_error_line(place);
        write_error_line("Run-time error: " + message);
        if (!flushed) write_error_line("Run-time error: Cannot write standard output: " + reason);
        write_error_line("Error termination.");
    }
    platform::exit_process(status);
}

}  // namespace

void Runtime_Error(std::string_view message, std::string_view doing, int status, const char* file, int line) {
    report_and_exit(std::string(message), doing, status, file, line);
}

void Runtime_Error_Allocation(std::size_t bytes, std::string_view doing, const char* file, int line) {
    // Read first, before the message is built, because later library calls may change errno.
    std::string reason = platform::last_error_reason();
    if (reason.empty() || reason == "Success") reason = "Cannot allocate memory";
    report_and_exit("Error allocating " + std::to_string(bytes) + " bytes: " + reason, doing, 1, file, line);
}
