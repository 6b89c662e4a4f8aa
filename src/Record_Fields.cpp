/*
 * Formats numbers, logicals and text into blank-padded fields in the style of Fortran output. The
 * write functions fill a caller's buffer and return the position after the field, without a
 * terminator; the append functions wrap them for strings. list_directed builds a whole line from
 * such fields, and list_directed_into fits that line into a string of fixed length.
 */
#include "Record_Fields.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace record {
namespace {

// Requires length to be at most width; otherwise the unsigned subtraction wraps around.
char* right_justify(char* out, const char* digits, std::size_t length, int width) {
    std::size_t w = static_cast<std::size_t>(width);
    std::memset(out, ' ', w - length);
    std::memcpy(out + (w - length), digits, length);
    return out + w;
}

char* write_special(char* out, const char* text) {
    return right_justify(out, text, std::strlen(text), exponent_field_width);
}

}  // namespace

// Writes 20 characters for a finite value: 1234.5 becomes 1.23450000000e+03 and then two blanks
// and 0.123450000000E+04. The buffer must hold exponent_field_width characters.
char* write_exponent_field(char* out, double value) {
    if (std::isnan(value)) return write_special(out, "NaN");
    if (std::isinf(value)) return write_special(out, value > 0 ? "Infinity" : "-Infinity");

    // Twelve significant digits, rounded from the exact binary value (ties to
    // even), as d.ddddddddddde±x; the field shows them as 0.dddddddddddd with
    // the exponent one higher.
    char scientific[32];
    auto result = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                std::chars_format::scientific, 11);
    const char* e_mark = static_cast<const char*>(std::memchr(scientific, 'e', static_cast<std::size_t>(result.ptr - scientific)));
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a plus is skipped.
    std::from_chars(e_mark + 1 + (e_mark[1] == '+'), result.ptr, exponent);
    // Moving the point one place left raises the exponent by one; zero is exempt so that it shows
    // E+00.
    if (value != 0.0) exponent += 1;

    char* p = out;
    bool negative = std::signbit(value);
    *p++ = ' ';
    if (!negative) *p++ = ' ';
    else *p++ = '-';
    *p++ = '0';
    *p++ = '.';
    *p++ = scientific[0];
    // Index 1 holds the decimal point, so the remaining eleven digits start at index 2.
    std::memcpy(p, scientific + 2, 11);
    p += 11;
    int magnitude = exponent < 0 ? -exponent : exponent;
    // A three-digit exponent gives up the letter to keep the width: 1e100 ends in +101.
    if (magnitude < 100) {
        *p++ = 'E';
        *p++ = exponent < 0 ? '-' : '+';
        *p++ = static_cast<char>('0' + magnitude / 10);
        *p++ = static_cast<char>('0' + magnitude % 10);
    } else {
        *p++ = exponent < 0 ? '-' : '+';
        *p++ = static_cast<char>('0' + magnitude / 100);
        *p++ = static_cast<char>('0' + magnitude / 10 % 10);
        *p++ = static_cast<char>('0' + magnitude % 10);
    }
    return p;
}

void append_exponent_field(std::string& out, double value) {
    char field[exponent_field_width];
    write_exponent_field(field, value);
    out.append(field, sizeof field);
}

char* write_integer_field(char* out, std::int32_t value, int width) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    std::size_t length = static_cast<std::size_t>(result.ptr - digits);
    // A number too wide for its field becomes all asterisks: 12345 in width 3 gives ***.
    if (length > static_cast<std::size_t>(width)) {
        std::memset(out, '*', static_cast<std::size_t>(width));
        return out + width;
    }
    return right_justify(out, digits, length, width);
}

// The local buffer limits width to 32.
void append_integer_field(std::string& out, std::int32_t value, int width) {
    char field[32];
    write_integer_field(field, value, width);
    out.append(field, static_cast<std::size_t>(width));
}

void append_logical_field(std::string& out, bool value, int width) {
    if (width <= 0) return;
    out.append(static_cast<std::size_t>(width - 1), ' ');
    out += value ? 'T' : 'F';
}

std::string list_directed(std::initializer_list<List_Item> items) {
    std::string line;
    if (items.size() == 0) return line;
    line += ' ';
    bool first = true;
    bool previous_was_text = false;
    for (const auto& item : items) {
        if (const auto* text = std::get_if<std::string_view>(&item)) {
            // Neighbouring texts join without a blank; a blank separates a text from a number on
            // either side.
            if (!first && !previous_was_text) line += ' ';
            line.append(*text);
            previous_was_text = true;
        } else {
            if (!first) line += ' ';
            append_integer_field(line, std::get<std::int32_t>(item), 11);
            previous_was_text = false;
        }
        first = false;
    }
    return line;
}

// The length of text never changes: a longer line is cut and a shorter one is padded with blanks.
void list_directed_into(std::string& text, std::initializer_list<List_Item> items) {
    std::string line = list_directed(items);
    std::size_t keep = line.size() < text.size() ? line.size() : text.size();
    text.replace(0, keep, line, 0, keep);
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(keep), text.end(), ' ');
}

}  // namespace record
