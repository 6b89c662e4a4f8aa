// Character searches on fixed-length, blank-padded texts. Positions are
// 1-based; an absent character is reported as -1. The searches stop at the
// trimmed length, so a blank between words can be found but a trailing pad
// blank cannot.
#pragma once

#include <cstdint>
#include <string_view>

// First position of `ch` within positions 1 to the trimmed length; -1 if none.
std::int32_t Tool_chrpak_ch_index_first(std::string_view text, char ch);

// Last position of `ch` within positions 1 to the trimmed length; -1 if none.
std::int32_t Tool_chrpak_ch_index_last(std::string_view text, char ch);

// First minus sign that can only separate two numbers: not at position 1 and
// not directly behind an exponent letter (D, E, d, e); -1 if none.
std::int32_t Tool_chrpak_ch_index_first_for_minus_sign(std::string_view text);

// The same for the plus sign.
std::int32_t Tool_chrpak_ch_index_first_for_plus_sign(std::string_view text);
