/*
 * Finds characters in the trimmed part of a text and returns 1-based positions or -1. The two sign
 * searches share one helper, which passes over signs that belong to a number.
 */
#include "text/Tool_chrpak_ch_index.hpp"

#include <cstring>

#include "base/Fixed_Text.hpp"

using namespace a2m;

namespace {

using fixed_text::is_exponent_letter;
using fixed_text::trimmed;

std::int32_t first_separator_sign(std::string_view text, char sign) {
    const std::size_t n = trimmed(text).size();
    // Position 1 never qualifies: a sign there opens a number.
    for (std::size_t i = 1; i < n; ++i) {
        // In "1E-5-2" the minus at index 2 follows E and is skipped; the one at index 4 gives 5.
        if (text[i] == sign && !is_exponent_letter(text[i - 1])) return static_cast<std::int32_t>(i + 1);
    }
    return -1;
}

}  // namespace

std::int32_t Tool_chrpak_ch_index_first(std::string_view text, char ch) {
    const std::size_t n = trimmed(text).size();
    // An empty view may hold a null pointer, which must not reach memchr.
    if (n == 0) return -1;
    const void* found = std::memchr(text.data(), static_cast<unsigned char>(ch), n);
    if (found == nullptr) return -1;
    return static_cast<std::int32_t>(static_cast<const char*>(found) - text.data()) + 1;
}

std::int32_t Tool_chrpak_ch_index_last(std::string_view text, char ch) {
    // Counting i as a 1-based position lets the unsigned loop stop at 0 without wrapping.
    for (std::size_t i = trimmed(text).size(); i > 0; --i) {
        if (text[i - 1] == ch) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t Tool_chrpak_ch_index_first_for_minus_sign(std::string_view text) {
    return first_separator_sign(text, '-');
}

std::int32_t Tool_chrpak_ch_index_first_for_plus_sign(std::string_view text) { return first_separator_sign(text, '+'); }
