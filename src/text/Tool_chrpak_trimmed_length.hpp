// The trimmed length shared by the text-utility family: the length without
// trailing blanks, where only the blank (code 32) pads; a TAB is content.
#pragma once

#include <cstddef>
#include <string_view>

namespace a2m::chrpak {

inline std::size_t trimmed_length(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return n;
}

}  // namespace a2m::chrpak
