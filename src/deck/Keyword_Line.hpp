// A keyword line of a deck ("*Element, type=C3D8R, elset=Body") taken
// apart: its keyword and its parameters, matched in any letter case with
// the blanks in keyword and parameter names ignored, as Abaqus reads them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace a2m {

struct Keyword_Parameter {
    std::string name;   // upper case, without blanks: "ELSET"
    std::string value;  // as written, trimmed and without enclosing quotes; "" when none
};

struct Keyword_Line {
    std::string keyword;  // upper case, without blanks: "SOLIDSECTION"
    std::vector<Keyword_Parameter> parameters;

    bool is(std::string_view upper_keyword) const { return keyword == upper_keyword; }
    // The value of a parameter (upper-case name); "" when absent.
    std::string_view value(std::string_view upper_name) const;
    bool has(std::string_view upper_name) const;
};

// Takes apart the text of a keyword line (its continuation lines already
// joined), from the "*" on.
Keyword_Line parse_keyword_line(std::string_view text);

// Upper case of ASCII letters: how names of parts, instances, sets,
// materials and element types are compared.
std::string upper_case(std::string_view text);

// The text without leading and trailing blanks and tabs.
std::string_view trim_blanks(std::string_view text);

}  // namespace a2m
