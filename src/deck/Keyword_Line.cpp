/*
 * Parsing trims the text, splits it at commas outside double quotes and normalises each piece:
 * names become upper case without blanks, values lose outer blanks and quotes but keep their
 * letter case. Lookups then compare exactly with the stored names, so callers pass names already
 * in that form. Blanks are spaces and TABs, as free_lines has them.
 */
#include "deck/Keyword_Line.hpp"

#include "deck/Line_Policy.hpp"

namespace a2m {

namespace {

std::string upper_without_blanks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (!is_blank<free_lines>(c)) result += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return result;
}

// Removes one matching pair of quotes and trims again inside it, so `" Body "` gives `Body`; a
// lone quote character stays.
std::string_view unquoted(std::string_view text) {
    text = trim_blanks(text);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return trim_blanks(text.substr(1, text.size() - 2));
    return text;
}

// The comma-separated pieces of the text; commas inside double quotes do not
// separate.
std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        else if (text[i] == ',' && !quoted) {
            result.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // Pushed even when empty, so the result has at least one piece and parse_keyword_line can take
    // front() of an empty text.
    result.push_back(text.substr(start));
    return result;
}

}  // namespace

std::string_view trim_blanks(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && is_blank<free_lines>(text[first])) ++first;
    while (last > first && is_blank<free_lines>(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::string upper_case(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

// The first of repeated parameters wins. The view points into this object's string; has() tells an
// absent parameter from an empty value.
std::string_view Keyword_Line::value(std::string_view upper_name) const {
    for (const auto& parameter : parameters)
        if (parameter.name == upper_name) return parameter.value;
    return {};
}

bool Keyword_Line::has(std::string_view upper_name) const {
    for (const auto& parameter : parameters)
        if (parameter.name == upper_name) return true;
    return false;
}

Keyword_Line parse_keyword_line(std::string_view text) {
    text = trim_blanks(text);
    if (!text.empty() && text.front() == '*') text.remove_prefix(1);
    Keyword_Line line;
    auto items = pieces(text);
    line.keyword = upper_without_blanks(items.front());
    for (std::size_t k = 1; k < items.size(); ++k) {
        std::string_view item = trim_blanks(items[k]);
        // A trailing or doubled comma adds no parameter.
        if (item.empty()) continue;
        Keyword_Parameter parameter;
        // Only the first '=' separates: `file=a=b` gives FILE with the value `a=b`.
        std::size_t equals = item.find('=');
        if (equals == std::string_view::npos) {
            parameter.name = upper_without_blanks(item);
        } else {
            parameter.name = upper_without_blanks(item.substr(0, equals));
            parameter.value = std::string(unquoted(item.substr(equals + 1)));
        }
        line.parameters.push_back(std::move(parameter));
    }
    return line;
}

}  // namespace a2m
