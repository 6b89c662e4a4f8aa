// Numbered input/output units. Unit 5 is standard input, 6 standard output,
// 0 standard error; other numbers are connected to files. Every record
// written on a unit ends with carriage return and line feed, in binary, on
// every platform. Failures end the run with a run-time error report.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/Source_Place.hpp"
#include "record/Record_Fields.hpp"

namespace a2m::record {

inline constexpr int unit_stderr = 0;
inline constexpr int unit_stdin = 5;
inline constexpr int unit_stdout = 6;

// Writes one record: the bytes unchanged, then CR LF.
void write_record(int unit, std::string_view bytes);

// Writes one list-directed line as a record.
void write_list_line(int unit, std::initializer_list<List_Item> items);

// Reads one line of standard input, without its line feed and without a
// carriage return right before it. The end of input before a line is the
// run-time error "End of file", reported at the caller's place with `doing`
// (which read it was). Standard output is written out first, so the user
// sees what the program waits for.
std::string read_console_line(std::string_view doing = "reading a line of standard input",
                              Source_Place where = Source_Place::current());

// True when the unit is connected (0, 5 and 6 always are).
bool unit_is_connected(int unit);

// The name of the file the unit is connected to; empty when it is not.
// Writing on an unconnected unit connects it to "fort.<unit>" first.
std::string unit_file_name(int unit);

// Connects the unit to a file for writing, created when missing. With
// `at_end` it is positioned at the end; otherwise at its start, and the file
// is cut after the first record written, so a file that receives no record
// keeps its former content.
void open_unit(int unit, std::string_view path, bool at_end);

// Writes out the unit's buffer and disconnects it. Closing 0, 5 or 6 writes
// out the buffer and keeps the stream connected.
void close_unit(int unit);

// Writes out every unit's buffer (before a report, before the process ends).
// Returns false when a write failed; `reason` then tells why.
bool flush_all_units(std::string& reason);

}  // namespace a2m::record
