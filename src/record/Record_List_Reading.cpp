#include "record/Record_List_Reading.hpp"

#include <bit>
#include <charconv>
#include <cstring>
#include <cstdlib>
#include <limits>

#include "base/Fixed_Text.hpp"
#include "record/Integer_Digits.hpp"
#include "record/Plain_Decimal.hpp"
#include "record/Plain_Line.hpp"

namespace a2m::record {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_value(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

using fixed_text::lower_ascii;

bool equals_ignoring_case(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lower_ascii(text[i]) != word[i]) return false;
    return true;
}

// E and D, and Q (a quadruple-precision exponent), in either case.
bool is_exponent_letter(char c) { return fixed_text::is_exponent_letter(c) || lower_ascii(c) == 'q'; }

// The general rule, for every shape the fast path does not take: checks the
// form and rewrites it into one that from_chars reads (letter 'e', no '+').
bool parse_real_general(std::string_view token, double& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    std::string_view rest = token.substr(i);
    if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity")) {
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (equals_ignoring_case(rest, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }

    std::string normal;
    normal.reserve(token.size() + 2);
    if (negative) normal += '-';
    int digits = 0;
    while (i < token.size() && is_digit(token[i])) normal += token[i++], ++digits;
    if (i < token.size() && token[i] == '.') {
        normal += token[i++];
        while (i < token.size() && is_digit(token[i])) normal += token[i++], ++digits;
    }
    if (digits == 0) return false;
    if (i < token.size()) {
        if (is_exponent_letter(token[i])) ++i;
        else if (token[i] != '+' && token[i] != '-') return false;
        normal += 'e';
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
            if (token[i] == '-') normal += '-';
            ++i;
        }
        int exponent_digits = 0;
        while (i < token.size() && is_digit(token[i])) normal += token[i++], ++exponent_digits;
        if (exponent_digits == 0 || i != token.size()) return false;
    }

    const char* first = normal.data();
    const char* last = first + normal.size();
    auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: the nearest value is an infinity or a
        // zero (or a subnormal), as the C library's conversion gives it.
        value = std::strtod(normal.c_str(), nullptr);
        return true;
    }
    return result.ec == std::errc() && result.ptr == last;
}

}  // namespace

bool parse_real(std::string_view token, double& value) {
    // Fast path for the common shapes: 12, -0.5, 1.25e-3.
    if (!token.empty()) {
        char c0 = token[0];
        bool plain_start =
            is_digit(c0) || c0 == '.' || (c0 == '-' && token.size() > 1 && (is_digit(token[1]) || token[1] == '.'));
        if (plain_start) {
            const char* last = token.data() + token.size();
            double parsed;
            auto result = std::from_chars(token.data(), last, parsed, std::chars_format::general);
            if (result.ec == std::errc() && result.ptr == last) {
                value = parsed;
                return true;
            }
        }
    }
    return parse_real_general(token, value);
}

Integer_Parse parse_integer(std::string_view token, std::int32_t& value) {
    std::size_t start = (!token.empty() && token[0] == '+') ? 1 : 0;
    if (start == token.size()) return Integer_Parse::bad;
    if (token[start] == '-' && start == 1) return Integer_Parse::bad;
    const char* first = token.data() + start;
    const char* last = token.data() + token.size();
    if (!(is_digit(*first) || (*first == '-' && first + 1 < last && is_digit(first[1])))) return Integer_Parse::bad;
    std::int32_t parsed;
    auto result = std::from_chars(first, last, parsed);
    if (result.ec == std::errc::result_out_of_range) {
        // Only digits follow: it is the value that does not fit, not the form.
        const char* p = first + (*first == '-');
        while (p < last && is_digit(*p)) ++p;
        return p == last ? Integer_Parse::overflow : Integer_Parse::bad;
    }
    if (result.ec != std::errc() || result.ptr != last) return Integer_Parse::bad;
    value = parsed;
    return Integer_Parse::ok;
}

namespace {

bool parse_value(std::string_view token, double& value, List_Error& error) {
    if (parse_real(token, value)) return true;
    error = List_Error::bad_real;
    return false;
}

bool parse_value(std::string_view token, std::int32_t& value, List_Error& error) {
    switch (parse_integer(token, value)) {
    case Integer_Parse::ok: return true;
    case Integer_Parse::bad: error = List_Error::bad_integer; return false;
    case Integer_Parse::overflow: error = List_Error::integer_overflow; return false;
    }
    return false;
}

// A repeat count: digits directly followed by '*'. Returns the position
// after the '*', or 0 when the token is no repeat form.
std::size_t repeat_prefix(std::string_view token, long long& repeat) {
    std::size_t i = 0;
    repeat = 0;
    while (i < token.size() && is_digit(token[i])) {
        // A count beyond the places of any line only fills what is left.
        if (repeat < 1000000000) repeat = repeat * 10 + (token[i] - '0');
        ++i;
    }
    if (i == 0 || i >= token.size() || token[i] != '*') return 0;
    return i + 1;
}

template <typename Value>
List_Read_Result read_values(std::string_view line, Value* places, int count) {
    List_Read_Result result;
    std::size_t pos = 0;
    const std::size_t end = line.size();
    int place = 0;
    // After a value (or a null repeat) the next comma is its separator; any
    // other comma stands for a null value.
    bool separator_pending = false;
    while (place < count) {
        while (pos < end && is_blank(line[pos])) ++pos;
        if (pos == end) return {List_Error::end_of_file, place + 1};
        char c = line[pos];
        if (c == '/') return result;
        if (c == ',') {
            ++pos;
            if (separator_pending) separator_pending = false;
            else ++place;
            continue;
        }
        std::size_t token_end = pos;
        while (token_end < end && !ends_value(line[token_end])) ++token_end;
        std::string_view token = line.substr(pos, token_end - pos);
        pos = token_end;

        long long repeat = 1;
        std::size_t value_start = repeat_prefix(token, repeat);
        if (value_start != 0) {
            if (repeat == 0) return {List_Error::zero_repeat, place + 1};
            token.remove_prefix(value_start);
        } else {
            repeat = 1;
        }
        long long left = count - place;
        long long copies = repeat < left ? repeat : left;
        if (!token.empty()) {
            Value value{};
            List_Error error = List_Error::none;
            if (!parse_value(token, value, error)) return {error, place + 1};
            for (long long k = 0; k < copies; ++k) places[place + k] = value;
        }
        place += static_cast<int>(copies);
        separator_pending = true;
    }
    return result;
}

// The shape nearly every deck line has: plain values, each followed by
// blanks or one comma. Anything else (a null value, a slash, a repeat, a
// sign-only exponent, a value that does not read, the end of the line) makes
// it give up, and the general rule reads the line from its start; it writes
// the same values to the same places, so nothing the fast path did is lost.
const char* skip_blanks(const char* p, const char* end) {
    while (p < end && is_blank(*p)) ++p;
    return p;
}

const char* after_separator(const char* p, const char* end) {
    p = skip_blanks(p, end);
    return (p < end && *p == ',') ? p + 1 : p;
}

bool ends_plain_value(const char* p, const char* end) { return p == end || is_blank(*p) || *p == ','; }

// A plain decimal whose digits and power of ten are both exact doubles, as
// the nearest double. Returns the end of the number, or null for every
// other text, which then goes to the full conversion.
[[gnu::always_inline]] inline const char* read_plain_decimal(const char* p, const char* end, double& value) {
    Plain_Decimal decimal;
    const char* number_end = scan_plain_decimal(p, end, decimal);
    if (number_end == nullptr || !exact_double_of(decimal, value)) return nullptr;
    return number_end;
}

bool is_plain_start(const char* p, const char* end) {
    return p < end && (is_digit(*p) || *p == '.' || (*p == '-' && p + 1 < end && (is_digit(p[1]) || p[1] == '.')));
}

[[gnu::always_inline]] inline const char* plain_real_at(const char* p, const char* end, double& value) {
    if (!is_plain_start(p, end)) return nullptr;
    const char* number_end = read_plain_decimal(p, end, value);
    if (number_end == nullptr) {
        auto result = std::from_chars(p, end, value, std::chars_format::general);
        if (result.ec != std::errc()) return nullptr;
        number_end = result.ptr;
    }
    return number_end;
}

[[gnu::always_inline]] inline const char* plain_integer_at(const char* p, const char* end, std::int32_t& value) {
    Integer_Digits integer;
    const char* after = scan_integer_digits(p, end, integer);
    if (after != nullptr) value = integer.value;
    return after;
}

// The values of a line as the deck keeps it, each plain and followed by
// blanks or one comma; a place is written only when its value reads whole.
template <typename Value, typename Read_Value>
bool read_plain(std::string_view line, Value* places, int count, Read_Value&& read_value) {
    const char* p = line.data();
    const char* end = p + line.size();
    for (int place = 0; place < count; ++place) {
        p = skip_blanks(p, end);
        Value value;
        const char* value_end = read_value(p, end, value);
        if (value_end == nullptr || !ends_plain_value(value_end, end)) return false;
        places[place] = value;
        p = after_separator(value_end, end);
    }
    return true;
}

}  // namespace

const char* read_plain_line(const char* p, const char* end, double* places, int max, int& count) {
    return read_plain_line_with(p, end, max, count, [places](int place, const char* at, const char* line_end) {
        return plain_real_at(at, line_end, places[place]);
    });
}

const char* read_plain_line(const char* p, const char* end, std::int32_t* places, int max, int& count) {
    return read_plain_line_with(p, end, max, count, [places](int place, const char* at, const char* line_end) {
        return plain_integer_at(at, line_end, places[place]);
    });
}

List_Read_Result read_list(std::string_view line, double* places, int count) {
    if (read_plain(line, places, count, plain_real_at)) return {};
    return read_values(line, places, count);
}

List_Read_Result read_list(std::string_view line, std::int32_t* places, int count) {
    if (read_plain(line, places, count, plain_integer_at)) return {};
    return read_values(line, places, count);
}

std::string List_Read_Result::message() const {
    std::string n = std::to_string(item);
    switch (error) {
    case List_Error::none: return {};
    case List_Error::end_of_file: return "End of file";
    case List_Error::bad_real: return "Bad real number in item " + n + " of list input";
    case List_Error::bad_integer: return "Bad integer for item " + n + " in list input";
    case List_Error::integer_overflow: return "Integer overflow while reading item " + n;
    case List_Error::zero_repeat: return "Zero repeat count in item " + n + " of list input";
    }
    return {};
}

}  // namespace a2m::record
