// Whole-model conversion runs of the built program on small hand-written
// decks: placed instances, include files, keyword and data continuation,
// sets and both material modes, blocks left out. Expected records are
// written out field by field.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Child_Process.hpp"
#include "Transcript.hpp"

using namespace test_support;

namespace {

// A record of the given fields, as written out in the test.
std::string record(std::initializer_list<const char*> fields) {
    // The fields are joined with nothing between them, so each one must bring its own leading
    // blanks. A coordinate such as "  0.100000000000E+02" is 20 characters wide; a plane record is
    // thus 2 * 20 + 2 = 42 bytes with its CR LF and a solid one 3 * 20 + 2 = 62. Tests below that
    // check only a file's size count on these lengths.
    std::string out;
    for (const char* field : fields) out += field;
    return out + "\r\n";
}

// An element record: node numbers and material, each in 10 characters.
std::string elements(std::initializer_list<int> numbers) {
    // The callers pass the node numbers first and the material last: five numbers for a
    // quadrilateral, nine for a hexahedron. The numbers count the nodes in the order of the node
    // file, from 1 through all instances, and are not the deck's labels; 0 stands for a node or
    // material that was not found.
    std::string out;
    char field[32];
    for (int n : numbers) {
        // The width is a minimum, so a number of more than 10 characters would widen its field and
        // not be cut. The longest int, with its sign, has 11 characters and fits the buffer.
        std::snprintf(field, sizeof field, "%10d", n);
        out += field;
    }
    return out + "\r\n";
}

// Texts are given here with four blanks in front, while the raw output, as searched in stages(),
// has five and ends each line in CR LF. The helpers supply the difference, so a text copied from
// real output must lose one blank before it is passed on.
std::string console(std::string_view text) { return line(text); }
std::string console(std::string_view text, int value) { return count_line(text, value); }

// The console from the node stage to the material table's end.
std::string stages(const std::string& out) {
    // The piece starts at the blank line before the node stage, which is why the expected text
    // begins with console("    "), and stops just before the closing message. What the program
    // prints before and after these marks can change without touching the tests that compare the
    // stages.
    auto from = out.find("     \r\n     Extracting node coordinates....");
    auto to = out.find("  \r\n     Congratulations");
    // The returned text can't equal an expected console, so the comparison fails and prints the
    // whole output, which shows how far the run came.
    if (from == std::string::npos || to == std::string::npos) return "(stages not found) " + out;
    return out.substr(from, to - from);
}

// What one run leaves behind: its exit status and console texts in `result`, and the full text of
// the two files it writes. A file that does not exist is held as "(missing)", which keeps it apart
// from an empty one.
struct Conversion {
    Child_Result result;
    std::string node, elem;
};

// Runs the program in batch mode on a deck in `dir` and gathers its results. The deck is named
// relative to that directory, which is also the working directory of the run, and `extra` holds
// options such as the material mode. Nothing is checked here; each test judges the status and
// texts itself.
Conversion convert(const Scratch_Directory& dir, const std::string& deck, std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments{"--batch", "--whole-model"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    // The deck goes last, after all options.
    arguments.push_back(deck);
    Conversion run;
    run.result = run_program(arguments, "", dir.path());
    // The output files are looked for in the working directory under the deck's bare name. With no
    // slash in the name, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept: "model.inp" stays as it is and then becomes "model".
    std::string base = deck.substr(deck.find_last_of('/') + 1);
    base = base.substr(0, base.rfind('.'));
    // Reading only after the check lets a run that wrote nothing fail in the test's own
    // comparison, with "(missing)" shown as the actual text.
    run.node = dir.exists(base + ".node") ? dir.read(base + ".node") : "(missing)";
    run.elem = dir.exists(base + ".elem") ? dir.read(base + ".elem") : "(missing)";
    return run;
}

// Two parts, three instances: one translated, one translated and turned by
// 90 degrees about an axis through (1, 1) parallel to z, one where it stands
// (the first part placed twice).
const char* const assembly_deck =
    "*Heading\n"
    "** two parts, three instances\n"
    "*Part, name=Square\n"
    "*Node\n"
    "1, 0., 0.\n"
    "2, 1., 0.\n"
    "3, 1., 1.\n"
    "4, 0., 1.\n"
    "*Element, type=CPS4R, elset=Sq\n"
    "1, 1, 2, 3, 4\n"
    "*Solid Section, elset=Sq, material=Steel\n"
    "1.,\n"
    "*End Part\n"
    "*Part, name=Strip\n"
    "*Node\n"
    " 10, 0., 0.\n"
    " 11, 1., 0.\n"
    " 12, 2., 0.\n"
    " 13, 0., 1.\n"
    " 14, 1., 1.\n"
    " 15, 2., 1.\n"
    "*Element, type=CPE4\n"
    " 7, 10, 11, 14, 13\n"
    " 8, 11, 12, 15, 14\n"
    "*Elset, elset=All, generate\n"
    " 7, 8, 1\n"
    "*Solid Section, elset=ALL, material=alu\n"
    "*End Part\n"
    "*Assembly, name=A\n"
    "*Instance, name=Moved, part=Square\n"
    " 10., 0., 0.\n"
    "*End Instance\n"
    "*Instance, name=Turned, part=Strip\n"
    " 1., 0., 0.\n"
    " 1., 1., 0., 1., 1., 1., 90.\n"
    "*End Instance\n"
    "*Instance, name=Again, part=square\n"
    "*End Instance\n"
    "*Elset, elset=Outer, instance=Moved\n"
    " 1\n"
    "*End Assembly\n"
    "*Material, name=Alu\n"
    "*Material, name=Steel\n";

// The 14 nodes follow the order of the *Instance blocks and, inside each, the order of the part's
// *Node lines: 4 for Moved, 6 for Turned, 4 for Again. As a worked point, node 10 of Strip at (0,
// 0) is first shifted to (1, 0) and then turned about (1, 1) to (2, 1). Turning before shifting
// would give other numbers.
const std::string assembly_nodes =
    // Moved: the square shifted by 10 in x.
    record({"  0.100000000000E+02", "  0.000000000000E+00"}) + record({"  0.110000000000E+02", "  0.000000000000E+00"}) +
    record({"  0.110000000000E+02", "  0.100000000000E+01"}) + record({"  0.100000000000E+02", "  0.100000000000E+01"}) +
    // Turned: (x + 1, y) turned about (1, 1): (1 - y + 1, 1 + x + 1 - 1).
    record({"  0.200000000000E+01", "  0.100000000000E+01"}) + record({"  0.200000000000E+01", "  0.200000000000E+01"}) +
    record({"  0.200000000000E+01", "  0.300000000000E+01"}) + record({"  0.100000000000E+01", "  0.100000000000E+01"}) +
    record({"  0.100000000000E+01", "  0.200000000000E+01"}) + record({"  0.100000000000E+01", "  0.300000000000E+01"}) +
    // Again: the square where it stands.
    record({"  0.000000000000E+00", "  0.000000000000E+00"}) + record({"  0.100000000000E+01", "  0.000000000000E+00"}) +
    record({"  0.100000000000E+01", "  0.100000000000E+01"}) + record({"  0.000000000000E+00", "  0.100000000000E+01"});

// Covers the default mode, where materials come from the sections. The deck spells names in
// different cases on purpose ("Square" and "square", "All" and "ALL", "Alu" and "alu"), so the
// status 0 below also shows that parts, sets and materials are matched without regard to case.
TEST(Whole_Model, InstancesPlaceTheirPartsInTheirOrderWithSectionMaterials) {
    Scratch_Directory dir;
    dir.write("model.inp", assembly_deck);
    Conversion run = convert(dir, "model.inp");
    EXPECT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    EXPECT_EQ(run.node, assembly_nodes);
    // Moved holds nodes 1 to 4, Turned 5 to 10 and Again 11 to 14, so element 7 of Strip on labels
    // 10, 11, 14, 13 becomes 5, 6, 9, 8. The material number is the place of the *Material line in
    // the deck: Alu is 1 and Steel 2, although the part using Steel comes first.
    EXPECT_EQ(run.elem, elements({1, 2, 3, 4, 2}) + elements({5, 6, 9, 8, 1}) + elements({6, 7, 10, 9, 1}) +
                            elements({11, 12, 13, 14, 2}));
    // The whole stretch is compared, so an added note or a changed order of lines fails here. The
    // 28 degrees of freedom are 14 nodes times 2 dimensions, and the table spells the names as the
    // *Material lines do, not as the sections do.
    EXPECT_EQ(stages(run.result.out),
              console("    ") + console("    Extracting node coordinates....") + console("    Dimension: ", 2) +
                  console("    Number of nodes: ", 14) + console("    Saving node file to *.node....") +
                  console("    Extracting element nodes....") + console("    Number of elements: ", 4) +
                  console("    Number of DOFs: ", 28) + console("    Saving elem file to *.elem....") +
                  console("    Materials (from sections):") +
                  console("    Material          1  elements:          2  Alu") +
                  console("    Material          2  elements:          2  Steel"));
}

// The same deck in the other mode, where each *Elset block takes the next material number and
// sections play no part.
TEST(Whole_Model, ElementSetBlocksNumberMaterialsAndUncoveredElementsAreNoted) {
    Scratch_Directory dir;
    dir.write("model.inp", assembly_deck);
    Conversion run = convert(dir, "model.inp", {"--materials=elsets"});
    // "Outer" names an instance and numbers nothing; "*Element, elset=Sq"
    // is no element-set block.
    EXPECT_EQ(run.result.status, 3);
    // Only the set All in Strip counts, so its two elements get 1. Element 1 of Square has no
    // number, and since Square is placed twice, it gives two records with 0.
    EXPECT_EQ(run.elem, elements({1, 2, 3, 4, 0}) + elements({5, 6, 9, 8, 1}) + elements({6, 7, 10, 9, 1}) +
                            elements({11, 12, 13, 14, 0}));
    // The note counts written records, hence 2, but names the element by its label and part, not
    // by instance. Joining the lines before the search also checks that the note stands directly
    // before the saving message and that the table has its own heading in this mode.
    EXPECT_NE(run.result.out.find(console("    Note :: 2 elements have no material (no element set names it; written "
                                          "as 0; the first: element 1 of part Square)") +
                                  console("    Saving elem file to *.elem....") +
                                  console("    Materials (from element sets):") +
                                  console("    Material          1  elements:          2  All")),
              std::string::npos)
        << run.result.out;
}

// A model turned in space: a hexahedron placed by an instance turned by 120
// degrees about the diagonal through (0, 0, 0) and (1, 1, 1), which takes
// (x, y, z) to (z, x, y).
TEST(Whole_Model, SolidInstanceTurnedAboutATiltedAxis) {
    // The turn line gives two points of the axis and the angle. Node 1 at (1, 2, 3) must land at
    // (3, 1, 2), so all three coordinates change place, and a wrong sense of rotation would give
    // (2, 3, 1) instead.
    Scratch_Directory dir;
    dir.write("cube.inp",
              "*Part, name=Brick\n*Node\n"
              "1, 1., 2., 3.\n2, 2., 2., 3.\n3, 2., 3., 3.\n4, 1., 3., 3.\n"
              "5, 1., 2., 4.\n6, 2., 2., 4.\n7, 2., 3., 4.\n8, 1., 3., 4.\n"
              "*Element, type=C3D8R\n1, 1, 2, 3, 4, 5, 6, 7, 8\n*End Part\n"
              "*Assembly, name=A\n*Instance, name=B-1, part=Brick\n"
              "0., 0., 0.\n0., 0., 0., 1., 1., 1., 120.\n*End Instance\n*End Assembly\n");
    Conversion run = convert(dir, "cube.inp");
    EXPECT_EQ(run.result.status, 3);  // no section: material 0, noted
    EXPECT_EQ(run.node, record({"  0.300000000000E+01", "  0.100000000000E+01", "  0.200000000000E+01"}) +
                            record({"  0.300000000000E+01", "  0.200000000000E+01", "  0.200000000000E+01"}) +
                            record({"  0.300000000000E+01", "  0.200000000000E+01", "  0.300000000000E+01"}) +
                            record({"  0.300000000000E+01", "  0.100000000000E+01", "  0.300000000000E+01"}) +
                            record({"  0.400000000000E+01", "  0.100000000000E+01", "  0.200000000000E+01"}) +
                            record({"  0.400000000000E+01", "  0.200000000000E+01", "  0.200000000000E+01"}) +
                            record({"  0.400000000000E+01", "  0.200000000000E+01", "  0.300000000000E+01"}) +
                            record({"  0.400000000000E+01", "  0.100000000000E+01", "  0.300000000000E+01"}));
    // Eight nodes and the material make nine fields. Turning the instance moves the nodes but
    // leaves their order in the element as it was.
    EXPECT_EQ(run.elem, elements({1, 2, 3, 4, 5, 6, 7, 8, 0}));
}

}  // namespace

namespace {

// One numbering without parts: two node blocks, element blocks in upper and
// lower case with a keyword line and a data line continued, a list set on a
// line of more than 256 characters, a set made of other sets, and a set
// generated with a step.
std::string flat_deck(const std::string& line_end) {
    // The expected values rest on these sets: LOWER holds elements 1 and 2, UPPER 3 and 4, LIST 1
    // and 4, BOTH 1, 4 and 3, STEPPED 1 and 3. Element 5 is a triangle and is left out of the
    // conversion. Changing a line here means working out the materials in the test's cases again.
    std::string deck =
        "*HEADING\n"
        "FLAT\n"
        "*NODE\n"
        "1, 0., 0.\n"
        "2, 1., 0.\n"
        "3, 2., 0.\n"
        "*NODE, NSET=TOP\n"
        "4, 0., 1.\n"
        "5, 1., 1.\n"
        "6, 2., 1.\n"
        "  ** a comment among data lines\n"
        "7, 0., 2.\n"
        "8, 1., 2.\n"
        "9, 2., 2.\n"
        "*ELEMENT, TYPE=CPS4,\n"
        " ELSET=LOWER\n"
        "1, 1, 2,\n"
        " 5, 4\n"
        "2, 2, 3, 6, 5\n"
        "*element, type = cpe4r , elset = upper\n"
        "3, 4, 5, 8, 7\n"
        "4, 5, 6, 9, 8\n"
        "*ELEMENT, TYPE=CPS3\n"
        "5, 1, 2, 5\n"
        "*ELSET, ELSET=LIST\n"
        " 1," +
        std::string(300, ' ') +
        "4\n"
        "*ELSET, ELSET=BOTH\n"
        " LIST, upper\n"
        "*ELSET, ELSET=STEPPED, GENERATE\n"
        " 1, 4, 2\n"
        "*MATERIAL, NAME=SOFT\n"
        "*MATERIAL, NAME=HARD\n"
        "*SOLID SECTION, ELSET=lower, MATERIAL=soft\n"
        "*SOLID SECTION, ELSET=BOTH, MATERIAL=HARD\n";
    std::string out;
    // Each newline is exchanged only after the deck is complete, so the same text serves all three
    // line ends, including those inside continued lines.
    for (char c : deck) out += c == '\n' ? line_end : std::string(1, c);
    return out;
}

// Nine nodes from two *NODE blocks, written as one list. The comment line amid the second block
// neither ends it nor counts as a node.
const std::string flat_nodes =
    record({"  0.000000000000E+00", "  0.000000000000E+00"}) +
    record({"  0.100000000000E+01", "  0.000000000000E+00"}) + record({"  0.200000000000E+01", "  0.000000000000E+00"}) +
    record({"  0.000000000000E+00", "  0.100000000000E+01"}) + record({"  0.100000000000E+01", "  0.100000000000E+01"}) +
    record({"  0.200000000000E+01", "  0.100000000000E+01"}) + record({"  0.000000000000E+00", "  0.200000000000E+01"}) +
    record({"  0.100000000000E+01", "  0.200000000000E+01"}) + record({"  0.200000000000E+01", "  0.200000000000E+01"});

const std::string triangle_note =
    "    Note :: 1 element of type CPS3 left out: Morvex holds 4-node quadrilaterals and 8-node hexahedra only";

// Runs the one deck with each kind of line end and in both material modes. Nodes and connections
// must be the same every time; only the materials and their table depend on the mode.
TEST(Whole_Model, FlatDeckWithAnyLineEndsCaseAndContinuations) {
    struct Case {
        const char* line_end;
        std::vector<std::string> options;
        // Expected material numbers of the four quadrilaterals, in element order.
        std::vector<int> materials;
        // Material table to look for after the saving message; left empty in the cases that do not
        // check it.
        std::string table;
    };
    // A later block overrides an earlier one. By sections, element 1 is in lower and in BOTH, so
    // it ends as 2, while element 2 is in lower alone and stays 1. By element sets, element 1 is
    // in LIST, BOTH and STEPPED and ends as 3, element 4 ends as 2 and element 2 is in none. The
    // table counts final materials, so LIST is left with 0 elements.
    const Case cases[] = {
        // lower: SOFT; BOTH (1, 4 and upper's 3, 4) then HARD.
        {"\n",
         {},
         {2, 1, 2, 2},
         console("    Materials (from sections):") + console("    Material          1  elements:          1  SOFT") +
             console("    Material          2  elements:          3  HARD")},
        {"\r\n", {"--materials=sections"}, {2, 1, 2, 2}, ""},
        {"\r", {}, {2, 1, 2, 2}, ""},
        // LIST gives 1 and 4, BOTH 1, 4 and 3, STEPPED 1 and 3 (not 2).
        {"\n",
         {"--materials=elsets"},
         {3, 0, 3, 2},
         console("    Materials (from element sets):") + console("    Material          1  elements:          0  LIST") +
             console("    Material          2  elements:          1  BOTH") +
             console("    Material          3  elements:          2  STEPPED")},
    };
    for (const auto& c : cases) {
        // The second character tells CR LF from CR: for "\r" it is the terminating zero.
        SCOPED_TRACE(testing::Message() << "line end "
                                        << (c.line_end[0] == '\r' ? (c.line_end[1] ? "CR LF" : "CR") : "LF") << ", "
                                        << (c.options.empty() ? "" : c.options[0]));
        Scratch_Directory dir;
        dir.write("flat.inp", flat_deck(c.line_end));
        Conversion run = convert(dir, "flat.inp", c.options);
        // Every case ends with 3, even where all four quadrilaterals have a material, because the
        // triangle left out is itself noted.
        EXPECT_EQ(run.result.status, 3);
        EXPECT_EQ(run.node, flat_nodes);
        EXPECT_EQ(run.elem, elements({1, 2, 5, 4, c.materials[0]}) + elements({2, 3, 6, 5, c.materials[1]}) +
                                elements({4, 5, 8, 7, c.materials[2]}) + elements({5, 6, 9, 8, c.materials[3]}));
        // The triangle's note comes before the counts, and the counts leave it out: 4 elements of
        // the 5, and 9 nodes times 2 for the degrees of freedom.
        std::string expected_elements = console("    Extracting element nodes....") + console(triangle_note) +
                                        console("    Number of elements: ", 4) + console("    Number of DOFs: ", 18);
        EXPECT_NE(run.result.out.find(expected_elements), std::string::npos) << run.result.out;
        if (!c.table.empty()) {
            EXPECT_NE(run.result.out.find(console("    Saving elem file to *.elem....") + c.table), std::string::npos)
                << run.result.out;
        }
    }
}

TEST(Whole_Model, IncludeFilesStandInPlaceOfTheirLines) {
    Scratch_Directory dir;
    // The *Node block is opened here while its data lines are all in the included files. The
    // *Element line after the include then ends the block as if everything stood in one file.
    dir.write("main.inp",
              "*Part, name=P\n*Node\n*Include, input=sub/nodes.inp\n*Element, type=CPS4R\n1, 1, 2, 3, 4\n"
              "*End Part\n*Assembly, name=A\n*Instance, name=I, part=P\n*End Instance\n*End Assembly\n");
    // The directory must exist before the two files below can be written into it.
    std::filesystem::create_directory(dir.file("sub"));
    // Data lines of the including block, then a nested include beside this
    // file, named in quotes.
    dir.write("sub/nodes.inp", "1, 0., 0.\n2, 1., 0.\n*INCLUDE, INPUT=\"more.inp\"\n");
    // The including file names this one just "more.inp", so the name is looked up from the
    // directory of sub/nodes.inp and not from that of the deck.
    dir.write("sub/more.inp", "** the last two nodes\n3, 1., 1.\n4, 0., 1.\n");
    Conversion run = convert(dir, "main.inp");
    EXPECT_EQ(run.result.status, 3);  // no material
    // Nodes 1 and 2 come from the first included file and 3 and 4 from the nested one. Their order
    // shows that each file is read at the place of its include line.
    EXPECT_EQ(run.node, record({"  0.000000000000E+00", "  0.000000000000E+00"}) +
                            record({"  0.100000000000E+01", "  0.000000000000E+00"}) +
                            record({"  0.100000000000E+01", "  0.100000000000E+01"}) +
                            record({"  0.000000000000E+00", "  0.100000000000E+01"}));
    EXPECT_EQ(run.elem, elements({1, 2, 3, 4, 0}));
}

TEST(Whole_Model, IncludeFilesThatCannotBeReadEndTheRunNamingThem) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string message;
    };
    // The last case runs in a circle through two files. The name in its message is the directory
    // of sub/b.inp joined with the name written there, so it reads 'sub/../main.inp'; the file
    // must still be known as main.inp, which is already being read.
    const Case cases[] = {
        {"missing", {{"main.inp", "*Node\n1, 0., 0.\n*Include, input=none.inp\n"}}, "Cannot open file 'none.inp'"},
        {"itself", {{"main.inp", "*Node\n*include, input=main.inp\n"}}, "The include file 'main.inp' includes itself"},
        {"no name", {{"main.inp", "*Node\n*Include, input=\n"}}, "An *Include line names no file"},
        {"loop",
         {{"main.inp", "*Node\n*Include, input=sub/b.inp\n"}, {"sub/b.inp", "*Include, input=../main.inp\n"}},
         "The include file 'sub/../main.inp' includes itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch_Directory dir;
        // Only the last case puts a file there, but making the directory each time keeps the loop
        // the same for all cases.
        std::filesystem::create_directory(dir.file("sub"));
        for (const auto& [name, text] : c.files) dir.write(name, text);
        Conversion run = convert(dir, "main.inp");
        // An include that cannot be followed ends the run with status 2, unlike the status 3 of a
        // run that converts with notes.
        EXPECT_EQ(run.result.status, 2);
        EXPECT_NE(run.result.err.find(c.message), std::string::npos) << run.result.err;
        EXPECT_NE(run.result.err.find("Error termination."), std::string::npos) << run.result.err;
    }
}

// Two decks share the directory under different names, so the files of one run do not disturb the
// other. The first gathers many kinds of problems in a solid model, the second shows the one about
// z in a plane model.
TEST(Whole_Model, WhatIsLeftOutOrWrongIsNotedOncePerKind) {
    Scratch_Directory dir;
    // Node 3 and element 1 are each defined twice, element 2 names a node 99 that does not exist,
    // a shell stands among hexahedra and one of the two C3D10 elements is continued on a second
    // line. The continuation must not be counted as a further element.
    dir.write("mixed.inp",
              "*Node\n1, 0., 0., 0.\n2, 1., 0., 0.\n3, 1., 1., 0.\n4, 0., 1., 0.\n"
              "5, 0., 0., 1.\n6, 1., 0., 1.\n7, 1., 1., 1.\n8, 0., 1., 1.\n3, 9., 9., 9.\n"
              "*Element, type=C3D8\n1, 1, 2, 3, 4, 5, 6, 7, 8\n2, 1, 2, 3, 4, 5, 6, 7, 99\n1, 8, 7, 6, 5, 4, 3, 2, 1\n"
              "*Element, type=S4R\n10, 1, 2, 3, 4\n"
              "*Element, type=C3D10\n20, 1, 2, 3, 4, 5, 6, 7, 8,\n 9, 10\n21, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\n");
    Conversion run = convert(dir, "mixed.inp");
    EXPECT_EQ(run.result.status, 3);
    // The second definition of element 1 still gets a record of its own, so three hexahedra are
    // written. The unknown node 99 becomes 0 in its place and the other seven numbers stay where
    // they are.
    EXPECT_EQ(run.elem, elements({1, 2, 3, 4, 5, 6, 7, 8, 0}) + elements({1, 2, 3, 4, 5, 6, 7, 0, 0}) +
                            elements({8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // Nine records of three coordinates, 62 bytes each: the second node 3 is written too and keeps
    // its place in the numbering, although elements naming label 3 mean the first.
    EXPECT_EQ(run.node.size(), 9u * 62u);
    // The notes are sought as one text, so their order counts as well as their wording. Those
    // about elements and labels come before the counts and the one about materials after them. The
    // 27 degrees of freedom are 9 nodes times 3.
    std::string notes =
        console("    Extracting element nodes....") +
        console(
            "    Note :: 2 elements of type C3D10 left out: Morvex holds 4-node quadrilaterals and 8-node "
            "hexahedra only") +
        console("    Note :: 1 quadrilateral left out: the model has hexahedra, so its mesh is solid") +
        console(
            "    Note :: 1 element node names no node and is written as 0 (the first: node 99 of element 2 of "
            "the model)") +
        console(
            "    Note :: 1 node label is defined again; the first definition counts (the first: node 3 of the "
            "model)") +
        console(
            "    Note :: 1 element label is defined again; the first definition counts (the first: element 1 "
            "of the model)") +
        console("    Number of elements: ", 3) + console("    Number of DOFs: ", 27) +
        console(
            "    Note :: 3 elements have no material (no section covers it; written as 0; the first: element 1 "
            "of the model)");
    EXPECT_NE(run.result.out.find(notes), std::string::npos) << run.result.out;

    // Nodes may give two or three coordinates in the same block. Only node 2 has a z that is not
    // 0; nodes 1 and 4 give none and node 3 gives 0, so the note counts one.
    dir.write("lifted.inp",
              "*Node\n1, 0., 0.\n2, 1., 0., 0.5\n3, 1., 1., 0.\n4, 0., 1.\n"
              "*Element, type=CPS4\n1, 1, 2, 3, 4\n*Elset, elset=E\n1\n");
    run = convert(dir, "lifted.inp", {"--materials=elsets"});
    // The element has a material through set E, so the note about z is what makes this 3.
    EXPECT_EQ(run.result.status, 3);
    EXPECT_NE(run.result.out.find(console("    Number of nodes: ", 4) +
                                  console("    Note :: 1 node has a z other than 0 in a plane model; the node file "
                                          "keeps x and y (the first: node 2 of the model)")),
              std::string::npos)
        << run.result.out;
    EXPECT_EQ(run.elem, elements({1, 2, 3, 4, 1}));
}

}  // namespace

namespace {

// A model with nothing to convert: the element file of an earlier run is
// left empty, and the run reports it as a default run does.
TEST(Whole_Model, NothingConvertedLeavesTheElementFileEmpty) {
    Scratch_Directory dir;
    dir.write("tri.inp", "*Node\n1, 0., 0.\n2, 1., 0.\n3, 0., 1.\n*Element, type=CPS3\n1, 1, 2, 3\n");
    // Stands in for the result of an earlier run under the same name, which must not survive as if
    // it belonged to this deck.
    dir.write("tri.elem", "stale\r\n");
    Conversion run = convert(dir, "tri.inp");
    EXPECT_EQ(run.result.status, 3);
    // An empty text, not "(missing)": the file is still there but its old contents are gone.
    EXPECT_EQ(run.elem, "");
    // The three nodes are written all the same, at 42 bytes for each plane record.
    EXPECT_EQ(run.node.size(), 3u * 42u);
    EXPECT_NE(run.result.out.find(console("    Error :: no legal elements found in Abaqus *.inp file!")), std::string::npos)
        << run.result.out;
}

}  // namespace

namespace {

// Nodes and elements given inside an instance follow its part's and are
// placed like them (its elements may use the part's nodes); the assembly's
// own mesh comes last, where it stands, wherever its lines are.
TEST(Whole_Model, MeshInsideAnInstanceFollowsItsPartAndTheAssemblysComesLast) {
    Scratch_Directory dir;
    // The assembly's mesh is split around the instance: node 100 stands before it, the other nodes
    // and element 9 after it. Element 2 inside the instance joins nodes 2 and 3 of the part with
    // nodes 5 and 6 of the instance.
    dir.write("inside.inp",
              "*Part, name=P\n*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n"
              "*Element, type=CPS4\n1, 1, 2, 3, 4\n*End Part\n"
              "*Assembly, name=A\n*Node\n100, 5., 5.\n"
              "*Instance, name=I, part=P\n 0., 2., 0.\n*Node\n5, 2., 0.\n6, 2., 1.\n"
              "*Element, type=CPS4\n2, 2, 5, 6, 3\n*End Instance\n"
              "*Node\n101, 6., 5.\n102, 6., 6.\n103, 5., 6.\n*Element, type=CPS4\n9, 100, 101, 102, 103\n"
              "*End Assembly\n");
    Conversion run = convert(dir, "inside.inp");
    EXPECT_EQ(run.result.status, 3);  // no material
    // The instance's shift of 2 in y applies to its own nodes too, so node 5 at (2, 0) is written
    // at (2, 2). The assembly's four nodes keep their coordinates and come last, node 100
    // included, although its line comes first in the deck.
    EXPECT_EQ(run.node, record({"  0.000000000000E+00", "  0.200000000000E+01"}) +
                            record({"  0.100000000000E+01", "  0.200000000000E+01"}) +
                            record({"  0.100000000000E+01", "  0.300000000000E+01"}) +
                            record({"  0.000000000000E+00", "  0.300000000000E+01"}) +
                            record({"  0.200000000000E+01", "  0.200000000000E+01"}) +
                            record({"  0.200000000000E+01", "  0.300000000000E+01"}) +
                            record({"  0.500000000000E+01", "  0.500000000000E+01"}) +
                            record({"  0.600000000000E+01", "  0.500000000000E+01"}) +
                            record({"  0.600000000000E+01", "  0.600000000000E+01"}) +
                            record({"  0.500000000000E+01", "  0.600000000000E+01"}));
    // The part's nodes are 1 to 4, the instance's 5 and 6, the assembly's 7 to 10. Labels 2, 5, 6,
    // 3 keep their values only because they happen to equal these places; labels 100 to 103 become
    // 7 to 10.
    EXPECT_EQ(run.elem, elements({1, 2, 3, 4, 0}) + elements({2, 5, 6, 3, 0}) + elements({7, 8, 9, 10, 0}));
}

}  // namespace

namespace {

// A composite section gives its first ply's material; the run has no
// problem, so its status is 0.
TEST(Whole_Model, CompositeSectionGivesItsFirstPlysMaterial) {
    Scratch_Directory dir;
    // The plies name their materials in the third item, here PLY first and Core second. Core is
    // the first *Material line, so taking the wrong ply would give 1 and not 2.
    dir.write("skin.inp",
              "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element, type=S4R, elset=Skin\n1, 1, 2, 3, 4\n"
              "*Material, name=Core\n*Material, name=Ply\n"
              "*Shell Section, elset=SKIN, composite\n0.1, 3, PLY, 0., Ply-1\n0.5, 3, Core, 0., Ply-2\n");
    Conversion run = convert(dir, "skin.inp");
    EXPECT_EQ(run.result.status, 0) << run.result.out;
    EXPECT_EQ(run.elem, elements({1, 2, 3, 4, 2}));
    // A material that no element uses is still listed, with a count of 0, so the numbers in the
    // table match the order of the *Material lines.
    EXPECT_NE(run.result.out.find(console("    Material          1  elements:          0  Core") +
                                  console("    Material          2  elements:          1  Ply")),
              std::string::npos)
        << run.result.out;
}

}  // namespace

namespace {

// Each section here has one wrong name: the first an unknown set, the second an unknown material.
// The set E does cover the element, but without a known material it stays at 0, and the run goes
// on to the end and reports all three notes with status 3.
TEST(Whole_Model, SectionsNamingWhatTheDeckLacksAreNoted) {
    Scratch_Directory dir;
    dir.write("lack.inp",
              "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element, type=CPS4R, elset=E\n1, 1, 2, 3, 4\n"
              "*Material, name=M\n*Solid Section, elset=NONE, material=M\n*Solid Section, elset=E, material=GHOST\n");
    Conversion run = convert(dir, "lack.inp");
    EXPECT_EQ(run.result.status, 3);
    EXPECT_EQ(run.elem, elements({1, 2, 3, 4, 0}));
    EXPECT_NE(run.result.out.find(
                  console("    Note :: 1 section names an element set that the deck does not define (the first: set "
                          "NONE of the model)") +
                  console("    Note :: 1 section names a material that the deck does not define (the first: material "
                          "GHOST of the model)") +
                  console("    Note :: 1 element has no material (no section covers it; written as 0; the first: "
                          "element 1 of the model)")),
              std::string::npos)
        << run.result.out;
}

}  // namespace

namespace {

// A set that names itself in block after block holds its elements once: the
// run neither doubles its set each time nor runs out of memory.
TEST(Whole_Model, SetNamingItselfInEveryBlock) {
    std::string deck =
        "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n5, 2., 0.\n6, 2., 1.\n"
        "*Element, type=CPS4\n1, 1, 2, 3, 4\n2, 2, 5, 6, 3\n*Elset, elset=A\n 1\n";
    // With the first block this makes 80 blocks for the one set. If the set's contents were simply
    // added to themselves each time, the list would about double in every block and pass 2^79
    // entries by the last.
    for (int k = 2; k <= 80; ++k) deck += "*Elset, elset=A\n A, 2\n";
    Scratch_Directory dir;
    dir.write("self.inp", deck);
    Conversion run = convert(dir, "self.inp", {"--materials=elsets"});
    EXPECT_EQ(run.result.status, 0) << run.result.out;
    // Each block takes a number of its own even under a repeated name, so the last of the 80 gives
    // both elements their material. Element 1 is in it only because the set still holds what the
    // first block put there.
    EXPECT_EQ(run.elem, elements({1, 2, 3, 4, 80}) + elements({2, 5, 6, 3, 80}));
    EXPECT_NE(run.result.out.find(console("    Material         80  elements:          2  A")), std::string::npos)
        << run.result.out;
}

}  // namespace

namespace {

// A plane strip of 400 nodes (node k at (k - 0.5, -2.25)) and 397 elements
// (element e on nodes e to e + 3), all of material M, in a deck of about ten
// read windows of 1 KB; `node_lines` and `element_lines` give each line.
struct Windowed_Strip {
    // The elements number three fewer, as element e reaches up to node e + 3 and the last, 397,
    // ends on node 400.
    static constexpr int count = 400;
    // Used for every line of the deck, so one changed field gives the same model with CR LF.
    std::string line_end = "\n";
    std::string element_keyword = "*Element, type=CPS4R, elset=ALL";
    // The coordinate is put together as text: node 1 gives "0.5" and node 400 "399.5", both equal
    // to k - 0.5 and exact in binary, so the expected record needs no rounding.
    std::string node_line(int k) const {
        return std::to_string(k) + ", " + std::to_string(k - 1) + ".5, -2.25" + line_end;
    }
    // Four nodes in a row do not form a real quadrilateral, but only the numbers matter here, and
    // each record differs from its neighbours, so one lost or repeated at a window's edge shows.
    std::string element_line(int e) const {
        return std::to_string(e) + ", " + std::to_string(e) + ", " + std::to_string(e + 1) + ", " +
               std::to_string(e + 2) + ", " + std::to_string(e + 3) + line_end;
    }
    std::string node_lines(int from, int to) const {
        std::string text;
        for (int k = from; k <= to; ++k) {
            // A comment and a line of blanks go in front of nodes 7, 47, 87 and so on. The choice
            // depends on k alone, so node_lines(201, 400) is exactly the tail of node_lines(1,
            // 400), which lets the tests cut it out of a deck by its text.
            if (k % 40 == 7) text += "** a comment amid the nodes" + line_end + "   " + line_end;
            text += node_line(k);
        }
        return text;
    }
    std::string element_lines(int from, int to) const {
        std::string text;
        for (int e = from; e <= to; ++e) text += element_line(e);
        return text;
    }
    std::string deck() const {
        return "*Heading" + line_end + "*Node" + line_end + node_lines(1, count) + element_keyword + line_end +
               element_lines(1, count - 3) + "*Material, name=M" + line_end + "*Solid Section, elset=ALL, material=M" +
               line_end;
    }
    // The files, written out with the reference formatters.
    static std::string nodes() {
        std::string out;
        for (int k = 1; k <= count; ++k) out += node_record({k - 0.5, -2.25});
        return out;
    }
    // Labels and node numbers start at 1 without gaps, so they go into the records unchanged. M is
    // the only material, hence 1 throughout.
    static std::string elements() {
        std::string out;
        for (int e = 1; e <= count - 3; ++e) out += element_record({e, e + 1, e + 2, e + 3}, 1);
        return out;
    }
};

// Sets the read window of the started program through its environment. Small windows let a deck of
// some kilobytes cross many boundaries, so the test needs no huge files.
Run_Options windows_of_1_kb() {
    Run_Options options;
    options.environment = {"A2M_WINDOW_BYTES=1024"};
    return options;
}

// The deck and its include files are read in windows and their blocks read
// again window by window: every window boundary falls somewhere in a line,
// a CR LF pair, a comment, a continued keyword line or element record, and
// the files must be those of the same model read at once.
TEST(Whole_Model, DeckLargerThanAReadWindow) {
    const Windowed_Strip strip;
    Windowed_Strip crlf;
    crlf.line_end = "\r\n";
    Windowed_Strip continued_keyword;
    // The keyword line ends in a comma and is continued past 1,500 line ends before its parameters
    // come. That is more than the 1,024 bytes of a window, so keyword and parameters cannot lie in
    // the same one.
    continued_keyword.element_keyword = "*Element," + std::string(1500, '\n') + " type=CPS4R, elset=ALL";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // model.inp first
    };
    std::string continued_records;
    for (int e = 1; e <= Windowed_Strip::count - 3; ++e)
        continued_records += std::to_string(e) + ", " + std::to_string(e) + ", " + std::to_string(e + 1) + ",\n   " +
                             std::to_string(e + 2) + ", " + std::to_string(e + 3) + "\n";
    // Every line ends in a comma: a record ends where it holds its items.
    std::string trailing_commas = replaced(continued_records, "\n", ",\n");
    trailing_commas = replaced(trailing_commas, ",,\n", ",\n");
    // Each variant lays out the same model in another way, which is why one pair of expected files
    // serves them all. In the last one the node block begins in the deck and goes on in an
    // included file, while the element block, keyword line and all, stands in another.
    const Case cases[] = {
        {"blocks of many windows", {{"model.inp", strip.deck()}}},
        {"element records continued on the next line, every line ending in a comma",
         {{"model.inp", replaced(strip.deck(), strip.element_lines(1, 397), trailing_commas)}}},
        {"CR LF line ends", {{"model.inp", crlf.deck()}}},
        {"a keyword line continued over more than a window", {{"model.inp", continued_keyword.deck()}}},
        {"element records continued on the next line",
         {{"model.inp", replaced(strip.deck(), strip.element_lines(1, 397), continued_records)}}},
        {"a node line longer than a window",
         {{"model.inp",
           replaced(strip.deck(), strip.node_line(300), "300, 299.5, -2.25" + std::string(3000, ' ') + "\n")}}},
        {"include files holding a block's later lines and a whole block",
         {{"model.inp",
           replaced(replaced(strip.deck(), strip.node_lines(201, 400), "*Include, input=nodes.inp\n"),
                    strip.element_keyword + "\n" + strip.element_lines(1, 397), "*INCLUDE, INPUT=sub/elements.inp\n")},
          {"nodes.inp", strip.node_lines(201, 400)},
          {"sub/elements.inp", strip.element_keyword + "\n" + strip.element_lines(1, 397)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Directory dir;
        std::filesystem::create_directory(dir.file("sub"));
        for (const auto& [name, text] : c.files) dir.write(name, text);
        // The program is started directly, since convert() has no argument for the environment
        // that sets the window.
        auto result = run_program({"--batch", "--whole-model", "model.inp"}, "", dir.path(), windows_of_1_kb());
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        // The counts are checked apart from the files, so a failure shows whether records were
        // lost or only written wrongly.
        EXPECT_NE(result.out.find(console("    Number of nodes: ", 400)), std::string::npos) << result.out;
        EXPECT_NE(result.out.find(console("    Number of elements: ", 397)), std::string::npos) << result.out;
        EXPECT_EQ(dir.read("model.node"), Windowed_Strip::nodes());
        EXPECT_EQ(dir.read("model.elem"), Windowed_Strip::elements());
    }
}

// A part of many windows placed twice, its elements in two blocks of two
// materials, one element naming a node in a later window that no node has:
// each window's records take their place in the instance, with the
// material and the problems of the element or node they stand for.
TEST(Whole_Model, PartOfManyWindowsPlacedTwice) {
    const Windowed_Strip strip;
    // Element 350 first names 350, 351, 352, 353; the replacement turns the third into 9999. The
    // line end in front of "350" ties the search to the start of that element's own line. Instance
    // B also lifts the part by 0.5 in z, which calls for the note about plane models.
    const std::string deck =
        "*Heading\n*Part, name=Strip\n*Node\n" + strip.node_lines(1, 400) + "*Element, type=CPS4R, elset=A\n" +
        strip.element_lines(1, 200) + "*Element, type=CPS4R, elset=B\n" +
        replaced(strip.element_lines(201, 397), "\n350, 350, 351, 352,", "\n350, 350, 351, 9999,") +
        "*Solid Section, elset=A, material=M1\n*Solid Section, elset=B, material=M2\n"
        "*End Part\n*Assembly, name=Asm\n"
        "*Instance, name=A, part=Strip\n*End Instance\n"
        "*Instance, name=B, part=Strip\n1000., 0., 0.5\n*End Instance\n"
        "*End Assembly\n*Material, name=M1\n*Material, name=M2\n";
    Scratch_Directory dir;
    dir.write("model.inp", deck);
    auto result = run_program({"--batch", "--whole-model", "model.inp"}, "", dir.path(), windows_of_1_kb());
    EXPECT_EQ(result.status, 3) << result.out << result.err;
    std::string nodes;
    // The part's nodes are expected once as they are and once moved by 1000 in x. The shift in z
    // does not show, because a plane node file holds only x and y.
    for (double shift : {0.0, 1000.0})
        for (int k = 1; k <= 400; ++k) nodes += node_record({k - 0.5 + shift, -2.25});
    std::string elements;
    // The second instance's nodes follow the first's 400, so each number grows by 400. The unknown
    // node is 0 in both: the offset must not be added to it, or it would point to node 400.
    // Elements up to 200 are of set A and material 1, the rest of B and material 2.
    for (int offset : {0, 400})
        for (int e = 1; e <= 397; ++e)
            elements += element_record({offset + e, offset + e + 1, e == 350 ? 0 : offset + e + 2, offset + e + 3},
                                       e <= 200 ? 1 : 2);
    EXPECT_EQ(dir.read("model.node"), nodes);
    EXPECT_EQ(dir.read("model.elem"), elements);
    // These are raw output lines, with five blanks and CR LF, and are not passed through
    // console(). The counts cover both instances: all 400 nodes of B have z = 0.5, element 350
    // misses its node twice, M1 has 2 * 200 elements and M2 2 * 197. The first problem is named by
    // instance for the node and by part for the element.
    for (const char* expected :
         {"     Note :: 400 nodes have a z other than 0 in a plane model; the node file keeps x and y (the first: node "
          "1 of instance B)\r\n",
          "     Note :: 2 element nodes name no node and are written as 0 (the first: node 9999 of element 350 of "
          "part Strip)\r\n",
          "     Material          1  elements:        400  M1\r\n",
          "     Material          2  elements:        394  M2\r\n"})
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << result.out;
}

// A data line that cannot be read, in a later window of its block, ends the
// run with the report naming the line and the file of the block's keyword
// line, before any file is written.
TEST(Whole_Model, FailingLineInALaterWindowIsReported) {
    const Windowed_Strip strip;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string message, doing;
    };
    // The item in the message is counted from 1 with the label included, so the x coordinate of a
    // node is item 2 and the second node of an element item 3. In the second case the bad line is
    // in elements.inp, but the report names model.inp, where the *ELEMENT line stands.
    const Case cases[] = {
        {"a node line",
         {{"model.inp", replaced(strip.deck(), "\n350, 349.5, -2.25\n", "\n350, 349.5x, -2.25\n")}},
         "Bad real number in item 2 of list input",
         "(reading the *NODE block of 'model.inp', line \"350, 349.5x, -2.25\")"},
        {"an element line of an include file",
         {{"model.inp", replaced(strip.deck(), strip.element_lines(1, 397), "*Include, input=elements.inp\n")},
          {"elements.inp", replaced(strip.element_lines(1, 397), "\n380, 380, 381,", "\n380, 380, 381x,")}},
         "Bad integer for item 3 in list input",
         "(reading the *ELEMENT block of 'model.inp', line \"380, 380, 381x, 382, 383\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Directory dir;
        for (const auto& [name, text] : c.files) dir.write(name, text);
        auto result = run_program({"--batch", "--whole-model", "model.inp"}, "", dir.path(), windows_of_1_kb());
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.doing), std::string::npos) << result.err;
        // In the second case the whole node block can be read, so a run that wrote nodes before it
        // had read the elements would leave a node file here.
        EXPECT_FALSE(dir.exists("model.node"));
        EXPECT_FALSE(dir.exists("model.elem"));
    }
}

}  // namespace

namespace {

// A generated set whose first label lies below the first element label
// names the labels on its own steps: "1, 5, 2" is 1, 3 and 5 (so elements 3
// and 5 of elements 2 to 5), in either material mode.
TEST(Whole_Model, GeneratedSetStartingBelowTheFirstElementKeepsItsSteps) {
    Scratch_Directory dir;
    // The elements are labelled 2 to 5, so the label 1 in set ODD has no element. Moving the start
    // up to 2 and stepping from there would pick 2 and 4 in place of 3 and 5.
    dir.write("odd.inp",
              "*Node\n1, 0., 0.\n2, 1., 0.\n3, 2., 0.\n4, 3., 0.\n5, 4., 0.\n"
              "6, 0., 1.\n7, 1., 1.\n8, 2., 1.\n9, 3., 1.\n10, 4., 1.\n"
              "*Element, type=CPS4\n2, 1, 2, 7, 6\n3, 2, 3, 8, 7\n4, 3, 4, 9, 8\n5, 4, 5, 10, 9\n"
              "*Elset, elset=ALL, generate\n2, 5, 1\n*Elset, elset=ODD, generate\n1, 5, 2\n"
              "*Material, name=Steel\n*Material, name=Rubber\n"
              "*Solid Section, elset=ALL, material=STEEL\n*Solid Section, elset=ODD, material=RUBBER\n");
    // The table names what the numbers stand for: the *Material lines in one mode, the sets in the
    // other. The deck has two of each in matching order, so the element file is the same in both
    // modes.
    const struct Case {
        const char* mode;
        const char* first_name;
        const char* second_name;
    } cases[] = {{"--materials=sections", "Steel", "Rubber"}, {"--materials=elsets", "ALL", "ODD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Conversion run = convert(dir, "odd.inp", {c.mode});
        // Status 0 also means that the label without an element, 1 in ODD, brings no note.
        EXPECT_EQ(run.result.status, 0) << run.result.out;
        // ALL gives every element 1, then ODD changes elements 3 and 5 to 2, which are the second
        // and fourth records.
        EXPECT_EQ(run.elem, elements({1, 2, 7, 6, 1}) + elements({2, 3, 8, 7, 2}) + elements({3, 4, 9, 8, 1}) +
                                elements({4, 5, 10, 9, 2}));
        EXPECT_NE(run.result.out.find(
                      console(std::string("    Material          1  elements:          2  ") + c.first_name) +
                      console(std::string("    Material          2  elements:          2  ") + c.second_name)),
                  std::string::npos)
            << run.result.out;
    }
}

// Sets and material counts over more elements than one thread works
// through: a strip of 100,000 quadrilaterals labelled 1, 2, 3, ... or 2, 4,
// 6, ..., set ALL naming the first 80,000 elements and set QUARTER every
// fourth element from the second; the elements past ALL have no material.
TEST(Whole_Model, SetsOfManyElementsNumberEveryElement) {
    constexpr int count = 100000;
    // With step 1 the labels equal the elements' places; with step 2 every other label is free, so
    // a label can no longer serve as a place.
    for (const int step : {1, 2}) {
        SCOPED_TRACE("element labels in steps of " + std::to_string(step));
        std::string deck = "*Node\n";
        // The lower row takes labels 1 to 100,001 and the upper row follows with 100,002 to
        // 200,002, so the node above node k is count + 1 + k. This is the last number of element
        // k, and its right neighbour the third.
        for (int k = 1; k <= count + 1; ++k) deck += std::to_string(k) + ", " + std::to_string(k) + ".,0.\n";
        for (int k = 1; k <= count + 1; ++k)
            deck += std::to_string(count + 1 + k) + ", " + std::to_string(k) + ".,1.\n";
        deck += "*Element, type=CPS4\n";
        for (int k = 1; k <= count; ++k)
            deck += std::to_string(k * step) + ", " + std::to_string(k) + ", " + std::to_string(k + 1) + ", " +
                    std::to_string(count + 2 + k) + ", " + std::to_string(count + 1 + k) + "\n";
        // ALL runs in steps of 1 whatever the labels are. With labels 2, 4, 6 it covers 1 to
        // 160,000, half of which name no element, and still ends at element 80,000. QUARTER scales
        // its start, end and step, so it names elements 2, 6, 10 and so on up to 99,998 in both
        // rounds.
        deck += "*Elset, elset=ALL, generate\n1, " + std::to_string(80000 * step) +
                ", 1\n*Elset, elset=QUARTER, generate\n" + std::to_string(2 * step) + ", " +
                std::to_string(count * step) + ", " + std::to_string(4 * step) +
                "\n*Material, name=M1\n*Material, name=M2\n"
                "*Solid Section, elset=ALL, material=M1\n*Solid Section, elset=QUARTER, material=M2\n";
        Scratch_Directory dir;
        dir.write("strip.inp", deck);
        Conversion run = convert(dir, "strip.inp");
        EXPECT_EQ(run.result.status, 3) << run.result.out;
        // Element k: QUARTER when k is 2 more than a multiple of 4, else ALL
        // when it is one of the first 80,000.
        std::int64_t counts[3] = {0, 0, 0};
        std::string expected;
        for (int k = 1; k <= count; ++k) {
            // QUARTER is asked first because its section comes later in the deck and overrides
            // ALL. That gives 25,000 elements of material 2, 60,000 of material 1 and 15,000 with
            // none, and the last group makes the status 3.
            const int material = k % 4 == 2 ? 2 : k <= 80000 ? 1 : 0;
            ++counts[material];
            expected += elements({k, k + 1, count + 2 + k, count + 1 + k, material});
        }
        // The two texts are about 5 MB each, so they are compared as a condition with a short
        // message; EXPECT_EQ would print them on a mismatch.
        EXPECT_TRUE(run.elem == expected) << "the element file differs";
        // 80,001 leaves 1 when divided by 4, so it is not in QUARTER. The note gives the label and
        // not the place, hence 160,002 when the labels go in steps of 2.
        const int first_without = 80001 * step;  // the first element past ALL, not in QUARTER
        EXPECT_NE(run.result.out.find(console("    Note :: " + std::to_string(counts[0]) +
                                              " elements have no material (no section covers it; written as 0; "
                                              "the first: element " +
                                              std::to_string(first_without) + " of the model)")),
                  std::string::npos)
            << run.result.out;
        // Each count is right-aligned in 11 characters as in the tables spelled out in the other
        // tests. The cast fits the argument to %lld, since std::int64_t need not be long long.
        char table[2][80];
        for (int m = 0; m < 2; ++m)
            std::snprintf(table[m], sizeof table[m], "    Material%11d  elements:%11lld  M%d", m + 1,
                          static_cast<long long>(counts[m + 1]), m + 1);
        EXPECT_NE(run.result.out.find(console(table[0]) + console(table[1])), std::string::npos) << run.result.out;
    }
}

}  // namespace
