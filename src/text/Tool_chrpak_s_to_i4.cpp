/*
 * Reads a leading decimal integer in one pass over the trimmed text, using a small state machine.
 * The whole-text test runs the same scan and then checks how far it got.
 */
#include "text/Tool_chrpak_s_to_i4.hpp"

#include "base/Fixed_Text.hpp"

using namespace a2m;

void Tool_chrpak_s_to_i4(std::string_view text, std::int32_t& value, std::int32_t& error_flag, std::int32_t& used_length) {
    value = 0;
    error_flag = 0;
    used_length = 0;

    enum class State { before, after_sign, in_digits };
    State state = State::before;
    bool negative = false;
    // Unsigned, so that the wrap-around of long digit strings is defined.
    std::uint32_t magnitude = 0;
    auto result = [&] { return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude); };

    const std::size_t n = fixed_text::trimmed(text).size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        const bool white = c == ' ' || c == '\t';
        switch (state) {
        case State::before:
            if (white) continue;
            if (c == '-' || c == '+') {
                negative = c == '-';
                state = State::after_sign;
                continue;
            }
            // Leaves only the switch, so the character reaches the first-digit check shared with
            // the after_sign state.
            break;
        case State::after_sign:
            if (white) continue;
            break;
        case State::in_digits:
            if (digit) {
                // Unsigned wrap-around makes "4294967297" come out as 1.
                magnitude = magnitude * 10u + static_cast<std::uint32_t>(c - '0');
                continue;
            }
            value = result();
            // The index of the stopping character equals the number of characters before it: "12x"
            // gives 2.
            used_length = static_cast<std::int32_t>(i);
            return;
        }
        if (!digit) {
            error_flag = 1;
            return;
        }
        magnitude = static_cast<std::uint32_t>(c - '0');
        state = State::in_digits;
    }

    // Reached with no digit seen when the text is empty or holds just a sign, such as "-".
    if (state != State::in_digits) {
        error_flag = 1;
        return;
    }
    value = result();
    used_length = static_cast<std::int32_t>(n);
}

bool Tool_chrpak_s_is_i(std::string_view text, std::int32_t& value) {
    std::int32_t error_flag = 0;
    std::int32_t used_length = 0;
    Tool_chrpak_s_to_i4(text, value, error_flag, used_length);
    // "12 x" converts without error but uses 2 of 4 characters, so it is rejected and the 12
    // already stored is cleared.
    if (error_flag == 0 && static_cast<std::size_t>(used_length) >= fixed_text::trimmed(text).size()) return true;
    value = 0;
    return false;
}
