#include "Runtime_Error.hpp"

#include <string>

#include "Platform.hpp"
#include "Record_Units.hpp"

namespace {

std::string file_name_only(const char* path) {
    std::string name(path);
    auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void write_error_line(const std::string& line) {
    std::string record = line + "\r\n";
    platform::write_stream(platform::Stream::error, record.data(), record.size());
}

[[noreturn]] void report_and_exit(const std::string& message, std::string_view doing, int status,
                                  const std::source_location& where) {
    // A report raised while the report itself is being written (standard
    // output failing as it is written out) goes straight to the exit.
    static bool reporting = false;
    if (!reporting) {
        reporting = true;
        std::string reason;
        bool flushed = record::flush_all_units(reason);
        std::string place = "At " + file_name_only(where.file_name()) + ":" + std::to_string(where.line());
        if (!doing.empty()) place += " (" + std::string(doing) + ")";
        write_error_line(place);
        write_error_line("Run-time error: " + message);
        if (!flushed) write_error_line("Run-time error: Cannot write standard output: " + reason);
        write_error_line("Error termination.");
    }
    platform::exit_process(status);
}

}  // namespace

void Runtime_Error(std::string_view message, std::string_view doing, int status, std::source_location where) {
    report_and_exit(std::string(message), doing, status, where);
}

void Runtime_Error_Allocation(std::size_t bytes, std::string_view doing, std::source_location where) {
    std::string reason = platform::last_error_reason();
    if (reason.empty() || reason == "Success") reason = "Cannot allocate memory";
    report_and_exit("Error allocating " + std::to_string(bytes) + " bytes: " + reason, doing, 1, where);
}
