// List reading of numbers from a deck line, on arbitrary lines.
//
// Input: byte 0 chooses how many values are wanted (0 to 12), the rest is
// the line. Checked:
// - no reading goes outside its places (each place array is allocated at
//   exactly the wanted size, so AddressSanitizer sees every stray write);
// - a failure names an item from 1 to the wanted count, with a message;
// - every integer form is a real form: when a line reads as integers, it
//   reads as reals too, with the same values and the same null places;
// - a line of the common shape read as the file holds it (read_plain_line)
//   gives what list reading gives for it as the deck keeps it;
// - each blank-separated token, taken alone, is accepted by parse_real and
//   parse_integer exactly when it has the form of a real or an integer
//   (checked here by a separate grammar), and gives the value that strtod
//   and strtoll give for it.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "record/Record_List_Reading.hpp"

using namespace a2m;

namespace {

[[noreturn]] void fail(const char* what, std::string_view line) {
    std::fprintf(stderr, "list_reading_fuzz: %s; line: '%.*s'\n", what, static_cast<int>(line.size()), line.data());
    std::abort();
}

bool digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_word(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lower(text[i]) != word[i]) return false;
    return true;
}

enum class Real_Form { none, number, infinity, nan };

// The real form: [sign] digits [. digits] [exponent] with at least one
// digit, where the exponent is E, D or Q (either case) with an optional sign
// and digits, or a bare sign and digits; or Inf, Infinity, NaN. `c_text`
// receives the number in the shape strtod reads.
Real_Form real_form(std::string_view t, std::string& c_text, bool& negative) {
    std::size_t i = 0;
    negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    std::string_view rest = t.substr(i);
    if (same_word(rest, "inf") || same_word(rest, "infinity")) return Real_Form::infinity;
    if (same_word(rest, "nan")) return Real_Form::nan;
    c_text = negative ? "-" : "";
    std::size_t mantissa_digits = 0;
    for (; i < t.size() && digit(t[i]); ++i, ++mantissa_digits) c_text += t[i];
    if (i < t.size() && t[i] == '.') {
        c_text += t[i++];
        for (; i < t.size() && digit(t[i]); ++i, ++mantissa_digits) c_text += t[i];
    }
    if (mantissa_digits == 0) return Real_Form::none;
    if (i == t.size()) return Real_Form::number;
    char letter = lower(t[i]);
    if (letter == 'e' || letter == 'd' || letter == 'q') ++i;
    else if (t[i] != '+' && t[i] != '-') return Real_Form::none;
    c_text += 'e';
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) c_text += t[i++];
    std::size_t exponent_digits = 0;
    for (; i < t.size() && digit(t[i]); ++i, ++exponent_digits) c_text += t[i];
    return exponent_digits > 0 && i == t.size() ? Real_Form::number : Real_Form::none;
}

void check_real_token(std::string_view token) {
    std::string c_text;
    bool negative = false;
    Real_Form form = real_form(token, c_text, negative);
    double value = 12345.0;
    bool accepted = record::parse_real(token, value);
    if (accepted != (form != Real_Form::none)) fail("parse_real disagrees with the real form", token);
    if (form == Real_Form::nan && !std::isnan(value)) fail("NaN not read as NaN", token);
    if (form == Real_Form::infinity && !(std::isinf(value) && std::signbit(value) == negative))
        fail("infinity read wrongly", token);
    if (form == Real_Form::number) {
        double expected = std::strtod(c_text.c_str(), nullptr);
        if (std::memcmp(&expected, &value, sizeof value) != 0) fail("real value differs from strtod's", token);
    }
}

void check_integer_token(std::string_view token) {
    std::size_t i = (!token.empty() && (token[0] == '+' || token[0] == '-')) ? 1 : 0;
    bool form = i < token.size();
    for (std::size_t k = i; k < token.size(); ++k) form = form && digit(token[k]);
    std::int32_t value = 777;
    auto result = record::parse_integer(token, value);
    if (!form) {
        if (result != record::Integer_Parse::bad) fail("parse_integer accepts a non-integer", token);
        return;
    }
    std::string text(token);
    errno = 0;
    long long wide = std::strtoll(text.c_str(), nullptr, 10);
    bool fits = errno == 0 && wide >= std::numeric_limits<std::int32_t>::min() &&
                wide <= std::numeric_limits<std::int32_t>::max();
    if (fits ? (result != record::Integer_Parse::ok || value != wide) : result != record::Integer_Parse::overflow)
        fail("parse_integer disagrees with strtoll", token);
}

template <typename Value>
record::List_Read_Result read(std::string_view line, int count, std::unique_ptr<Value[]>& places) {
    places.reset(new Value[static_cast<std::size_t>(count)]);
    for (int k = 0; k < count; ++k) places[static_cast<std::size_t>(k)] = Value(-7);
    auto result = record::read_list(line, places.get(), count);
    if (!result.ok() && (result.item < 1 || result.item > count || result.message().empty()))
        fail("failure without a proper item", line);
    return result;
}

}  // namespace

// A line as the file holds it, read by read_plain_line, against the same
// line as the deck keeps it (blanks trimmed at both ends; lines of more than
// 256 characters are cut, so they are not compared) read by read_list with
// its item count: where the first accepts, the second reads the same values.
template <typename Value>
void check_plain_line(std::string_view text, int max) {
    if (max < 1) return;
    auto raw = std::make_unique<char[]>(text.size());
    std::memcpy(raw.get(), text.data(), text.size());
    auto plain = std::make_unique<Value[]>(static_cast<std::size_t>(max));
    int count = 0;
    const char* end = raw.get() + text.size();
    const char* line_end = record::read_plain_line(raw.get(), end, plain.get(), max, count);
    if (line_end == nullptr) return;
    if (line_end < raw.get() || line_end > end || (line_end < end && *line_end != '\n' && *line_end != '\r'))
        fail("plain line ends elsewhere than at a line end", text);
    if (line_end - raw.get() > 256) return;
    std::string_view kept(raw.get(), static_cast<std::size_t>(line_end - raw.get()));
    while (!kept.empty() && kept.front() == ' ') kept.remove_prefix(1);
    while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
    int commas = 0;
    for (char c : kept) commas += c == ',';
    if (commas + 1 != count) fail("plain line's value count is not its item count", text);
    auto listed = std::make_unique<Value[]>(static_cast<std::size_t>(count));
    if (!record::read_list(kept, listed.get(), count).ok()) fail("plain line accepted, list reading fails", text);
    for (int k = 0; k < count; ++k)
        if (std::memcmp(&plain[static_cast<std::size_t>(k)], &listed[static_cast<std::size_t>(k)], sizeof(Value)) != 0)
            fail("plain line and list reading differ", text);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int count = data[0] % 13;
    std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::unique_ptr<double[]> reals;
    std::unique_ptr<std::int32_t[]> integers;
    auto as_reals = read(line, count, reals);
    auto as_integers = read(line, count, integers);
    if (as_integers.ok()) {
        if (!as_reals.ok()) fail("integers read, reals not", line);
        for (int k = 0; k < count; ++k)
            if (reals[static_cast<std::size_t>(k)] != static_cast<double>(integers[static_cast<std::size_t>(k)]))
                fail("integer and real readings differ", line);
    }
    if (as_reals.error == record::List_Error::end_of_file && as_integers.ok())
        fail("reals run out, integers do not", line);

    check_plain_line<double>(line, count);
    check_plain_line<std::int32_t>(line, count);

    // Tokens as list reading cuts them: ended by blanks, tabs, commas, slashes.
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t end = line.find_first_of(" \t,/", pos);
        if (end == std::string_view::npos) end = line.size();
        if (end > pos) {
            std::string_view token = line.substr(pos, end - pos);
            check_real_token(token);
            check_integer_token(token);
        }
        pos = end + 1;
    }
    return 0;
}
