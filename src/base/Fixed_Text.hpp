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
