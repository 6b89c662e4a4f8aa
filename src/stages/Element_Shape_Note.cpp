/*
 * Compares the shape an element block is written in, 4-node quadrilaterals or 8-node hexahedra,
 * with what its header's type= value and the node dimension say, and words one note when either
 * disagrees. The type value is cut from the header as written, matched against a table of family
 * prefixes, and the number after the prefix picks a node count and an element kind. That shape is
 * compared with the written one and also decides which options the note recommends. No output file
 * is touched here.
 */
#include "stages/Element_Shape_Note.hpp"

#include "deck/Header_Case.hpp"

namespace a2m {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

enum class Family { solid, shell_solid, plane, beam, truss };

// Type names are a family's letters, the node count (for beams: the
// dimension and the interpolation order) and letters or digits of the
// formulation (C3D8R, S4R5, CPE8RH, B31OS).
struct Family_Name {
    std::string_view letters;
    Family family;
};
// One prefix may begin another, because an entry counts only when a digit follows it: CPEG4 starts
// with CPE, but the G gives no digit, so the search goes on to CPEG. S is kept apart from SFM3D
// the same way.
constexpr Family_Name families[] = {
    {"C3D", Family::solid},   {"DC3D", Family::solid},     {"DCC3D", Family::solid}, {"AC3D", Family::solid},
    {"EC3D", Family::solid},  {"SC", Family::shell_solid}, {"CPS", Family::plane},   {"CPE", Family::plane},
    {"CAX", Family::plane},   {"CPEG", Family::plane},     {"CGAX", Family::plane},  {"DC2D", Family::plane},
    {"DCAX", Family::plane},  {"DCC2D", Family::plane},    {"DCCAX", Family::plane}, {"AC2D", Family::plane},
    {"ACAX", Family::plane},  {"S", Family::plane},        {"DS", Family::plane},    {"M3D", Family::plane},
    {"SFM3D", Family::plane}, {"R3D", Family::plane},      {"B2", Family::beam},     {"B3", Family::beam},
    {"T2D", Family::truss},   {"T3D", Family::truss},
};

// The number is a node count except for beams, where it is the interpolation order and the node
// count is derived from it. A number the family does not have gives no shape.
std::optional<Named_Shape> shape_of(Family family, int number) {
    switch (family) {
    case Family::solid:
        if (number == 4 || number == 10) return Named_Shape{number, "tetrahedra"};
        if (number == 5) return Named_Shape{number, "pyramids"};
        if (number == 6 || number == 15) return Named_Shape{number, "wedges"};
        if (number == 8 || number == 20 || number == 27) return Named_Shape{number, "hexahedra"};
        return std::nullopt;
    case Family::shell_solid:
        if (number == 6) return Named_Shape{number, "wedges"};
        if (number == 8) return Named_Shape{number, "hexahedra"};
        return std::nullopt;
    case Family::plane:
        if (number == 3 || number == 6) return Named_Shape{number, "triangles"};
        if (number == 4 || number == 8 || number == 9) return Named_Shape{number, "quadrilaterals"};
        return std::nullopt;
    case Family::beam:
        // B21, B31: linear; B22, B32: quadratic; B23, B33: cubic (2 nodes).
        if (number >= 1 && number <= 3) return Named_Shape{number == 2 ? 3 : 2, "beams"};
        return std::nullopt;
    case Family::truss:
        if (number == 2 || number == 3) return Named_Shape{number, "trusses"};
        return std::nullopt;
    }
    return std::nullopt;
}

std::string with_nodes(const Named_Shape& shape) {
    return std::to_string(shape.nodes) + "-node " + std::string(shape.elements);
}

}  // namespace

std::optional<Named_Shape> known_element_shape(std::string_view type) {
    std::string name;
    for (char c : type) name += upper(c);
    for (const Family_Name& family : families) {
        const std::string_view letters = family.letters;
        // The name must be longer than the prefix, so an empty type or bare family letters give no
        // shape.
        if (name.size() <= letters.size() || name.compare(0, letters.size(), letters) != 0) continue;
        std::size_t at = letters.size();
        // The beams' first digit belongs to the family's letters (B2, B3).
        const std::size_t digits = family.family == Family::beam ? 1 : std::string::npos;
        int number = 0;
        std::size_t taken = 0;
        // C3D10M reads 10 and stops at M; S4R5 reads 4 and never reaches the 5; B31OS matches B3
        // and reads just the 1. The limit on the number ends a long run of digits before it can
        // overflow an int.
        while (at < name.size() && taken < digits && name[at] >= '0' && name[at] <= '9' && number < 1000) {
            number = number * 10 + (name[at++] - '0');
            ++taken;
        }
        if (taken == 0) continue;
        if (auto shape = shape_of(family.family, number)) return shape;
    }
    return std::nullopt;
}

std::string element_type_parameter(std::string_view header) {
    // The search starts after the first comma, so the keyword itself is not taken for a parameter.
    // The last parameter runs to the end of the line, and the missing next comma then ends the
    // loop.
    for (std::size_t comma = header.find(','); comma != std::string_view::npos;) {
        const std::size_t next = header.find(',', comma + 1);
        const std::string_view parameter =
            header.substr(comma + 1, next == std::string_view::npos ? std::string_view::npos : next - comma - 1);
        const std::size_t equals = parameter.find('=');
        if (equals != std::string_view::npos) {
            std::string key(trimmed(parameter.substr(0, equals)));
            for (char& c : key) c = upper(c);
            // Only the key is compared without regard to case; the value keeps its case for the
            // note, and the first TYPE wins.
            if (key == "TYPE") return std::string(trimmed(parameter.substr(equals + 1)));
        }
        comma = next;
    }
    return {};
}

void note_element_shape(const Run_Context& run, const Deck_Store& deck, const Deck_Block& block,
                        std::int32_t element_dim, std::int32_t node_dim) {
    if (block.header == nullptr || (element_dim != 2 && element_dim != 3)) return;
    const Named_Shape written = element_dim == 2 ? Named_Shape{4, "quadrilaterals"} : Named_Shape{8, "hexahedra"};
    const std::string type = element_type_parameter(deck.at(block.header).line());
    const std::optional<Named_Shape> named = known_element_shape(type);
    // Both parts are compared because the node count alone is ambiguous: C3D4 and S4 both have 4
    // nodes, S8 and C3D8 both have 8. An unknown type is no evidence of another shape.
    const bool other_shape = named && (named->nodes != written.nodes || named->elements != written.elements);
    // A node dimension of 0 means none was found, so it cannot contradict the elements.
    const bool other_dimension = (node_dim == 2 || node_dim == 3) && node_dim != element_dim;
    if (!other_shape && !other_dimension) return;

    std::string text = "the *Element block";
    std::string failure;
    // The line number is left out when none is found; the note is given all the same.
    if (const std::int64_t line = header_file_line(deck, "*Element", failure); line > 0)
        text += " at line " + std::to_string(line);
    // For C3D4 the text becomes "holds C3D4 elements (4-node tetrahedra), written as 4-node
    // quadrilaterals". The two branches without a known shape are reached only through a dimension
    // mismatch.
    if (named) text += " holds " + type + " elements (" + with_nodes(*named) + "),";
    else if (!type.empty()) text += " holds " + type + " elements,";
    else text += " is";
    text += " written as " + with_nodes(written);
    if (other_dimension) text += node_dim == 3 ? " beside a solid node file" : " beside a plane node file";
    // The whole model converts 4-node quadrilaterals and 8-node hexahedra as
    // they are, other shapes by splitting them into those; beams and
    // trusses by no mode, and the whole model notes them as left out.
    const bool splits = named && !(named->nodes == 4 && named->elements == "quadrilaterals") &&
                        !(named->nodes == 8 && named->elements == "hexahedra") && named->elements != "beams" &&
                        named->elements != "trusses";
    // An unknown type gets the plain advice, since nothing tells that it needs splitting.
    text += splits ? ": run with --whole-model --split." : ": run with --whole-model.";
    run.note(text);
}

}  // namespace a2m
