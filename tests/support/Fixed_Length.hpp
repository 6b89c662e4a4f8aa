// Fixed-length texts for the routines that take a text of a declared length.
#pragma once

#include <cstddef>
#include <string>

namespace test_support {

// `content` blank-padded (or cut) to `length` characters.
inline std::string padded(std::string content, std::size_t length) {
    content.resize(length, ' ');
    return content;
}

}  // namespace test_support
