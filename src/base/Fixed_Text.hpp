// Helpers for the program's fixed-length, blank-padded texts. Only the blank
// (code 32) is padding; a TAB is content.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace a2m::fixed_text {

// The text without its trailing blanks.
inline std::string_view trimmed(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    return text.substr(0, end);
}

// ASCII letters in upper or lower case; every other byte stays as it is.
constexpr char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }
constexpr char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// The letters that open the exponent of a real number: E and D, in either
// case.
constexpr bool is_exponent_letter(char c) {
    c = upper_ascii(c);
    return c == 'E' || c == 'D';
}

// The text cut or blank-padded to `length` characters.
inline std::string sized(std::string_view text, std::size_t length) {
    std::string result(text.substr(0, text.size() < length ? text.size() : length));
    result.resize(length, ' ');
    return result;
}

// Leading blanks moved to the end; the length stays.
inline void left_adjust(std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos || first == 0) return;
    text.erase(0, first);
    text.append(first, ' ');
}

}  // namespace a2m::fixed_text
