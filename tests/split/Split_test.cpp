// Runs of the built program with --whole-model --split on small decks whose
// split meshes are worked out by hand: one element of a shape, elements that
// share an edge or a face, curved quadratic elements, regions that split
// and regions that do not, inverted elements, flat and curved shells, rigid
// elements. Coordinates are written out as fractions and formatted by
// snprintf; node numbers are written out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Child_Process.hpp"

using namespace test_support;

namespace {

// A node file field: 0.dddddddddddd E+xx in 20 characters.
std::string field(double value) {
    if (value == 0) return "  0.000000000000E+00";
    char digits[40];
    std::snprintf(digits, sizeof digits, "%.11E", std::abs(value));  // d.ddddddddddd E+xx
    std::string text(digits);
    const std::size_t e = text.find('E');
    const int exponent = std::atoi(text.c_str() + e + 1) + 1;
    std::string mantissa = text.substr(0, 1) + text.substr(2, e - 2);
    char out[40];
    std::snprintf(out, sizeof out, "%s0.%sE%c%02d", value < 0 ? " -" : "  ", mantissa.c_str(), exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    return out;
}

std::string nodes(std::initializer_list<std::vector<double>> rows) {
    std::string out;
    for (const auto& row : rows) {
        for (double v : row) out += field(v);
        out += "\r\n";
    }
    return out;
}

std::string elements(std::initializer_list<std::vector<int>> rows) {
    std::string out;
    char text[16];
    for (const auto& row : rows) {
        for (int n : row) {
            std::snprintf(text, sizeof text, "%10d", n);
            out += text;
        }
        out += "\r\n";
    }
    return out;
}

struct Conversion {
    Child_Result result;
    std::string node, elem;
};

Conversion convert(const std::string& deck, std::vector<std::string> options = {"--whole-model", "--split"}) {
    Scratch_Directory dir;
    dir.write("model.inp", deck);
    std::vector<std::string> arguments{"--batch", "--quiet"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("model.inp");
    Conversion run;
    run.result = run_program(arguments, "", dir.path());
    run.node = dir.exists("model.node") ? dir.read("model.node") : "(missing)";
    run.elem = dir.exists("model.elem") ? dir.read("model.elem") : "(missing)";
    return run;
}

std::string with_material(const std::string& mesh) {
    return "*Heading\n" + mesh +
           "*Elset, elset=All, generate\n 1, 99, 1\n*Solid Section, elset=All, material=Steel\n"
           "*Material, name=Steel\n";
}

constexpr double third = 1.0 / 3;

// The corners of the unit tetrahedron.
const char* const unit_tet_nodes = "*Node\n1, 0., 0., 0.\n2, 1., 0., 0.\n3, 0., 1., 0.\n4, 0., 0., 1.\n";

struct Case {
    const char* name;
    std::string deck;
    int status;
    std::string node;               // empty: not compared
    std::string elem;               // empty: not compared
    std::vector<std::string> said;  // lines the console holds
};

std::vector<Case> cases() {
    std::vector<Case> list;
    // One tetrahedron: six edge midpoints, four face centres (faces 1-3-2,
    // 1-2-4, 2-3-4, 3-1-4) and its centre; a hexahedron at each corner.
    list.push_back({"OneTetrahedron",
                    with_material(std::string(unit_tet_nodes) + "*Element, type=C3D4\n1, 1, 2, 3, 4\n"),
                    0,
                    nodes({{0, 0, 0},
                           {1, 0, 0},
                           {0, 1, 0},
                           {0, 0, 1},
                           {0.5, 0, 0},
                           {0.5, 0.5, 0},
                           {0, 0.5, 0},
                           {0, 0, 0.5},
                           {0.5, 0, 0.5},
                           {0, 0.5, 0.5},
                           {third, third, 0},
                           {third, 0, third},
                           {third, third, third},
                           {0, third, third},
                           {0.25, 0.25, 0.25}}),
                    elements({{1, 5, 11, 7, 8, 12, 15, 14, 1},
                              {2, 6, 11, 5, 9, 13, 15, 12, 1},
                              {3, 7, 11, 6, 10, 14, 15, 13, 1},
                              {4, 9, 12, 8, 10, 13, 15, 14, 1}}),
                    {"     Note :: 1 4-node tetrahedron split into 4 hexahedra\r\n"}});
    // Two triangles sharing the edge 2-3: its midpoint (node 6) once.
    list.push_back(
        {"TwoTrianglesShareAnEdgeMidpoint",
         with_material("*Node\n1, 0., 0.\n2, 1., 0.\n3, 0., 1.\n4, 1., 1.\n*Element, type=CPS3\n1, 1, 2, 3\n"
                       "2, 2, 4, 3\n"),
         0,
         nodes({{0, 0},
                {1, 0},
                {0, 1},
                {1, 1},
                {0.5, 0},
                {0.5, 0.5},
                {0, 0.5},
                {1, 0.5},
                {0.5, 1},
                {third, third},
                {2 * third, 2 * third}}),
         elements(
             {{1, 5, 10, 7, 1}, {2, 6, 10, 5, 1}, {3, 7, 10, 6, 1}, {2, 8, 11, 6, 1}, {4, 9, 11, 8, 1}, {3, 6, 11, 9, 1}}),
         {"     Note :: 2 3-node triangles split into 6 quadrilaterals\r\n"}});
    // Two tetrahedra sharing the face 2-3-4: three shared edges, one shared
    // face centre (node 17), 5 + 9 + 7 + 2 nodes.
    list.push_back({"TwoTetrahedraShareAFaceCentre",
                    with_material(std::string(unit_tet_nodes) +
                                  "5, 1., 1., 1.\n*Element, type=C3D4\n1, 1, 2, 3, 4\n2, 2, 3, 4, 5\n"),
                    0,
                    nodes({{0, 0, 0},
                           {1, 0, 0},
                           {0, 1, 0},
                           {0, 0, 1},
                           {1, 1, 1},
                           {0.5, 0, 0},
                           {0.5, 0.5, 0},
                           {0, 0.5, 0},
                           {0, 0, 0.5},
                           {0.5, 0, 0.5},
                           {0, 0.5, 0.5},
                           {1, 0.5, 0.5},
                           {0.5, 1, 0.5},
                           {0.5, 0.5, 1},
                           {third, third, 0},
                           {third, 0, third},
                           {third, third, third},
                           {0, third, third},
                           {2 * third, 2 * third, third},
                           {third, 2 * third, 2 * third},
                           {2 * third, third, 2 * third},
                           {0.25, 0.25, 0.25},
                           {0.5, 0.5, 0.5}}),
                    "",
                    {"     Note :: 2 4-node tetrahedra split into 8 hexahedra\r\n"}});
    // A curved C3D10: the midside node of edge 1-2 stands at y = -0.1 and is
    // kept; faces and centre by the quadratic shape functions.
    list.push_back({"CurvedTetrahedronKeepsItsMidsideNodes",
                    with_material(std::string(unit_tet_nodes) +
                                  "5, 0.5, -0.1, 0.\n6, 0.5, 0.5, 0.\n7, 0., 0.5, 0.\n8, 0., 0., 0.5\n9, 0.5, 0., 0.5\n"
                                  "10, 0., 0.5, 0.5\n*Element, type=C3D10\n1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\n"),
                    0,
                    nodes({{0, 0, 0},
                           {1, 0, 0},
                           {0, 1, 0},
                           {0, 0, 1},
                           {0.5, -0.1, 0},
                           {0.5, 0.5, 0},
                           {0, 0.5, 0},
                           {0, 0, 0.5},
                           {0.5, 0, 0.5},
                           {0, 0.5, 0.5},
                           // -1/9 corners + 4/9 midsides
                           {-1.0 / 9 * 1 + 4.0 / 9 * 1, -1.0 / 9 * 1 + 4.0 / 9 * 0.9, 0},
                           {-1.0 / 9 * 1 + 4.0 / 9 * 1, -1.0 / 9 * 0 + 4.0 / 9 * -0.1, -1.0 / 9 * 1 + 4.0 / 9 * 1},
                           {third, third, third},
                           {0, third, third},
                           // -1/8 corners + 1/4 midsides
                           {0.25, -0.125 + 0.25 * 1.4, 0.25}}),
                    elements({{1, 5, 11, 7, 8, 12, 15, 14, 1},
                              {2, 6, 11, 5, 9, 13, 15, 12, 1},
                              {3, 7, 11, 6, 10, 14, 15, 13, 1},
                              {4, 9, 12, 8, 10, 13, 15, 14, 1}}),
                    {"     Note :: 1 10-node tetrahedron split into 4 hexahedra\r\n"}});
    // A C3D20 unit cube whose midside node of edge 1-2 stands at y = -0.2:
    // the bottom face's centre and the cube's centre move with it.
    list.push_back(
        {"CurvedHexahedronKeepsItsMidsideNodes",
         with_material("*Node\n1, 0., 0., 0.\n2, 1., 0., 0.\n3, 1., 1., 0.\n4, 0., 1., 0.\n5, 0., 0., 1.\n"
                       "6, 1., 0., 1.\n7, 1., 1., 1.\n8, 0., 1., 1.\n9, 0.5, -0.2, 0.\n10, 1., 0.5, 0.\n"
                       "11, 0.5, 1., 0.\n12, 0., 0.5, 0.\n13, 0.5, 0., 1.\n14, 1., 0.5, 1.\n15, 0.5, 1., 1.\n"
                       "16, 0., 0.5, 1.\n17, 0., 0., 0.5\n18, 1., 0., 0.5\n19, 1., 1., 0.5\n20, 0., 1., 0.5\n"
                       "*Element, type=C3D20R\n1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,\n"
                       "17, 18, 19, 20\n"),
         0,
         nodes({{0, 0, 0},
                {1, 0, 0},
                {1, 1, 0},
                {0, 1, 0},
                {0, 0, 1},
                {1, 0, 1},
                {1, 1, 1},
                {0, 1, 1},
                {0.5, -0.2, 0},
                {1, 0.5, 0},
                {0.5, 1, 0},
                {0, 0.5, 0},
                {0.5, 0, 1},
                {1, 0.5, 1},
                {0.5, 1, 1},
                {0, 0.5, 1},
                {0, 0, 0.5},
                {1, 0, 0.5},
                {1, 1, 0.5},
                {0, 1, 0.5},
                // Faces 1-4-3-2, 5-6-7-8, 1-2-6-5, 2-3-7-6, 3-4-8-7, 4-1-5-8:
                // -1/4 corners + 1/2 midsides.
                {-0.25 * 2 + 0.5 * 2, -0.25 * 2 + 0.5 * 1.8, 0},
                {0.5, 0.5, 1},
                {-0.25 * 2 + 0.5 * 2, -0.5 * 0.2, -0.25 * 2 + 0.5 * 2},
                {1, 0.5, 0.5},
                {0.5, 1, 0.5},
                {0, 0.5, 0.5},
                // -1/4 corners + 1/4 midsides.
                {0.5, -0.25 * 4 + 0.25 * 5.8, 0.5}}),
         "",
         {"     Note :: 1 20-node hexahedron split into 8 hexahedra\r\n"}});
    // A hexahedron and a tetrahedron that share nodes 2 and 3: one region,
    // split whole.
    list.push_back({"MixedRegionSplitsWhole",
                    with_material("*Node\n1, 0., 0., 0.\n2, 1., 0., 0.\n3, 1., 1., 0.\n4, 0., 1., 0.\n5, 0., 0., 1.\n"
                                  "6, 1., 0., 1.\n7, 1., 1., 1.\n8, 0., 1., 1.\n9, 2., 0.5, 0.\n"
                                  "*Element, type=C3D8R\n1, 1, 2, 3, 4, 5, 6, 7, 8\n*Element, type=C3D4\n"
                                  "2, 2, 9, 3, 6\n"),
                    0,
                    "",
                    "",
                    {"     Note :: 1 4-node tetrahedron split into 4 hexahedra\r\n",
                     "     Note :: 1 8-node hexahedron split into 8 hexahedra\r\n"}});
    // The same hexahedron beside a tetrahedron it does not touch: the
    // hexahedron is written as it stands, the tetrahedron split.
    list.push_back({"UnconnectedRegionsDecideEachOnItsOwn",
                    with_material("*Node\n1, 0., 0., 0.\n2, 1., 0., 0.\n3, 1., 1., 0.\n4, 0., 1., 0.\n5, 0., 0., 1.\n"
                                  "6, 1., 0., 1.\n7, 1., 1., 1.\n8, 0., 1., 1.\n11, 3., 0., 0.\n12, 4., 0., 0.\n"
                                  "13, 3., 1., 0.\n14, 3., 0., 1.\n*Element, type=C3D8R\n1, 1, 2, 3, 4, 5, 6, 7, 8\n"
                                  "*Element, type=C3D4\n2, 11, 12, 13, 14\n"),
                    0,
                    nodes({{0, 0, 0},
                           {1, 0, 0},
                           {1, 1, 0},
                           {0, 1, 0},
                           {0, 0, 1},
                           {1, 0, 1},
                           {1, 1, 1},
                           {0, 1, 1},
                           {3, 0, 0},
                           {4, 0, 0},
                           {3, 1, 0},
                           {3, 0, 1},
                           {3.5, 0, 0},
                           {3.5, 0.5, 0},
                           {3, 0.5, 0},
                           {3, 0, 0.5},
                           {3.5, 0, 0.5},
                           {3, 0.5, 0.5},
                           {3 + third, third, 0},
                           {3 + third, 0, third},
                           {3 + third, third, third},
                           {3, third, third},
                           {3.25, 0.25, 0.25}}),
                    elements({{1, 2, 3, 4, 5, 6, 7, 8, 1},
                              {9, 13, 19, 15, 16, 20, 23, 22, 1},
                              {10, 14, 19, 13, 17, 21, 23, 20, 1},
                              {11, 15, 19, 14, 18, 22, 23, 21, 1},
                              {12, 17, 20, 16, 18, 21, 23, 22, 1}}),
                    {"     Note :: 1 4-node tetrahedron split into 4 hexahedra\r\n"}});
    // Nodes 2 and 3 swapped: the tetrahedron is inside out; it is split as
    // it stands and noted.
    list.push_back({"InvertedElementIsNoted",
                    with_material(std::string(unit_tet_nodes) + "*Element, type=C3D4\n7, 1, 3, 2, 4\n"),
                    3,
                    "",
                    "",
                    {"     Note :: 1 element is inverted (a Jacobian that is not positive at a corner) and split as "
                     "it stands (the first: element 7 of the model)\r\n"}});
    // A square shell and a triangle beside it in the x-z plane: turned onto
    // x-y, (x, y, z) to (x, z, -y).
    list.push_back({"FlatShellInTheXZPlaneIsTurnedOntoXY",
                    with_material("*Node\n1, 0., 0., 0.\n2, 1., 0., 0.\n3, 1., 0., 1.\n4, 0., 0., 1.\n5, 2., 0., 0.5\n"
                                  "*Element, type=S4R\n1, 1, 2, 3, 4\n*Element, type=S3\n2, 2, 5, 3\n"),
                    0,
                    nodes({{0, 0},
                           {1, 0},
                           {1, 1},
                           {0, 1},
                           {2, 0.5},
                           {0.5, 0},
                           {1, 0.5},
                           {0.5, 1},
                           {0, 0.5},
                           {1.5, 0.25},
                           {1.5, 0.75},
                           {0.5, 0.5},
                           {(1 + 2 + 1) * third, (0 + 0.5 + 1) * third}}),
                    elements({{1, 6, 12, 9, 1},
                              {2, 7, 12, 6, 1},
                              {3, 8, 12, 7, 1},
                              {4, 9, 12, 8, 1},
                              {2, 10, 13, 7, 1},
                              {5, 11, 13, 10, 1},
                              {3, 7, 13, 11, 1}}),
                    {"     Note :: the plane model lies in one plane other than x-y; it is turned into the x-y "
                     "plane\r\n"}});
    // A square at z = 0 and one folded up from its edge: the folded one is
    // a 3-D surface, left out; the flat one stays as it is.
    list.push_back({"CurvedShellIsNotConverted",
                    with_material("*Node\n1, 0., 0., 0.\n2, 1., 0., 0.\n3, 1., 1., 0.\n4, 0., 1., 0.\n5, 2., 0., 1.\n"
                                  "6, 2., 1., 1.\n*Element, type=S4R\n1, 1, 2, 3, 4\n2, 2, 5, 6, 3\n"),
                    3,
                    nodes({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}}),
                    elements({{1, 2, 3, 4, 1}}),
                    {"     Note :: 1 plane element has nodes with a z other than 0, off one plane with the others: a "
                     "3-D surface, left out (the first: element 2 of the model)\r\n"}});
    // A rigid surface beside a solid: left out, never converted.
    list.push_back({"RigidElementsBesideSolidsAreLeftOut",
                    with_material(std::string(unit_tet_nodes) +
                                  "*Element, type=C3D4\n1, 1, 2, 3, 4\n*Element, type=R3D4\n2, 1, 2, 3, 4\n"),
                    3,
                    "",
                    "",
                    {"     Note :: 1 element of type R3D4 left out: not a continuum element that splits into "
                     "quadrilaterals or hexahedra\r\n",
                     "     Note :: 1 4-node tetrahedron split into 4 hexahedra\r\n"}});
    // Elements are not generated beside shapes that are split: refused.
    list.push_back(
        {"ElementGenerationBesideSplitShapesIsRefused",
         with_material(std::string(unit_tet_nodes) +
                       "5, 1., 1., 1.\n*Element, type=C3D4\n1, 1, 2, 3, 4\n*ELGEN, elset=All\n1, 2, 1, 1\n"),
         3,
         "",
         "",
         {"*ELGEN at line 10 of model.inp is not applied: the elements it would make are missing (its piece holds "
          "shapes that are split",
          "     Note :: 1 4-node tetrahedron split into 4 hexahedra\r\n"}});
    return list;
}

TEST(Split, HandWorkedMeshes) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        Conversion run = convert(c.deck);
        EXPECT_EQ(run.result.status, c.status) << run.result.out << run.result.err;
        if (!c.node.empty()) {
            EXPECT_EQ(run.node, c.node);
        }
        if (!c.elem.empty()) {
            EXPECT_EQ(run.elem, c.elem);
        }
        for (const auto& said : c.said)
            EXPECT_NE(run.result.out.find(said), std::string::npos) << said << run.result.out;
    }
}

// The shared face centre stands once and serves three children on each side.
TEST(Split, SharedFaceCentreServesBothElements) {
    const auto list = cases();
    Conversion run = convert(list[2].deck);
    ASSERT_EQ(run.result.status, 0) << run.result.out;
    int uses = 0;
    for (std::size_t at = 0; at + 10 <= run.elem.size(); at += 10) {
        if (run.elem.compare(at, 2, "\r\n") == 0) at += 2;
        if (at + 10 <= run.elem.size() && run.elem.compare(at, 10, "        17") == 0) ++uses;
    }
    EXPECT_EQ(uses, 6);
    EXPECT_EQ(run.elem.size(), 8u * (9 * 10 + 2));
}

TEST(Split, NeedsTheWholeModel) {
    Conversion run =
        convert(with_material(std::string(unit_tet_nodes) + "*Element, type=C3D4\n1, 1, 2, 3, 4\n"), {"--split"});
    EXPECT_EQ(run.result.status, 2);
    EXPECT_NE(run.result.err.find("option '--split' needs '--whole-model'"), std::string::npos) << run.result.err;
}

// The label maps: each child carries its parent's label and names it as its
// parent; an element written as it stands names none; new nodes have no
// label.
TEST(Split, LabelMapsNameTheParentOfEachChild) {
    Scratch_Directory dir;
    dir.write("model.inp", with_material("*Node\n1, 0., 0., 0.\n2, 1., 0., 0.\n3, 1., 1., 0.\n4, 0., 1., 0.\n"
                                         "5, 0., 0., 1.\n6, 1., 0., 1.\n7, 1., 1., 1.\n8, 0., 1., 1.\n11, 3., 0., 0.\n"
                                         "12, 4., 0., 0.\n13, 3., 1., 0.\n14, 3., 0., 1.\n*Element, type=C3D8R\n"
                                         "5, 1, 2, 3, 4, 5, 6, 7, 8\n*Element, type=C3D4\n9, 11, 12, 13, 14\n"));
    auto result = run_program({"--batch", "--quiet", "--whole-model", "--split", "--map", "model.inp"}, "", dir.path());
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(dir.read("model.elem.map"),
              "position,instance,label,type,parent\r\n1,,5,C3D8R,\r\n2,,9,C3D4,9\r\n3,,9,C3D4,9\r\n4,,9,C3D4,9\r\n"
              "5,,9,C3D4,9\r\n");
    const std::string nodes = dir.read("model.node.map");
    EXPECT_NE(nodes.find("\r\n12,,,14\r\n13,,,\r\n"), std::string::npos) << nodes;
    EXPECT_TRUE(nodes.ends_with("\r\n23,,,\r\n")) << nodes;
}

// Without --split, the whole model keeps its rules: a tetrahedron is left
// out.
TEST(Split, WithoutItTetrahedraAreLeftOut) {
    Conversion run =
        convert(with_material(std::string(unit_tet_nodes) + "*Element, type=C3D4\n1, 1, 2, 3, 4\n"), {"--whole-model"});
    EXPECT_EQ(run.elem, "");
    EXPECT_NE(run.result.out.find("1 element of type C3D4 left out"), std::string::npos) << run.result.out;
}

}  // namespace
