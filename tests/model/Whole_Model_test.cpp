// Whole-model conversion runs of the built program on small hand-written
// decks: placed instances, include files, keyword and data continuation,
// sets and both material modes, blocks left out. Expected records are
// written out field by field.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Child_Process.hpp"
#include "Transcript.hpp"

using namespace test_support;

namespace {

// A record of the given fields, as written out in the test.
std::string record(std::initializer_list<const char*> fields) {
    std::string out;
    for (const char* field : fields) out += field;
    return out + "\r\n";
}

// An element record: node numbers and material, each in 10 characters.
std::string elements(std::initializer_list<int> numbers) {
    std::string out;
    char field[32];
    for (int n : numbers) {
        std::snprintf(field, sizeof field, "%10d", n);
        out += field;
    }
    return out + "\r\n";
}

std::string console(std::string_view text) { return line(text); }
std::string console(std::string_view text, int value) { return count_line(text, value); }

// The console from the node stage to the material table's end.
std::string stages(const std::string& out) {
    auto from = out.find("     \r\n     Extracting node coordinates....");
    auto to = out.find("  \r\n     Congratulations");
    if (from == std::string::npos || to == std::string::npos) return "(stages not found) " + out;
    return out.substr(from, to - from);
}

struct Conversion {
    Child_Result result;
    std::string node, elem;
};

Conversion convert(const Scratch_Directory& dir, const std::string& deck, std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments{"--batch", "--whole-model"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(deck);
    Conversion run;
    run.result = run_program(arguments, "", dir.path());
    std::string base = deck.substr(deck.find_last_of('/') + 1);
    base = base.substr(0, base.rfind('.'));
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

const std::string assembly_nodes =
    // Moved: the square shifted by 10 in x.
    record({"  0.100000000000E+02", "  0.000000000000E+00"}) +
    record({"  0.110000000000E+02", "  0.000000000000E+00"}) +
    record({"  0.110000000000E+02", "  0.100000000000E+01"}) +
    record({"  0.100000000000E+02", "  0.100000000000E+01"}) +
    // Turned: (x + 1, y) turned about (1, 1): (1 - y + 1, 1 + x + 1 - 1).
    record({"  0.200000000000E+01", "  0.100000000000E+01"}) +
    record({"  0.200000000000E+01", "  0.200000000000E+01"}) +
    record({"  0.200000000000E+01", "  0.300000000000E+01"}) +
    record({"  0.100000000000E+01", "  0.100000000000E+01"}) +
    record({"  0.100000000000E+01", "  0.200000000000E+01"}) +
    record({"  0.100000000000E+01", "  0.300000000000E+01"}) +
    // Again: the square where it stands.
    record({"  0.000000000000E+00", "  0.000000000000E+00"}) +
    record({"  0.100000000000E+01", "  0.000000000000E+00"}) +
    record({"  0.100000000000E+01", "  0.100000000000E+01"}) +
    record({"  0.000000000000E+00", "  0.100000000000E+01"});

TEST(Whole_Model, InstancesPlaceTheirPartsInTheirOrderWithSectionMaterials) {
    Scratch_Directory dir;
    dir.write("model.inp", assembly_deck);
    Conversion run = convert(dir, "model.inp");
    EXPECT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    EXPECT_EQ(run.node, assembly_nodes);
    EXPECT_EQ(run.elem, elements({1, 2, 3, 4, 2}) + elements({5, 6, 9, 8, 1}) + elements({6, 7, 10, 9, 1}) +
                            elements({11, 12, 13, 14, 2}));
    EXPECT_EQ(stages(run.result.out),
              console("    ") + console("    Extracting node coordinates....") + console("    Dimension: ", 2) +
                  console("    Number of nodes: ", 14) + console("    Saving node file to *.node....") +
                  console("    Extracting element nodes....") + console("    Number of elements: ", 4) +
                  console("    Number of DOFs: ", 28) + console("    Saving elem file to *.elem....") +
                  console("    Materials (from sections):") +
                  console("    Material          1  elements:          2  Alu") +
                  console("    Material          2  elements:          2  Steel"));
}

TEST(Whole_Model, ElementSetBlocksNumberMaterialsAndUncoveredElementsAreNoted) {
    Scratch_Directory dir;
    dir.write("model.inp", assembly_deck);
    Conversion run = convert(dir, "model.inp", {"--materials=elsets"});
    // "Outer" names an instance and numbers nothing; "*Element, elset=Sq"
    // is no element-set block.
    EXPECT_EQ(run.result.status, 3);
    EXPECT_EQ(run.elem, elements({1, 2, 3, 4, 0}) + elements({5, 6, 9, 8, 1}) + elements({6, 7, 10, 9, 1}) +
                            elements({11, 12, 13, 14, 0}));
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
    EXPECT_EQ(run.elem, elements({1, 2, 3, 4, 5, 6, 7, 8, 0}));
}

}  // namespace
