#include "base/Runtime_Error.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "base/Platform.hpp"
#include "base/Progress_Line.hpp"

namespace a2m {

namespace {

Report_Flush report_flush = nullptr;
std::atomic<Report_Cleanup> report_cleanup{nullptr};
std::atomic<bool> reporting{false};
thread_local bool recovering_here = false;

// The report is written piece by piece, without taking memory from the
// heap: it must also come out when memory has run out.
void put(std::string_view text) { platform::write_stream(platform::Stream::error, text.data(), text.size()); }

std::string_view file_name_only(const char* path) {
    std::string_view name(path);
    auto slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

[[noreturn]] void report_and_exit(std::string_view message, std::string_view doing, int status, Source_Place where) {
    // One report a run. A failure met on the reporting thread while its
    // report is under way (standard output failing as it is written out)
    // goes straight to the exit. Another thread that fails meanwhile waits
    // for the process to end: ending it at once would cut the report short.
    thread_local bool reporting_here = false;
    if (!reporting_here && reporting.exchange(true))
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    if (!reporting_here) {
        reporting_here = true;
        progress::erase();
        std::string reason;
        bool flushed = report_flush == nullptr || report_flush(reason);
        char number[16];
        std::snprintf(number, sizeof number, "%d", static_cast<int>(where.line()));
        put("At ");
        put(file_name_only(where.file_name()));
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
    if (recovering_here && reporting_here) {
        // The run goes on with its next deck: the cleanup stays registered.
        if (Report_Cleanup cleanup = report_cleanup.load()) cleanup();
        reporting_here = false;
        reporting = false;
        Deck_Abandoned abandoned{status, {}, {}};
        std::size_t size = std::min(message.size(), sizeof abandoned.message - 1);
        std::memcpy(abandoned.message, message.data(), size);
        abandoned.message[size] = '\0';
        size = std::min(doing.size(), sizeof abandoned.doing - 1);
        std::memcpy(abandoned.doing, doing.data(), size);
        abandoned.doing[size] = '\0';
        throw abandoned;
    }
    // Also when the report itself failed on this thread and came back here:
    // the cleanup runs once either way.
    if (Report_Cleanup cleanup = report_cleanup.exchange(nullptr)) cleanup();
    platform::exit_process(status);
}

}  // namespace

Deck_Recovery::Deck_Recovery() { recovering_here = true; }
Deck_Recovery::~Deck_Recovery() { recovering_here = false; }

void set_report_flush(Report_Flush flush) { report_flush = flush; }

void set_report_cleanup(Report_Cleanup cleanup) { report_cleanup = cleanup; }

void Runtime_Error(std::string_view message, std::string_view doing, int status, Source_Place where) {
    report_and_exit(message, doing, status, where);
}

void Runtime_Error_Allocation(std::size_t bytes, std::string_view doing, Source_Place where) {
    char message[160];
    std::snprintf(message, sizeof message, "Error allocating %zu bytes: %s", bytes, std::strerror(ENOMEM));
    report_and_exit(message, doing, 1, where);
}

}  // namespace a2m
