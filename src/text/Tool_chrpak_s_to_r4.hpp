// Single-precision real at the front of a fixed-length text, and digit tests.
#pragma once

#include <cstdint>
#include <string_view>

// An eleven-state scan. Its state numbers reach the caller: on failure
// `error_flag` is the state in which the number broke off (1 nothing read,
// 2 a sign without digits, 6 an exponent letter without exponent digits,
// 7 an exponent sign without exponent digits) and `value` is 0; on success
// it is 0. `used_length` counts the characters from position 1 that the
// number took up; a separator (`,` or `;`) after the number belongs to it
// and ends it without the completeness check, so "-," and "1e," succeed.
// Mantissa and scale are worked in single precision, so mantissas of more
// than about seven significant digits are rounded.
void Tool_chrpak_s_to_r4(std::string_view text, float& value, std::int32_t& error_flag, std::int32_t& used_length);

// `is_real` tells whether the whole text, up to its trimmed length, is one
// real number; `value` holds it then, otherwise 0.
void Tool_chrpak_s_is_r(std::string_view text, float& value, bool& is_real);

// True for `0` to `9`.
bool Tool_chrpak_ch_is_digit(char ch);

// `digit` is 0 to 9 for `0` to `9`, -1 for every other character.
void Tool_chrpak_ch_to_digit_chrpak(char ch, std::int32_t& digit);

// Number of digits `0` to `9` up to the trimmed length.
std::int32_t Tool_chrpak_s_digits_count(std::string_view text);
