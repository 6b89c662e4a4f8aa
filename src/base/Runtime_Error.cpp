#include "base/Runtime_Error.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/Platform.hpp"
#include "record/Record_Units.hpp"

namespace a2m {

namespace {

// The report is written piece by piece, without taking memory from the
// heap: it must also come out when memory has run out.
void put(std::string_view text) { platform::write_stream(platform::Stream::error, text.data(), text.size()); }

std::string_view file_name_only(const char* path) {
    std::string_view name(path);
    auto slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

[[noreturn]] void report_and_exit(std::string_view message, std::string_view doing, int status, const char* file,
                                  int line) {
    // A failure met while the report itself is under way (standard output
    // failing as it is written out) goes straight to the exit.
    static bool reporting = false;
    if (!reporting) {
        reporting = true;
        std::string reason;
        bool flushed = record::flush_all_units(reason);
        char number[16];
        std::snprintf(number, sizeof number, "%d", line);
        put("At ");
        put(file_name_only(file));
        put(":");
        put(number);
        if (!doing.empty()) {
            put(" (");
            put(doing);
            put(")");
        }
        put("\r\nRun-time error: ");
        put(message);
        put("\r\n");
        if (!flushed) {
            put("Run-time error: Cannot write standard output: ");
            put(reason);
            put("\r\n");
        }
        put("Error termination.\r\n");
    }
    platform::exit_process(status);
}

}  // namespace

void Runtime_Error(std::string_view message, std::string_view doing, int status, const char* file, int line) {
    report_and_exit(message, doing, status, file, line);
}

void Runtime_Error_Allocation(std::size_t bytes, std::string_view doing, const char* file, int line) {
    char message[160];
    std::snprintf(message, sizeof message, "Error allocating %zu bytes: %s", bytes, std::strerror(ENOMEM));
    report_and_exit(message, doing, 1, file, line);
}

}  // namespace a2m
