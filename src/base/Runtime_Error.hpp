// Run-time error reports: the end of a run through a failure that the program
// does not recover from (a file that cannot be opened or written, the end of
// standard input at a console read, a number that cannot be read, a table
// that cannot be allocated).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/Source_Place.hpp"

namespace a2m {

// Writes out whatever standard output holds, then a report on standard error:
// the place (source position and, when given, what the program was doing),
// the message, and the line "Error termination.". Ends the process with
// `status` (2 for input/output failures, 1 for allocation failures).
//
// The source position defaults to the caller's, so every report names the
// statement that raised it.
[[noreturn]] void Runtime_Error(std::string_view message, std::string_view doing = {}, int status = 2,
                                Source_Place where = Source_Place::current());

// The report for a table of `bytes` bytes that cannot be allocated: the
// message "Error allocating <bytes> bytes: <reason>" and status 1.
[[noreturn]] void Runtime_Error_Allocation(std::size_t bytes, std::string_view doing,
                                           Source_Place where = Source_Place::current());

// A run that converts several decks goes on after a run-time error of one
// of them. While a Deck_Recovery lives, a run-time error met on its thread
// writes its report and tidies up as usual, then throws Deck_Abandoned with
// the status instead of ending the process. An error met on another thread
// still ends the process.
struct Deck_Abandoned {
    int status;
    char message[400];  // the report's message, cut to fit (no heap: memory may have run out)
    char doing[400];    // what the program was doing, as the report says it, cut so
};
class Deck_Recovery {
public:
    Deck_Recovery();
    ~Deck_Recovery();
    Deck_Recovery(const Deck_Recovery&) = delete;
    Deck_Recovery& operator=(const Deck_Recovery&) = delete;
};

// What writes out the program's buffered output before a report: false, with
// the reason, when that write failed. The output layer registers it when it
// first holds output; before that there is nothing to write out.
using Report_Flush = bool (*)(std::string& reason);
void set_report_flush(Report_Flush flush);

// What tidies up once the report is written, before the process ends (the
// record layer removes the new files it had not finished). Called once, by
// the thread that wrote the report; it must not raise a run-time error and
// takes no memory from the heap where it can do without.
using Report_Cleanup = void (*)();
void set_report_cleanup(Report_Cleanup cleanup);

}  // namespace a2m
