#include "text/Tool_chrpak_s_edit.hpp"

#include <algorithm>
#include <cstring>

#include "record/Record_Units.hpp"
#include "text/Tool_chrpak_case.hpp"
#include "base/Fixed_Text.hpp"

using namespace a2m;

namespace {

// Three plain lines, exactly as shown (no list-directed leading blank).
void report_serious_error(std::string_view what) {
    record::write_record(record::unit_stdout, " ");
    record::write_record(record::unit_stdout, "S_REPLACE_I - Serious error!");
    record::write_record(record::unit_stdout, what);
}

}  // namespace

void Tool_chrpak_s_blank_delete(std::string& text) {
    const std::size_t n = fixed_text::trimmed(text).size();
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] != ' ' && text[i] != '\t') text[next++] = text[i];
    }
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(next), text.begin() + static_cast<std::ptrdiff_t>(n), ' ');
}

void Tool_chrpak_s_replace_i(std::string& text, std::string_view sub1, std::string_view sub2) {
    if (text.empty()) {
        report_serious_error("  Null string not allowed!");
        return;
    }
    if (sub1.empty()) {
        report_serious_error("  Null SUB1 not allowed!");
        return;
    }
    const std::int32_t position = Tool_chrpak_s_indexi(text, sub1);
    if (position == 0) return;

    const std::size_t length = text.size();
    const std::size_t start = static_cast<std::size_t>(position) - 1;
    // sub1's trailing blanks count in the part removed, which may therefore
    // reach past the end of the text.
    const std::size_t tail_from = std::min(length, start + sub1.size());
    const std::size_t tail_to = start + sub2.size();

    // The tail moves first: a longer replacement is written over where the
    // tail stood.
    std::size_t tail_end = tail_to;
    if (tail_to < length) {
        const std::size_t kept = std::min(length - tail_from, length - tail_to);
        std::memmove(text.data() + tail_to, text.data() + tail_from, kept);
        tail_end = tail_to + kept;
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(tail_end), text.end(), ' ');
    }
    const std::size_t written = std::min(sub2.size(), length - start);
    std::memcpy(text.data() + start, sub2.data(), written);
}
