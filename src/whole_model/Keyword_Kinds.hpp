// What the whole model does with the keywords it does not apply: those that
// would make or move nodes or elements are refused, constraints that join
// parts are counted as problems, boundary conditions and loads are counted
// as no problem. Keywords are given in upper case without blanks.
#pragma once

#include <string>
#include <string_view>

namespace a2m {

enum class Keyword_Kind { other, refused, constraint, load };

Keyword_Kind keyword_kind(std::string_view keyword);

// Why a refused keyword's block is not applied: "the nodes it would make
// are missing".
std::string_view refusal_reason(std::string_view keyword);

// The keyword as the manuals spell it: "*Contact Pair"; "*" and the
// keyword for one the table does not know.
std::string keyword_title(std::string_view keyword);

}  // namespace a2m
