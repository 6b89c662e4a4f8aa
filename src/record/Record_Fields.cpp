#include "record/Record_Fields.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace a2m::record {
namespace {

char* right_justify(char* out, const char* digits, std::size_t length, int width) {
    std::size_t w = static_cast<std::size_t>(width);
    std::memset(out, ' ', w - length);
    std::memcpy(out + (w - length), digits, length);
    return out + w;
}

char* write_special(char* out, const char* text) {
    return right_justify(out, text, std::strlen(text), exponent_field_width);
}

// Two decimal digits at a time.
constexpr char pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Six digits of a number below 10^6, with leading zeros.
void write_six_digits(char* out, std::uint32_t value) {
    std::memcpy(out, pairs + 2 * (value / 10000), 2);
    std::memcpy(out + 2, pairs + 2 * (value / 100 % 100), 2);
    std::memcpy(out + 4, pairs + 2 * (value % 100), 2);
}

// Powers of ten that an 80-bit long double holds exactly (5^27 < 2^64).
constexpr int exact_power_limit = 27;

long double power_of_ten(int k) {
    static const auto powers = [] {
        std::array<long double, exact_power_limit + 1> table{};
        table[0] = 1.0L;
        for (int i = 1; i <= exact_power_limit; ++i) table[static_cast<std::size_t>(i)] = table[static_cast<std::size_t>(i) - 1] * 10.0L;
        return table;
    }();
    return powers[static_cast<std::size_t>(k)];
}

// Scales the value so that its twelve digits stand before the point: one
// rounding, so the result is within 2^-64 of the exact product.
long double scaled(double magnitude, int k) {
    return k >= 0 ? static_cast<long double>(magnitude) * power_of_ten(k)
                  : static_cast<long double>(magnitude) / power_of_ten(-k);
}

// The common case, without big-number arithmetic: v * 10^k in extended
// precision lies within 6e-8 of the exact product (below 10^12), so its
// rounding to an integer is the exact one unless the fraction is near one
// half. Such near-ties, and values outside 1e-15 to 1e15, go the exact way.
bool twelve_digits_fast(double magnitude, std::uint64_t& digits, int& exponent) {
    if constexpr (std::numeric_limits<long double>::digits < 64) return false;
    if (!(magnitude >= 1e-15 && magnitude < 1e15)) return false;
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    int binary_exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    int k = 11 - ((binary_exponent * 78913) >> 18);  // 11 - floor(log10), give or take one
    long double r = scaled(magnitude, k);
    while (r >= 1e12L) r = scaled(magnitude, --k);
    while (r < 1e11L) r = scaled(magnitude, ++k);
    if (k > exact_power_limit || k < -exact_power_limit) return false;
    auto whole = static_cast<std::uint64_t>(r);
    long double fraction = r - static_cast<long double>(whole);
    if (fraction > 0.5L - 1e-6L && fraction < 0.5L + 1e-6L) return false;
    digits = whole + (fraction > 0.5L ? 1 : 0);
    if (digits == 1000000000000ULL) {
        digits = 100000000000ULL;
        --k;
    }
    exponent = 12 - k;
    return true;
}

// The twelve significant digits of the exact binary value, rounded to
// nearest with ties to even, and the exponent e of 0.d1d2...d12 x 10^e.
void twelve_digits(double magnitude, char out[12], int& exponent) {
    if (magnitude == 0.0) {
        std::memset(out, '0', 12);
        exponent = 0;
        return;
    }
    std::uint64_t digits = 0;
    if (twelve_digits_fast(magnitude, digits, exponent)) {
        write_six_digits(out, static_cast<std::uint32_t>(digits / 1000000));
        write_six_digits(out + 6, static_cast<std::uint32_t>(digits % 1000000));
        return;
    }
    char text[40];
    auto exact = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 11);
    const char* e_mark = static_cast<const char*>(std::memchr(text, 'e', static_cast<std::size_t>(exact.ptr - text)));
    out[0] = text[0];
    std::memcpy(out + 1, text + 2, 11);
    std::from_chars(e_mark + 1 + (e_mark[1] == '+'), exact.ptr, exponent);
    exponent += 1;
}

}  // namespace

char* write_exponent_field(char* out, double value) {
    if (std::isnan(value)) return write_special(out, "NaN");
    if (std::isinf(value)) return write_special(out, value > 0 ? "Infinity" : "-Infinity");

    char digits[12];
    int exponent = 0;
    twelve_digits(std::fabs(value), digits, exponent);

    char* p = out;
    *p++ = ' ';
    *p++ = std::signbit(value) ? '-' : ' ';
    *p++ = '0';
    *p++ = '.';
    std::memcpy(p, digits, 12);
    p += 12;
    int magnitude = exponent < 0 ? -exponent : exponent;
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
    // Digits from the right, two at a time; the magnitude of the most
    // negative value fits an unsigned 32-bit number.
    char digits[12];
    char* end = digits + sizeof digits;
    char* p = end;
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    while (magnitude >= 100) {
        p -= 2;
        std::memcpy(p, pairs + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        p -= 2;
        std::memcpy(p, pairs + 2 * magnitude, 2);
    } else {
        *--p = static_cast<char>('0' + magnitude);
    }
    if (value < 0) *--p = '-';
    std::size_t length = static_cast<std::size_t>(end - p);
    std::size_t w = static_cast<std::size_t>(width);
    if (length > w) {
        std::memset(out, '*', w);
        return out + width;
    }
    for (std::size_t i = 0; i < w - length; ++i) out[i] = ' ';
    std::memcpy(out + (w - length), p, length);
    return out + width;
}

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

void list_directed_into(std::string& text, std::initializer_list<List_Item> items) {
    std::string line = list_directed(items);
    std::size_t keep = line.size() < text.size() ? line.size() : text.size();
    text.replace(0, keep, line, 0, keep);
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(keep), text.end(), ' ');
}

}  // namespace a2m::record
