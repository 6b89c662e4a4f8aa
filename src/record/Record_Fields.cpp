#include "record/Record_Fields.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "record/Digit_Words.hpp"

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

using digit_words::eight_digits;

constexpr bool little_endian = std::endian::native == std::endian::little;

// Twelve digits of a number below 10^12, with leading zeros, written
// straight to their place (no copy through a scratch buffer).
[[gnu::always_inline]] inline void write_twelve_digits(char* out, std::uint64_t value) {
    const auto high = static_cast<std::uint32_t>(value / 100000000);
    const auto low = static_cast<std::uint32_t>(value % 100000000);
    std::memcpy(out, pairs + 2 * (high / 100), 2);
    std::memcpy(out + 2, pairs + 2 * (high % 100), 2);
    if constexpr (little_endian) {
        const std::uint64_t word = eight_digits(low);
        std::memcpy(out + 4, &word, 8);
    } else {
        const std::uint32_t a = low / 10000, b = low % 10000;
        std::memcpy(out + 4, pairs + 2 * (a / 100), 2);
        std::memcpy(out + 6, pairs + 2 * (a % 100), 2);
        std::memcpy(out + 8, pairs + 2 * (b / 100), 2);
        std::memcpy(out + 10, pairs + 2 * (b % 100), 2);
    }
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Wide;  // 128 bits, exact products of two 64-bit numbers

// Powers of five up to 5^27, the largest below 2^64.
constexpr int exact_power_limit = 27;
constexpr std::uint64_t powers_of_five[exact_power_limit + 1] = {
    1ULL,
    5ULL,
    25ULL,
    125ULL,
    625ULL,
    3125ULL,
    15625ULL,
    78125ULL,
    390625ULL,
    1953125ULL,
    9765625ULL,
    48828125ULL,
    244140625ULL,
    1220703125ULL,
    6103515625ULL,
    30517578125ULL,
    152587890625ULL,
    762939453125ULL,
    3814697265625ULL,
    19073486328125ULL,
    95367431640625ULL,
    476837158203125ULL,
    2384185791015625ULL,
    11920928955078125ULL,
    59604644775390625ULL,
    298023223876953125ULL,
    1490116119384765625ULL,
    7450580596923828125ULL,
};

// What lies beyond the whole part of a scaled value.
enum class Fraction { zero, below_half, half, above_half };

[[gnu::always_inline]] inline Fraction compare_with_half(Wide rest, Wide half) {
    return rest == 0      ? Fraction::zero
           : rest < half  ? Fraction::below_half
           : rest == half ? Fraction::half
                          : Fraction::above_half;
}

// The whole part of m * 2^e * 10^k and its fraction's class, in exact
// integer arithmetic: 10^k is 5^k * 2^k, and m * 5^k (below 2^53 * 2^63) is
// held whole in 128 bits. Returns false when the numbers do not fit.
[[gnu::always_inline]] inline bool scaled_whole(std::uint64_t m, int e, int k, std::uint64_t& whole, Fraction& fraction) {
    if (k >= 0) {
        const Wide product = static_cast<Wide>(m) * powers_of_five[k];
        const int shift = e + k;
        if (shift >= 0) {
            if (shift > 63 || (product >> (64 - shift)) != 0) return false;
            whole = static_cast<std::uint64_t>(product << shift);
            fraction = Fraction::zero;
            return true;
        }
        const int right = -shift;
        if (right > 127) return false;
        const Wide quotient = product >> right;
        if ((quotient >> 64) != 0) return false;
        whole = static_cast<std::uint64_t>(quotient);
        fraction = compare_with_half(product - (quotient << right), static_cast<Wide>(1) << (right - 1));
        return true;
    }
    // m * 2^e / (5^j * 2^j), j = -k.
    const int j = -k;
    const int shift = e - j;
    Wide numerator, divisor;
    if (shift >= 0) {
        if (shift > 70) return false;
        numerator = static_cast<Wide>(m) << shift;
        divisor = powers_of_five[j];
    } else {
        if (shift < -60) return false;
        numerator = m;
        divisor = static_cast<Wide>(powers_of_five[j]) << (-shift);
    }
    const Wide quotient = numerator / divisor;
    if ((quotient >> 64) != 0) return false;
    whole = static_cast<std::uint64_t>(quotient);
    const Wide rest = numerator - quotient * divisor;
    // rest / divisor against one half, as 2 * rest against divisor.
    fraction = compare_with_half(2 * rest, divisor);
    return true;
}

// One decimal digit fewer: the dropped digit joins the fraction.
[[gnu::always_inline]] inline void drop_digit(std::uint64_t& whole, Fraction& fraction) {
    const unsigned digit = static_cast<unsigned>(whole % 10);
    whole /= 10;
    if (digit < 5) fraction = (digit == 0 && fraction == Fraction::zero) ? Fraction::zero : Fraction::below_half;
    else if (digit == 5) fraction = fraction == Fraction::zero ? Fraction::half : Fraction::above_half;
    else fraction = Fraction::above_half;
}

// The twelve digits of a normal value whose decimal exponent is within
// reach of the powers of five, in exact integer arithmetic: the same digits
// as the full conversion, rounded to nearest with ties to even.
[[gnu::always_inline]] inline bool twelve_digits_fast(double magnitude, std::uint64_t& digits, int& exponent) {
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased == 0 || biased == 0x7ff) return false;
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int e = biased - 1075;  // magnitude = m * 2^e
    // 11 - floor(log10(2^(biased - 1023))), give or take one: the scaled
    // value then has 12 or 13 digits, or rarely 11.
    int k = 11 - (((biased - 1023) * 78913) >> 18);
    std::uint64_t whole = 0;
    Fraction fraction = Fraction::zero;
    if (k > exact_power_limit || k < -exact_power_limit || !scaled_whole(m, e, k, whole, fraction)) return false;
    if (whole < 100000000000ULL) {
        ++k;
        if (k > exact_power_limit || !scaled_whole(m, e, k, whole, fraction) || whole < 100000000000ULL) return false;
    }
    while (whole >= 1000000000000ULL) {
        drop_digit(whole, fraction);
        --k;
    }
    if (fraction == Fraction::above_half || (fraction == Fraction::half && (whole & 1) != 0)) ++whole;
    if (whole == 1000000000000ULL) {
        whole = 100000000000ULL;
        --k;
    }
    digits = whole;
    exponent = 12 - k;
    return true;
}
#else
bool twelve_digits_fast(double, std::uint64_t&, int&) { return false; }
#endif

// The twelve significant digits of the exact binary value, rounded to
// nearest with ties to even, and the exponent e of 0.d1d2...d12 x 10^e.
[[gnu::noinline]] void twelve_digits_exact(double magnitude, char* out, int& exponent) {
    char text[40];
    auto exact = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 11);
    const char* e_mark = static_cast<const char*>(std::memchr(text, 'e', static_cast<std::size_t>(exact.ptr - text)));
    out[0] = text[0];
    std::memcpy(out + 1, text + 2, 11);
    std::from_chars(e_mark + 1 + (e_mark[1] == '+'), exact.ptr, exponent);
    exponent += 1;
}

void twelve_digits(double magnitude, char* out, int& exponent) {
    if (magnitude == 0.0) {
        std::memset(out, '0', 12);
        exponent = 0;
        return;
    }
    std::uint64_t digits = 0;
    if (twelve_digits_fast(magnitude, digits, exponent)) {
        write_twelve_digits(out, digits);
        return;
    }
    twelve_digits_exact(magnitude, out, exponent);
}

}  // namespace

char* write_exponent_field(char* out, double value) {
    if (std::isnan(value)) return write_special(out, "NaN");
    if (std::isinf(value)) return write_special(out, value > 0 ? "Infinity" : "-Infinity");

    int exponent = 0;
    char* p = out;
    *p++ = ' ';
    *p++ = std::signbit(value) ? '-' : ' ';
    *p++ = '0';
    *p++ = '.';
    twelve_digits(std::fabs(value), p, exponent);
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

namespace {

// The element file's 10-character field, straight into place: ten digits
// (two from the pair table, eight from one word), leading zeros blanked in
// registers, then the sign.
char* write_ten_character_field(char* out, std::int32_t value) {
    const std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    const int digits = 1 + (magnitude >= 10u) + (magnitude >= 100u) + (magnitude >= 1000u) + (magnitude >= 10000u) +
                       (magnitude >= 100000u) + (magnitude >= 1000000u) + (magnitude >= 10000000u) +
                       (magnitude >= 100000000u) + (magnitude >= 1000000000u);
    if (digits + (value < 0) > 10) {
        std::memset(out, '*', 10);
        return out + 10;
    }
    const int leading = 10 - digits;  // blanks before the digits, the sign among them
    char head[2];
    std::memcpy(head, pairs + 2 * (magnitude / 100000000), 2);
    if (leading >= 1) head[0] = ' ';
    if (leading >= 2) head[1] = ' ';
    std::uint64_t word = eight_digits(magnitude % 100000000);
    if (leading > 2) {
        const std::uint64_t blank_lanes = (std::uint64_t{1} << (8 * (leading - 2))) - 1;
        word = (word & ~blank_lanes) | (0x2020202020202020ULL & blank_lanes);
    }
    std::memcpy(out, head, 2);
    std::memcpy(out + 2, &word, 8);
    if (value < 0) out[leading - 1] = '-';
    return out + 10;
}

}  // namespace

char* write_integer_field(char* out, std::int32_t value, int width) {
    if (little_endian && width == 10) return write_ten_character_field(out, value);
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
            if (const auto* wide = std::get_if<std::int64_t>(&item);
                wide != nullptr && (*wide < INT32_MIN || *wide > INT32_MAX)) {
                std::string digits = std::to_string(*wide);
                if (digits.size() < 11) line.append(11 - digits.size(), ' ');
                line += digits;
            } else {
                append_integer_field(line, wide ? static_cast<std::int32_t>(*wide) : std::get<std::int32_t>(item), 11);
            }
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
