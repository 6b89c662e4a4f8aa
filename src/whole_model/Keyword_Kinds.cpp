/*
 * Answers three questions about a keyword from one constant table: how it is treated, why its
 * block is not applied, and how its name is written in messages. Each public function looks the
 * keyword up through the same search and has its own fallback when nothing is found, so a keyword
 * the table lacks is no error. Nothing here changes after compilation, so calls may come in any
 * order and from several threads.
 */
#include "whole_model/Keyword_Kinds.hpp"

#include <array>

namespace a2m {

namespace {

// The texts are views of string literals, so copies of them stay valid for the whole run.
struct Known_Keyword {
    std::string_view keyword;
    std::string_view title;
    Keyword_Kind kind;
    std::string_view reason;  // of a refused one
};

constexpr std::string_view made_nodes = "the nodes it would make are missing";
constexpr std::string_view made_elements = "the elements it would make are missing";

// Kind `other` is also what an unlisted keyword gets; the rows that carry it are here for their
// title and reason. std::array deduces its element type and size from the rows, so each one has to
// name Known_Keyword.
constexpr std::array known{
    Known_Keyword{"NODE", "*Node", Keyword_Kind::other, made_nodes},
    Known_Keyword{"NGEN", "*NGEN", Keyword_Kind::other, made_nodes},
    Known_Keyword{"NCOPY", "*NCOPY", Keyword_Kind::other, made_nodes},
    Known_Keyword{"ELGEN", "*ELGEN", Keyword_Kind::other, made_elements},
    Known_Keyword{"ELCOPY", "*ELCOPY", Keyword_Kind::other, made_elements},
    Known_Keyword{"SYSTEM", "*System", Keyword_Kind::other, "the nodes that follow stand as their lines give them"},
    Known_Keyword{"NFILL", "*NFILL", Keyword_Kind::refused, made_nodes},
    Known_Keyword{"NMAP", "*NMAP", Keyword_Kind::refused, "the nodes it would move stand as their lines give them"},
    Known_Keyword{"PARAMETER", "*Parameter", Keyword_Kind::refused,
                  "the values it names are not put into the lines that use them"},
    Known_Keyword{"IMPORT", "*Import", Keyword_Kind::refused, "the nodes and elements it would bring are missing"},
    Known_Keyword{"SYMMETRICMODELGENERATION", "*Symmetric Model Generation", Keyword_Kind::refused,
                  "the model it would make is missing"},
    Known_Keyword{"SUBSTRUCTUREPROPERTY", "*Substructure Property", Keyword_Kind::refused,
                  "the substructures it would place are missing"},
    Known_Keyword{"TIE", "*Tie", Keyword_Kind::constraint, {}},
    Known_Keyword{"EQUATION", "*Equation", Keyword_Kind::constraint, {}},
    Known_Keyword{"MPC", "*MPC", Keyword_Kind::constraint, {}},
    Known_Keyword{"COUPLING", "*Coupling", Keyword_Kind::constraint, {}},
    Known_Keyword{"KINEMATICCOUPLING", "*Kinematic Coupling", Keyword_Kind::constraint, {}},
    Known_Keyword{"DISTRIBUTINGCOUPLING", "*Distributing Coupling", Keyword_Kind::constraint, {}},
    Known_Keyword{"RIGIDBODY", "*Rigid Body", Keyword_Kind::constraint, {}},
    Known_Keyword{"CONTACTPAIR", "*Contact Pair", Keyword_Kind::constraint, {}},
    Known_Keyword{"CONTACT", "*Contact", Keyword_Kind::constraint, {}},
    Known_Keyword{"BOUNDARY", "*Boundary", Keyword_Kind::load, {}},
    Known_Keyword{"CLOAD", "*Cload", Keyword_Kind::load, {}},
    Known_Keyword{"DLOAD", "*Dload", Keyword_Kind::load, {}},
    Known_Keyword{"DSLOAD", "*Dsload", Keyword_Kind::load, {}},
    Known_Keyword{"TEMPERATURE", "*Temperature", Keyword_Kind::load, {}},
    Known_Keyword{"CFLUX", "*Cflux", Keyword_Kind::load, {}},
    Known_Keyword{"DFLUX", "*Dflux", Keyword_Kind::load, {}},
    Known_Keyword{"DSFLUX", "*Dsflux", Keyword_Kind::load, {}},
    Known_Keyword{"FILM", "*Film", Keyword_Kind::load, {}},
    Known_Keyword{"SFILM", "*Sfilm", Keyword_Kind::load, {}},
    Known_Keyword{"RADIATE", "*Radiate", Keyword_Kind::load, {}},
    Known_Keyword{"SRADIATE", "*Sradiate", Keyword_Kind::load, {}},
};

// Compares whole names, so CONTACTPAIR does not match the CONTACT row, and lower case finds
// nothing. Were a keyword listed twice, the first row would win.
const Known_Keyword* find(std::string_view keyword) {
    for (const auto& k : known)
        if (k.keyword == keyword) return &k;
    return nullptr;
}

}  // namespace

Keyword_Kind keyword_kind(std::string_view keyword) {
    const Known_Keyword* k = find(keyword);
    return k ? k->kind : Keyword_Kind::other;
}

// The view returned never points into `keyword`, so it may outlive the argument.
std::string_view refusal_reason(std::string_view keyword) {
    const Known_Keyword* k = find(keyword);
    // An empty reason counts as none: TIE, like an unlisted keyword, gives the text of made_nodes.
    return k && !k->reason.empty() ? k->reason : made_nodes;
}

// Returns a string of its own because the fallback is put together here: an unlisted "FOO" becomes
// "*FOO", while "CONTACTPAIR" gives "*Contact Pair".
std::string keyword_title(std::string_view keyword) {
    const Known_Keyword* k = find(keyword);
    if (k) return std::string(k->title);
    std::string title(1, '*');
    title.append(keyword);
    return title;
}

}  // namespace a2m
