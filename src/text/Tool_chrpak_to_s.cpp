#include "text/Tool_chrpak_to_s.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/Fixed_Text.hpp"
#include "text/Tool_chrpak_ch_index.hpp"
#include "text/Tool_chrpak_s_edit.hpp"

namespace {

// Width of the work text in which a real is composed.
constexpr std::size_t work_width = 14;

// A composed number text, at most the work width.
struct Number_Text {
    char chars[32];
    std::size_t length = 0;
    void append(std::string_view part) {
        std::memcpy(chars + length, part.data(), part.size());
        length += part.size();
    }
    void append(char c) { chars[length++] = c; }
    std::string_view view() const { return {chars, length}; }
};

// Six significant digits of |value| (rounded from the exact binary value,
// ties to even) and the decimal exponent e of the rounded value written as
// 0.dddddd x 10^e. |value| is finite and not zero.
struct Six_Digits {
    char digits[6];
    int exponent;
};

Six_Digits six_digits(double magnitude) {
    char scientific[32];
    const auto result =
        std::to_chars(scientific, scientific + sizeof scientific, magnitude, std::chars_format::scientific, 5);
    // The form is d.ddddde±xx; a carry of the rounding is already in it.
    Six_Digits six{};
    six.digits[0] = scientific[0];
    std::memcpy(six.digits + 1, scientific + 2, 5);
    const char* sign = scientific + 8;
    int power = 0;
    std::from_chars(sign + 1, result.ptr, power);
    six.exponent = (*sign == '-' ? -power : power) + 1;
    return six;
}

// `0.dddddd` and the exponent part: letter, sign and two digits, or, when
// three digits are needed, no letter.
void append_exponent_shape(Number_Text& out, bool negative, const Six_Digits& six) {
    if (negative) out.append('-');
    out.append("0.");
    out.append(std::string_view(six.digits, 6));
    const int magnitude = six.exponent < 0 ? -six.exponent : six.exponent;
    if (magnitude < 100) out.append('E');
    out.append(six.exponent < 0 ? '-' : '+');
    if (magnitude >= 100) out.append(static_cast<char>('0' + magnitude / 100));
    out.append(static_cast<char>('0' + magnitude / 10 % 10));
    out.append(static_cast<char>('0' + magnitude % 10));
}

bool append_special(Number_Text& out, double value) {
    if (std::isnan(value)) {
        out.append("NaN");
        return true;
    }
    if (std::isinf(value)) {
        out.append(value < 0 ? "-Infinity" : "Infinity");
        return true;
    }
    return false;
}

// Fixed notation with `decimals` decimals and always a decimal point.
void append_fixed(Number_Text& out, double value, int decimals) {
    char fixed[32];
    const auto result = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed, decimals);
    out.append(std::string_view(fixed, static_cast<std::size_t>(result.ptr - fixed)));
    if (decimals == 0) out.append('.');
}

// Blanks a plus sign right after the first `letter` (when the letter is not
// in position 1) and closes the gap.
void drop_exponent_plus(std::string& text, char letter) {
    const std::int32_t position = Tool_chrpak_ch_index_first(text, letter);
    if (position < 2) return;
    const auto after = static_cast<std::size_t>(position);  // 0-based index of the next position
    if (after < text.size() && text[after] == '+') {
        text[after] = ' ';
        Tool_chrpak_s_blank_delete(text);
    }
}

}  // namespace

void Tool_chrpak_digit_to_ch(std::int32_t digit, char& ch) {
    ch = (digit >= 0 && digit <= 9) ? static_cast<char>('0' + digit) : '*';
}

void Tool_chrpak_i4_to_s_left(std::int32_t value, std::string& text) {
    std::fill(text.begin(), text.end(), ' ');
    const std::size_t length = text.size();
    if (length == 0) return;

    std::size_t first_digit = 0;
    // Unsigned, so that the magnitude of -2147483648 is representable.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        if (length == 1) {
            text[0] = '*';
            return;
        }
        text[0] = '-';
        first_digit = 1;
        magnitude = 0u - magnitude;
    }

    // Digits from the right end; a digit that would land left of the first
    // digit position means the number does not fit.
    std::size_t position = length;
    do {
        if (position == first_digit) {
            std::fill(text.begin(), text.end(), '*');
            return;
        }
        --position;
        Tool_chrpak_digit_to_ch(static_cast<std::int32_t>(magnitude % 10u), text[position]);
        magnitude /= 10u;
    } while (magnitude != 0);

    const std::size_t count = length - position;
    std::memmove(text.data() + first_digit, text.data() + position, count);
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(first_digit + count), text.end(), ' ');
}

void Tool_chrpak_r4_to_s_left(float value, std::string& text) {
    Number_Text work;
    // The range test comes first: converting a real outside the 32-bit range
    // to an integer is not defined.
    const bool whole = value >= -2147483648.0f && value < 2147483648.0f &&
                       value == static_cast<float>(static_cast<std::int32_t>(value));
    if (whole) {
        char digits[16];
        const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<std::int32_t>(value));
        work.append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    } else if (std::fabs(value) < 999999.5f) {
        // A negative value that rounds to zero keeps its minus sign.
        append_fixed(work, static_cast<double>(value), 6);
    } else if (!append_special(work, static_cast<double>(value))) {
        append_exponent_shape(work, std::signbit(value), six_digits(std::fabs(static_cast<double>(value))));
    }

    const std::size_t copied = std::min(work.length, text.size());
    std::memcpy(text.data(), work.chars, copied);
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(copied), text.end(), ' ');

    drop_exponent_plus(text, 'E');
    drop_exponent_plus(text, 'e');
}

void Tool_chrpak_r8_to_s_left(double value, std::string& text) {
    if (text.size() < work_width) {
        std::fill(text.begin(), text.end(), '*');
        return;
    }

    Number_Text work;
    std::size_t trailing_blanks = 0;
    if (value == 0.0) {
        work.append("0.0");
        trailing_blanks = 6;
    } else if (!append_special(work, value)) {
        const Six_Digits six = six_digits(std::fabs(value));
        // Fixed notation when the rounded magnitude lies in [0.1, 999999.5),
        // that is when 0.dddddd x 10^e has e from 0 to 6: 6 - e decimals.
        if (six.exponent >= 0 && six.exponent <= 6) {
            append_fixed(work, value, 6 - six.exponent);
            trailing_blanks = 4;
        } else {
            append_exponent_shape(work, std::signbit(value), six);
        }
    }

    // Right-aligned in the first 14 positions, the rest of the text untouched.
    const std::size_t lead = work_width - trailing_blanks - work.length;
    std::fill(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(lead), ' ');
    std::memcpy(text.data() + lead, work.chars, work.length);
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(lead + work.length),
              text.begin() + static_cast<std::ptrdiff_t>(work_width), ' ');
    a2m::fixed_text::left_adjust(text);
}
