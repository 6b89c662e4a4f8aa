// The default mode's note on an *Element block whose type or node lines
// tell another shape than the item counts of its lines: what the block
// holds, what it is written as, and the mode that converts it.
#include "stages/Element_Shape_Note.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Child_Process.hpp"
#include "Transcript.hpp"

using namespace test_support;

namespace {

// One table row is one type name with the shape expected for it. The rows pair names that differ
// by a prefix, a trailing letter or letter case, such as C3D8R and c3d8r, and they end with names
// that must give no shape, the empty name among them.
TEST(Element_Shape_Note, ShapesOfAbaqusTypeNames) {
    const struct {
        const char* type;
        int nodes;  // 0: not known
        // Plural word as the note prints it after "4-node"; empty where no shape is expected.
        const char* elements;
    } cases[] = {
        {"C3D4", 4, "tetrahedra"},
        {"C3D10M", 10, "tetrahedra"},
        {"c3d8r", 8, "hexahedra"},
        {"C3D20RH", 20, "hexahedra"},
        {"C3D6", 6, "wedges"},
        {"C3D15", 15, "wedges"},
        {"DC3D8", 8, "hexahedra"},
        {"DCC3D8", 8, "hexahedra"},
        {"SC8R", 8, "hexahedra"},
        {"SC6R", 6, "wedges"},
        {"CPS4R", 4, "quadrilaterals"},
        {"CPEG4", 4, "quadrilaterals"},
        {"CPS8", 8, "quadrilaterals"},
        {"CAX6M", 6, "triangles"},
        {"S4R", 4, "quadrilaterals"},
        {"S4R5", 4, "quadrilaterals"},
        {"S8R5", 8, "quadrilaterals"},
        {"S3", 3, "triangles"},
        {"M3D4", 4, "quadrilaterals"},
        {"SFM3D4", 4, "quadrilaterals"},
        {"R3D4", 4, "quadrilaterals"},
        {"B31", 2, "beams"},
        {"B32", 3, "beams"},
        {"B31OS", 2, "beams"},
        {"T3D2", 2, "trusses"},
        {"C3D7", 0, ""},
        {"CPS5", 0, ""},
        {"STRI3", 0, ""},
        {"SPRINGA", 0, ""},
        {"USER4", 0, ""},
        {"S", 0, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto shape = a2m::known_element_shape(c.type);
        // A row with 0 nodes must give an empty optional, a partly filled shape is not accepted.
        // This is an ASSERT because the lines below read through the optional; a mismatch
        // therefore ends the test and the later rows are not tried.
        ASSERT_EQ(shape.has_value(), c.nodes != 0);
        if (!shape) continue;
        EXPECT_EQ(shape->nodes, c.nodes);
        EXPECT_EQ(shape->elements, c.elements);
    }
}

// The parameter name is matched in either case and with spaces round it, while the value keeps the
// case it was written in. A header without the parameter gives an empty string.
TEST(Element_Shape_Note, TypeParameterOfTheHeader) {
    EXPECT_EQ(a2m::element_type_parameter("*Element, type=C3D4"), "C3D4");
    EXPECT_EQ(a2m::element_type_parameter("*Element, elset=E,  TYPE = s4r ,x=1"), "s4r");
    // Here "type" stands as the value of another parameter, so a plain search for the word would
    // wrongly succeed.
    EXPECT_EQ(a2m::element_type_parameter("*Element, elset=type"), "");
    EXPECT_EQ(a2m::element_type_parameter("*Element"), "");
}

const std::string plane_nodes = "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n";
// Same four corners with a third coordinate: that alone makes the node file a solid one.
const std::string solid_nodes = "*Node\n1, 0., 0., 0.\n2, 1., 0., 0.\n3, 1., 1., 0.\n4, 0., 1., 0.\n";

TEST(Element_Shape_Note, OneNoteAfterTheCountLines) {
    const std::string quad_line = "1, 1, 2, 3, 4\n";
    // Nine items, a label and eight nodes, against five in the line above. The four nodes are
    // named twice because the decks define no others; only the item count matters here.
    const std::string hexa_line = "1, 1, 2, 3, 4, 1, 2, 3, 4\n";
    const struct {
        const char* name;
        std::string deck;
        std::string note;  // empty: none
        // Extra arguments, put between --batch and the file name. The default lets most rows leave
        // them out.
        std::vector<std::string> options = {};
    } cases[] = {
        {"tetrahedra read as quadrilaterals", plane_nodes + "*Element, type=C3D4\n" + quad_line,
         "the *Element block at line 6 holds C3D4 elements (4-node tetrahedra), written as 4-node quadrilaterals: "
         "run with --whole-model --split."},
        {"and beside a solid node file", solid_nodes + "** a comment\n*Element, type=C3D4\n" + quad_line,
         "the *Element block at line 7 holds C3D4 elements (4-node tetrahedra), written as 4-node quadrilaterals "
         "beside a solid node file: run with --whole-model --split."},
        {"8-node quadrilaterals read as hexahedra", plane_nodes + "*Element, type=CPS8R\n" + hexa_line,
         "the *Element block at line 6 holds CPS8R elements (8-node quadrilaterals), written as 8-node hexahedra "
         "beside a plane node file: run with --whole-model --split."},
        {"shells under solid nodes", solid_nodes + "*Element, type=S4R, elset=Shell\n" + quad_line,
         "the *Element block at line 6 holds S4R elements (4-node quadrilaterals), written as 4-node quadrilaterals "
         "beside a solid node file: run with --whole-model."},
        {"hexahedra under plane nodes", plane_nodes + "*Element, type=C3D8R\n" + hexa_line,
         "the *Element block at line 6 holds C3D8R elements (8-node hexahedra), written as 8-node hexahedra beside "
         "a plane node file: run with --whole-model."},
        {"a type this table does not know", solid_nodes + "*Element, type=U4\n" + quad_line,
         "the *Element block at line 6 holds U4 elements, written as 4-node quadrilaterals beside a solid node "
         "file: run with --whole-model."},
        {"no type", solid_nodes + "*Element\n" + quad_line,
         "the *Element block at line 6 is written as 4-node quadrilaterals beside a solid node file: run with "
         "--whole-model."},
        {"beams", plane_nodes + "*Element, type=B21\n" + quad_line,
         "the *Element block at line 6 holds B21 elements (2-node beams), written as 4-node quadrilaterals: run "
         "with --whole-model."},
        {"CR LF line ends and a header in another case",
         replaced(solid_nodes + "\n*ELEMENT, TYPE=c3d4\n" + quad_line, "\n", "\r\n"),
         "the *Element block at line 7 holds c3d4 elements (4-node tetrahedra), written as 4-node quadrilaterals "
         "beside a solid node file: run with --whole-model --split.",
         {"--ignore-case"}},
        {"quadrilaterals as they are", plane_nodes + "*Element, type=CPS4R\n" + quad_line, ""},
        {"hexahedra as they are", solid_nodes + "*Element, type=C3D8R\n" + hexa_line, ""},
        {"a known type, plane lines, plane nodes", plane_nodes + "*Element, type=M3D4\n" + quad_line, ""},
        {"no type, the shapes agree", plane_nodes + "*Element\n" + quad_line, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each row, so a model.elem left by one run cannot satisfy the check
        // of the next.
        Scratch_Directory dir;
        dir.write("model.inp", c.deck);
        std::vector<std::string> arguments{"--batch"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back("model.inp");
        const Child_Result result = run_program(arguments, "", dir.path());
        // A note raises the exit status to 3; a run without one must end with 0.
        EXPECT_EQ(result.status, c.note.empty() ? 0 : 3) << result.err;
        const std::size_t dofs = result.out.find("    Number of DOFs: ");
        ASSERT_NE(dofs, std::string::npos) << result.out;
        // Start of the line after the DOF count, where the note has to stand.
        const std::size_t after = result.out.find('\n', dofs) + 1;
        // Cuts out that one line with its line end. If no further line end exists, npos + 1 is 0
        // and the length wraps to a huge value, which substr limits to the rest of the text.
        const std::string next = result.out.substr(after, result.out.find('\n', after) + 1 - after);
        if (c.note.empty()) {
            // Two checks: no note anywhere in the output, and the saving message directly after
            // the count, so nothing else has slipped in between.
            EXPECT_EQ(result.out.find("Note ::"), std::string::npos) << result.out;
            EXPECT_EQ(next, line("    Saving elem file to *.elem...."));
        } else {
            EXPECT_EQ(next, line("    Note :: " + c.note));
        }
        // The files are written as the item counts say.
        const bool hexahedra = c.deck.find(hexa_line) != std::string::npos;
        // The expected record follows the items on the line and not the type: C3D4 with four nodes
        // is still written as a four-node record. The search for hexa_line uses a plain LF, which
        // is enough because the one deck turned into CR LF holds a quad_line.
        EXPECT_EQ(dir.read("model.elem"),
                  hexahedra ? element_record({1, 2, 3, 4, 1, 2, 3, 4}, 0) : element_record({1, 2, 3, 4}, 0));
    }
}

}  // namespace
