// The number and text shapes of every record the program writes: the
// 20-character exponent field, integer and logical fields, and list-directed
// lines (one leading blank, texts joined, integers in 11 characters).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace a2m::record {

// Width of the exponent field: "0.", 12 digits, a 4-character exponent part,
// right-justified in 20 characters.
inline constexpr int exponent_field_width = 20;

// Writes exactly 20 characters at `out` and returns the position after them.
char* write_exponent_field(char* out, double value);
void append_exponent_field(std::string& out, double value);

// Integer right-justified in `width` characters (asterisks when it does not
// fit). Writes exactly `width` characters; `width` is 1 to 32.
char* write_integer_field(char* out, std::int32_t value, int width);
void append_integer_field(std::string& out, std::int32_t value, int width);

// `width` - 1 blanks, then T or F.
void append_logical_field(std::string& out, bool value, int width);

// An item of a list-directed line: a text, copied in full, or an integer,
// written in 11 characters. A 64-bit count that does not fit in 32 bits
// (degrees of freedom of a very large mesh) takes as many as its digits need.
using List_Item = std::variant<std::string_view, std::int32_t, std::int64_t>;

// The characters of a list-directed line without its record end. No item
// gives an empty line.
std::string list_directed(std::initializer_list<List_Item> items);

// A list-directed write into a text: the same characters from the text's
// first position, the rest blank. The text's size does not change; a line
// longer than the text is cut.
void list_directed_into(std::string& text, std::initializer_list<List_Item> items);

}  // namespace a2m::record
