// Case changes and case-insensitive comparison and search. Folding covers
// the 26 basic Latin letters only; every other byte, 128 and up included, is
// its own upper and lower case, so results never depend on a locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A lower-case letter becomes upper case, in place.
void Tool_chrpak_ch_cap(char& ch);
// The same operation under its second name.
void Tool_chrpak_ch_cap_chrpak(char& ch);
// An upper-case letter becomes lower case, in place.
void Tool_chrpak_ch_low(char& ch);
// Every upper-case letter up to the trimmed length becomes lower case.
void Tool_chrpak_s_low(std::string& text);

// True when the two characters are equal after upper-casing.
bool Tool_chrpak_ch_eqi_chrpak(char ch1, char ch2);

// True when the texts are equal without regard to case over the shorter
// declared length and the longer text's extra characters are all blanks.
bool Tool_chrpak_s_eqi(std::string_view text1, std::string_view text2);

// First position at which `pattern`, taken up to its trimmed length, occurs
// in `text` within its trimmed length, without regard to case; 0 if none.
// An all-blank text or pattern counts with its declared length.
std::int32_t Tool_chrpak_s_indexi(std::string_view text, std::string_view pattern);
