// List reading of numbers from a deck line: values separated by commas or
// blanks, null values, the slash, repeat forms r*v and r*, and the input
// errors that end a run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace a2m::record {

enum class List_Error { none, end_of_file, bad_real, bad_integer, integer_overflow, zero_repeat };

struct List_Read_Result {
    List_Error error = List_Error::none;
    int item = 0;  // the value of the line (from 1) at which reading failed
    bool ok() const { return error == List_Error::none; }
    // The run-time error message, such as "Bad real number in item 2 of list input".
    std::string message() const;
};

// Reads `count` values from the line into `places`, in order. A null value,
// or a place after a slash, keeps what the place held.
List_Read_Result read_list(std::string_view line, double* places, int count);
List_Read_Result read_list(std::string_view line, std::int32_t* places, int count);

// Reads a line of the deck as the file holds it, from `p` to its line end
// (CR, LF or `end`), when it has the shape nearly every node and element
// line has: at most `max` plain values (an optional '-', digits with an
// optional point, an optional exponent with E or e), one comma and any
// blanks between each two, blanks before the first and after the last.
// Then the values go to the first `count` places and the line end is
// returned: read_list would give the same values for the line as the deck
// keeps it (its item count is `count`). Null for every other line, whose
// places may then hold anything; read_list decides about such a line.
const char* read_plain_line(const char* p, const char* end, double* places, int max, int& count);
const char* read_plain_line(const char* p, const char* end, std::int32_t* places, int max, int& count);

// One value of the real form (optional sign, digits with an optional point,
// an optional exponent with E, D or Q in either case or a bare sign, or Inf,
// Infinity, NaN), converted to the nearest 64-bit value.
bool parse_real(std::string_view token, double& value);

enum class Integer_Parse { ok, bad, overflow };
// One value of the integer form: an optional sign, then digits.
Integer_Parse parse_integer(std::string_view token, std::int32_t& value);

}  // namespace a2m::record
