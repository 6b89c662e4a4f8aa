// Numbers written as left-adjusted, blank-padded texts. The text's length is
// the caller's and never changes; a number that does not fit is shown as a
// row of `*` (integers, double precision) or cut short (single precision).
#pragma once

#include <cstdint>
#include <string>

// `ch` becomes `0` to `9` for 0 to 9, and `*` for any other value.
void Tool_chrpak_digit_to_ch(std::int32_t digit, char& ch);

// The integer, left-adjusted; `*` in every position when it does not fit.
void Tool_chrpak_i4_to_s_left(std::int32_t value, std::string& text);

// The real as a whole number (`-120`), with six decimals when its magnitude
// is below 999999.5 (`3.500000`), or otherwise as `0.dddddd` with an exponent
// whose plus sign is dropped (`0.123457E07`); `NaN`, `Infinity`,
// `-Infinity`. The 14-character number text is cut to a shorter text.
void Tool_chrpak_r4_to_s_left(float value, std::string& text);

// The real in general notation with six significant digits in the first 14
// positions, then the whole text left-adjusted; positions after the 14th keep
// what the caller left there. A text shorter than 14 is filled with `*`.
void Tool_chrpak_r8_to_s_left(double value, std::string& text);
