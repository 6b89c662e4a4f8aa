#include "text/Tool_chrpak_case.hpp"

#include "base/Fixed_Text.hpp"

using namespace a2m;

namespace {

using fixed_text::lower_ascii;
using fixed_text::trimmed;
using fixed_text::upper_ascii;

// Case-insensitive equality of `count` characters at `a` and `b`.
bool equal_folded(const char* a, const char* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i] && upper_ascii(a[i]) != upper_ascii(b[i])) return false;
    }
    return true;
}

bool all_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

void Tool_chrpak_ch_cap(char& ch) { ch = upper_ascii(ch); }

void Tool_chrpak_ch_cap_chrpak(char& ch) { Tool_chrpak_ch_cap(ch); }

void Tool_chrpak_ch_low(char& ch) { ch = lower_ascii(ch); }

void Tool_chrpak_s_low(std::string& text) {
    const std::size_t n = trimmed(text).size();
    for (std::size_t i = 0; i < n; ++i) Tool_chrpak_ch_low(text[i]);
}

bool Tool_chrpak_ch_eqi_chrpak(char ch1, char ch2) {
    Tool_chrpak_ch_cap_chrpak(ch1);
    Tool_chrpak_ch_cap_chrpak(ch2);
    return ch1 == ch2;
}

bool Tool_chrpak_s_eqi(std::string_view text1, std::string_view text2) {
    const std::size_t common = text1.size() < text2.size() ? text1.size() : text2.size();
    if (!equal_folded(text1.data(), text2.data(), common)) return false;
    return all_blank(text1.substr(common)) && all_blank(text2.substr(common));
}

std::int32_t Tool_chrpak_s_indexi(std::string_view text, std::string_view pattern) {
    std::size_t t = trimmed(text).size();
    if (t == 0) t = text.size();
    std::size_t p = trimmed(pattern).size();
    if (p == 0) p = pattern.size();
    if (p > t) return 0;
    // The candidate holds p characters and the pattern's rest is blank, so
    // comparing the pattern's first p characters is the whole comparison.
    // This runs on every element-set header line: no copies, and the first
    // character is checked before the rest.
    const char first = p > 0 ? upper_ascii(pattern[0]) : ' ';
    for (std::size_t i = 0; i + p <= t; ++i) {
        if (p > 0 && upper_ascii(text[i]) != first) continue;
        if (equal_folded(text.data() + i, pattern.data(), p)) return static_cast<std::int32_t>(i + 1);
    }
    return 0;
}
