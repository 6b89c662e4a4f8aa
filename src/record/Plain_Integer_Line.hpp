// A line of plain integers as the file holds it, each taken with its digits.
#pragma once

#include <cstdint>

#include "record/Digit_Words.hpp"
#include "record/Integer_Digits.hpp"
#include "record/Record_Fields.hpp"

namespace a2m::record {

// Reads the line from `p` to its line end (CR, LF or `end`) when it holds
// at most `max` plain integers (see scan_integer_digits), one comma and any
// blanks (space, TAB) between each two, blanks before the first and after
// the last: the lines that read_plain_line takes for integers, with the
// same values. Each value goes to on_value(place, integer) as it is read
// (from place 0), before the rest of the line is known; when the whole line
// has the shape, its number of values goes to `count` and its line end is
// returned. Null for every other line. Reads no byte at or after `end`.
// Without `with_values`, the integers come without their `value`.
template <bool with_values = true, typename On_Value>
[[gnu::always_inline]] inline const char* scan_plain_integer_line(const char* p, const char* end, int max, int& count,
                                                                  On_Value&& on_value) {
    auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
    while (p < end && is_blank(*p)) ++p;
    for (int place = 0; place < max; ++place) {
        Integer_Digits integer;
        p = scan_integer_digits<with_values>(p, end, integer);
        if (p == nullptr) return nullptr;
        on_value(place, static_cast<const Integer_Digits&>(integer));
        // The separators that nearly every line has, ", " and ",", before
        // a byte that is neither blank nor a line end (nor beyond ASCII):
        // the next value starts at it.
        if (end - p > 2 && p[0] == ',') {
            if (p[1] > ' ') {
                p += 1;
                continue;
            }
            if (p[1] == ' ' && p[2] > ' ') {
                p += 2;
                continue;
            }
        }
        while (p < end && is_blank(*p)) ++p;
        if (p == end || *p == '\n' || *p == '\r') {
            count = place + 1;
            return p;
        }
        if (*p != ',') return nullptr;
        ++p;
        while (p < end && is_blank(*p)) ++p;
    }
    // More values than the places: the general rule decides what is read.
    return nullptr;
}

// The same, with the values going to the first `count` places; the places
// may hold anything after a line of another shape.
inline const char* scan_plain_integer_line(const char* p, const char* end, Integer_Digits* places, int max, int& count) {
    return scan_plain_integer_line(p, end, max, count,
                                   [places](int place, const Integer_Digits& integer) { places[place] = integer; });
}

// Writes the node number field of a plain integer of an element line whose
// node numbers are their labels (1 to `nodes`): its own digits when it has
// no sign or leading zero, else its value; false, the field unwritten, for
// a number outside 1 to `nodes`. `end` bounds the line's text: with 16
// bytes from the digits on, the digits go by one wide copy.
template <int width>
[[gnu::always_inline]] inline bool write_node_number_field(char* field, const Integer_Digits& item, const char* end,
                                                           std::uint64_t nodes) {
    if (!item.negative && item.digits[0] != '0' &&
        digit_words::powers_of_ten[static_cast<std::size_t>(item.length)] <= nodes) {
        if (end - item.digits >= 16) write_digits_field_wide<width>(field, item.digits, item.length);
        else write_digits_field<width>(field, item.digits, item.length);
        return true;
    }
    const std::int64_t value = value_of_digits(item);
    const bool in_range = value >= 1 && static_cast<std::uint64_t>(value) <= nodes;
    if (in_range) write_integer_field(field, static_cast<std::int32_t>(value), width);
    return in_range;
}

}  // namespace a2m::record
