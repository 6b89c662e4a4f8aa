#include "text/Tool_chrpak_s_to_r4.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "text/Tool_chrpak_case.hpp"
#include "base/Fixed_Text.hpp"

using namespace a2m;

namespace {

enum Character_Class { white, separator, minus, plus, point, exponent_letter, digit, other, class_count };

// Table entries besides a next state (1 to 11).
constexpr int end = 0;   // the number ends before the current character
constexpr int sep = -1;  // the number ends with the current separator

// Next state by current state (row 1 to 11) and character class; row 0 is
// unused so that rows carry the state numbers callers see.
constexpr std::array<std::array<int, class_count>, 12> transitions{{
    //  white  sep  minus  plus  point  exp  digit other
    {{end, end, end, end, end, end, end, end}},
    {{1, 1, 2, 2, 4, 6, 3, end}},               // 1 nothing read yet
    {{2, sep, end, end, 4, 6, 3, end}},         // 2 mantissa sign read
    {{11, sep, end, end, 4, 6, 3, end}},        // 3 integer digits of the mantissa
    {{11, sep, end, end, end, 6, 5, end}},      // 4 mantissa decimal point read
    {{11, sep, end, end, end, 6, 5, end}},      // 5 fraction digits of the mantissa
    {{end, sep, 7, 7, 9, end, 8, end}},         // 6 exponent letter read
    {{end, sep, end, end, 9, end, 8, end}},     // 7 exponent sign read
    {{11, sep, end, end, 9, end, 8, end}},      // 8 integer digits of the exponent
    {{11, sep, end, end, end, end, 10, end}},   // 9 decimal point inside the exponent
    {{11, sep, end, end, end, end, 10, end}},   // 10 fraction digits of the exponent
    {{11, sep, end, end, end, end, end, end}},  // 11 white space after the number
}};

Character_Class classify(char c) {
    if (c == ' ' || c == '\t') return white;
    if (c == ',' || c == ';') return separator;
    if (c == '-') return minus;
    if (c == '+') return plus;
    if (c == '.') return point;
    if (Tool_chrpak_ch_eqi_chrpak(c, 'E') || Tool_chrpak_ch_eqi_chrpak(c, 'D')) return exponent_letter;
    if (Tool_chrpak_ch_is_digit(c)) return digit;
    return other;
}

// 10 to an integer power by repeated squaring over the bits of its
// magnitude, in single precision; a negative power is 1 over the positive
// one. Overflow gives infinity (and so 0 for a negative power).
float power_of_ten(std::int32_t power) {
    std::uint32_t magnitude = power < 0 ? 0u - static_cast<std::uint32_t>(power) : static_cast<std::uint32_t>(power);
    float result = 1.0f;
    float square = 10.0f;
    while (magnitude != 0) {
        if ((magnitude & 1u) != 0) result *= square;
        square *= square;
        magnitude >>= 1;
    }
    return power < 0 ? 1.0f / result : result;
}

}  // namespace

void Tool_chrpak_s_to_r4(std::string_view text, float& value, std::int32_t& error_flag, std::int32_t& used_length) {
    value = 0.0f;
    error_flag = 0;
    used_length = 0;

    // Working values. The exponent's numerator and denominator are 32-bit
    // integers without overflow check; they are kept unsigned so that long
    // exponent digit strings wrap instead of being undefined.
    float mantissa_sign = 1.0f;
    float accumulator = 0.0f;
    float divisor = 1.0f;
    std::int32_t exponent_sign = 1;
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;

    const std::size_t n = fixed_text::trimmed(text).size();
    if (n == 0) {
        error_flag = 1;
        return;
    }

    int state = 1;
    bool check = true;
    used_length = static_cast<std::int32_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Character_Class kind = classify(text[i]);
        const int next = transitions[static_cast<std::size_t>(state)][kind];
        if (next == end) {
            used_length = static_cast<std::int32_t>(i);
            break;
        }
        if (next == sep) {
            used_length = static_cast<std::int32_t>(i + 1);
            check = false;
            break;
        }
        if (kind == minus) {
            if (state == 1) mantissa_sign = -1.0f;
            if (state == 6) exponent_sign = -1;
        }
        if (kind == digit) {
            const auto d = static_cast<std::uint32_t>(text[i] - '0');
            // Each product is rounded to single precision before the digit
            // is added; separate statements keep a compiler from fusing the
            // two into one multiply-add.
            switch (next) {
            case 3: {
                const float shifted = accumulator * 10.0f;
                accumulator = shifted + static_cast<float>(d);
                break;
            }
            case 5: {
                const float shifted = accumulator * 10.0f;
                accumulator = shifted + static_cast<float>(d);
                divisor *= 10.0f;
                break;
            }
            case 8: numerator = numerator * 10u + d; break;
            case 10:
                numerator = numerator * 10u + d;
                denominator *= 10u;
                break;
            default: break;
            }
        }
        state = next;
    }

    if (check && (state == 1 || state == 2 || state == 6 || state == 7)) {
        error_flag = state;
        return;
    }

    const auto signed_numerator = static_cast<std::int32_t>(numerator);
    const auto signed_denominator = static_cast<std::int32_t>(denominator);
    float scale = 1.0f;
    if (signed_numerator != 0) {
        // The sign is applied in 32-bit wrap-around arithmetic like the digits.
        const auto power = static_cast<std::int32_t>(static_cast<std::uint32_t>(exponent_sign) * numerator);
        if (signed_denominator == 1) {
            scale = power_of_ten(power);
        } else {
            // Thirty-two or more exponent decimals wrap the denominator to
            // 0; the quotient is then the infinity that IEEE division gives.
            const float exponent = signed_denominator == 0
                                       ? std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(power))
                                       : static_cast<float>(power) / static_cast<float>(signed_denominator);
            scale = std::pow(10.0f, exponent);
        }
    }
    const float signed_scale = scale * mantissa_sign;
    const float product = signed_scale * accumulator;
    value = product / divisor;
}

void Tool_chrpak_s_is_r(std::string_view text, float& value, bool& is_real) {
    std::int32_t error_flag = 0;
    std::int32_t used_length = 0;
    Tool_chrpak_s_to_r4(text, value, error_flag, used_length);
    is_real = error_flag == 0 && static_cast<std::size_t>(used_length) >= fixed_text::trimmed(text).size();
    if (!is_real) value = 0.0f;
}

bool Tool_chrpak_ch_is_digit(char ch) { return ch >= '0' && ch <= '9'; }

void Tool_chrpak_ch_to_digit_chrpak(char ch, std::int32_t& digit) {
    digit = Tool_chrpak_ch_is_digit(ch) ? ch - '0' : -1;
}

std::int32_t Tool_chrpak_s_digits_count(std::string_view text) {
    const std::size_t n = fixed_text::trimmed(text).size();
    std::int32_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (Tool_chrpak_ch_is_digit(text[i])) ++count;
    }
    return count;
}
