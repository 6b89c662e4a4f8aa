// Signed decimal integer at the front of a fixed-length text.
#pragma once

#include <cstdint>
#include <string_view>

// A three-state scan: blanks and TABs may stand before the number and between
// its sign and its digits; the number ends at the first character after the
// digits that is not a digit, and what follows is not looked at.
// `used_length` counts the characters from position 1 that belong to the
// number, leading white space and sign included. On failure `error_flag` is
// 1 and `value` and `used_length` are 0. There is no overflow check: the
// digits accumulate modulo 2^32 and the sign is applied at the end, so
// -2147483648 converts exactly and larger magnitudes wrap.
void Tool_chrpak_s_to_i4(std::string_view text, std::int32_t& value, std::int32_t& error_flag, std::int32_t& used_length);

// True when the whole text, up to its trimmed length, is one integer; `value`
// then holds it, otherwise 0.
bool Tool_chrpak_s_is_i(std::string_view text, std::int32_t& value);
