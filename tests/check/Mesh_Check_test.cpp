// The mesh check of whole runs (--check): its section on small decks with
// one case of each finding, counted by hand; its problems and its status;
// the names of the elements in both modes; the mesh files the same with and
// without it; its arrays in the VTK file and its colours in the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Child_Process.hpp"

namespace {

using test_support::run_program;
using test_support::Scratch_Directory;

// The console lines from the one that begins with `first` on, each without
// the list-directed leading blank and its CR LF, up to the closing lines.
std::vector<std::string> section(const std::string& out, const std::string& first) {
    std::vector<std::string> lines;
    bool in = false;
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find("\r\n", at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        at = end + 2;
        if (!line.empty() && line[0] == ' ') line.erase(0, 1);
        if (line.rfind(first, 0) == 0) in = true;
        if (line == "    Congratulations, the conversion is complete!" || line.rfind("    Saving", 0) == 0) in = false;
        if (in && line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// A plane deck: element 11 a unit square, 12 a bow tie (its last two nodes
// swapped), 13 collapsed (node 6 twice: a right triangle of sides 1),
// 14 element 11's nodes in another order, 15 naming node 99, which no line
// defines (node number 0). Node 7 stands on node 5; node 8 is used by none.
const char* plane_deck =
    "*Node\n1, 0., 0.\n2, 1., 0.\n3, 2., 0.\n4, 0., 1.\n5, 1., 1.\n6, 2., 1.\n7, 1., 1.\n8, 9., 9.\n"
    "*Element, type=CPS4\n11, 1, 2, 5, 4\n12, 2, 6, 3, 5\n13, 2, 3, 6, 6\n14, 5, 4, 1, 2\n15, 2, 3, 6, 99\n"
    "*Elset, elset=A, generate\n11, 15, 1\n";

TEST(Mesh_Check, SectionOfAPlaneDeck) {
    Scratch_Directory dir;
    dir.write("model.inp", plane_deck);
    auto plain = run_program({"--batch", "model.inp"}, "", dir.path());
    const std::string node = dir.read("model.node"), elem = dir.read("model.elem");
    auto result = run_program({"--batch", "--check", "model.inp"}, "", dir.path());
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(dir.read("model.node"), node);
    EXPECT_EQ(dir.read("model.elem"), elem);
    // Four elements measured (15 names no node): scaled Jacobians 1, 0 (a
    // bow tie has no normal at its centre), 1 / sqrt(2) * 2 / sqrt(3)
    // (the triangle) and 1; ranks 1, 2, 3 of 0, 0, 0.816497, 1, ... .
    const std::vector<std::string> expected = {
        "    Checking the mesh as written....",
        "    Element quality of 4 quadrilaterals (minimum, quartiles, maximum; outside the acceptable range):",
        "    scaled Jacobian:                   0            0     0.816497            1            1   outside 0.3 to "
        "1: 1 (25.0 %)",
        "    Jacobian:                          0            0            1            1            1   below 0: 0 "
        "(0.0 %)",
        "    edge ratio:                        1            1            1      1.41421        1e+30   outside 1 to "
        "1.3: 2 (50.0 %)",
        "    aspect ratio:                      1            1            1      1.70711      2.41421   outside 1 to "
        "1.3: 2 (50.0 %)",
        "    skew:                              0            0            0            0     0.447214   outside 0 to "
        "0.5: 0 (0.0 %)",
        "    warpage:                          -1           -1        1e-30            1            1",
        "    area:                              0            0          0.5            1            1   below 0: 0 "
        "(0.0 %)",
        "    Invalid elements (Jacobian not positive at a Gauss point): 1",
        "      element 12 (record 2): scaled Jacobian 0",
        "    Corner-negative elements (valid, Jacobian not positive at a corner): 1",
        "      element 13 (record 3): scaled Jacobian 0.816497",
        "    Nodes that no element uses: 2 of 8 (25.0 %)",
        "    Nodes at an earlier node (closer than 1e-10 of the model's diagonal): 1",
        "      the first: node record 7 at node record 5",
        "    Elements with the nodes of an earlier element: 1 (the first: element 14 repeats element 11)",
        "    Elements with node number 0: 1",
        "    Collapsed elements (a node named twice): 1",
        "    Note :: 1 element is invalid: the Jacobian is not positive at a Gauss point (the worst: element 12)",
        "    Note :: 1 element names node number 0 (the first: element 15)",
        "    Note :: 1 element names one node twice (the first: element 13)",
    };
    EXPECT_EQ(section(result.out, "    Checking the mesh"), expected);
    // Before the check, the run is the run without it.
    EXPECT_EQ(result.out.substr(0, result.out.find("     Checking")),
              plain.out.substr(0, plain.out.find("  \r\n     Congrat")));

    // With --quiet, the problems alone.
    result = run_program({"--batch", "--quiet", "--check", "model.inp"}, "", dir.path());
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(section(result.out, "    Note :: 1 element is invalid"),
              std::vector<std::string>(expected.end() - 3, expected.end()));
}

TEST(Mesh_Check, FindingsThatAreNoProblem) {
    // Two unit squares with the same corners, one named by a node that
    // stands on another (so the elements differ as node sets), and a node
    // that no element uses: reported, and the status stays 0.
    Scratch_Directory dir;
    dir.write("model.inp",
              "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n5, 1., 1.\n6, 5., 5.\n"
              "*Element, type=CPS4\n1, 1, 2, 3, 4\n2, 1, 2, 5, 4\n");
    auto result = run_program({"--batch", "--check", "model.inp"}, "", dir.path());
    EXPECT_EQ(result.status, 0) << result.out;
    const auto lines = section(result.out, "    Nodes that no element uses");
    const std::vector<std::string> expected = {
        "    Nodes that no element uses: 1 of 6 (16.7 %)",
        "    Nodes at an earlier node (closer than 1e-10 of the model's diagonal): 1",
        "      the first: node record 5 at node record 3",
        "    Elements with the nodes of an earlier element: 0",
        "    Elements with node number 0: 0",
        "    Collapsed elements (a node named twice): 0",
    };
    EXPECT_EQ(lines, expected);
}

// The node file is read for the check while the elements are extracted: an
// element stage that fails prints no section, and the next deck of the run
// gets its own.
TEST(Mesh_Check, NoSectionAfterAFailedElementStage) {
    Scratch_Directory dir;
    const std::string nodes = "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element, type=CPS4\n";
    dir.write("bad.inp", nodes + "1, 1, 2, 3, 99999999999\n");
    dir.write("good.inp", nodes + "1, 1, 2, 3, 4\n");
    auto result = run_program({"--batch", "--check", "bad.inp", "good.inp"}, "", dir.path());
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_NE((result.out + result.err).find("Integer overflow"), std::string::npos) << result.out << result.err;
    const std::size_t first = result.out.find("Checking the mesh as written");
    ASSERT_NE(first, std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Checking the mesh as written", first + 1), std::string::npos) << result.out;
    EXPECT_LT(result.out.find("good.elem"), first) << result.out;
    EXPECT_EQ(section(result.out, "    Element quality")[0],
              "    Element quality of 1 quadrilateral (minimum, quartiles, maximum; outside the acceptable range):");
}

// Four rectangles of width 1 and heights 1.000004999, 1.0000049999,
// 1.0000050001 and 1.000005001 (their areas and Jacobians): one float
// (1 + 42 * 2^-23) holds all four, whose values print as 1 (the first two)
// and as 1.00001 (the last two) to six digits. Ranks 1, 2, 3.
TEST(Mesh_Check, QuartilesThatOneFloatHolds) {
    Scratch_Directory dir;
    std::string deck = "*Node\n";
    const char* heights[] = {"1.000004999", "1.0000049999", "1.0000050001", "1.000005001"};
    for (int i = 0; i < 4; ++i) {
        const std::string x0 = std::to_string(2 * i) + ".", x1 = std::to_string(2 * i + 1) + ".";
        const int n = 4 * i;
        deck += std::to_string(n + 1) + ", " + x0 + ", 0.\n" + std::to_string(n + 2) + ", " + x1 + ", 0.\n" +
                std::to_string(n + 3) + ", " + x1 + ", " + heights[i] + "\n" + std::to_string(n + 4) + ", " + x0 +
                ", " + heights[i] + "\n";
    }
    deck += "*Element, type=CPS4\n1, 1, 2, 3, 4\n2, 5, 6, 7, 8\n3, 9, 10, 11, 12\n4, 13, 14, 15, 16\n";
    dir.write("model.inp", deck);
    auto result = run_program({"--batch", "--check", "model.inp"}, "", dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = section(result.out, "    Element quality");
    const std::string values = "            1            1            1      1.00001      1.00001   below 0: 0 (0.0 %)";
    auto line = [&](const std::string& start) {
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0) return l;
        return std::string();
    };
    EXPECT_EQ(line("    Jacobian:"), "    Jacobian:              " + values);
    EXPECT_EQ(line("    area:"), "    area:                  " + values);
}

TEST(Mesh_Check, WholeModelNamesInstancesAndLabels) {
    // A part of two elements, the second a bow tie, placed twice: the right
    // instance's left nodes stand on the left instance's right nodes.
    Scratch_Directory dir;
    dir.write("model.inp",
              "*Part, name=P\n*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n5, 2., 0.\n6, 2., 1.\n"
              "*Element, type=CPS4R\n1, 1, 2, 3, 4\n2, 2, 6, 5, 3\n*End Part\n*Assembly, name=A\n"
              "*Instance, name=LEFT, part=P\n*End Instance\n*Instance, name=RIGHT, part=P\n2., 0., 0.\n*End Instance\n"
              "*End Assembly\n");
    auto result = run_program({"--batch", "--whole-model", "--check", "model.inp"}, "", dir.path());
    EXPECT_EQ(result.status, 3);
    const auto lines = section(result.out, "    Invalid elements");
    const std::vector<std::string> expected = {
        "    Invalid elements (Jacobian not positive at a Gauss point): 2",
        "      element LEFT.2 (record 2): scaled Jacobian 0",
        "      element RIGHT.2 (record 4): scaled Jacobian 0",
        "    Corner-negative elements (valid, Jacobian not positive at a corner): 0",
        "    Nodes that no element uses: 0 of 12 (0.0 %)",
        "    Nodes at an earlier node (closer than 1e-10 of the model's diagonal): 2",
        "      2 of RIGHT at nodes of LEFT",
        "      the first: node record 7 at node record 5",
        "    Elements with the nodes of an earlier element: 0",
        "    Elements with node number 0: 0",
        "    Collapsed elements (a node named twice): 0",
        "    Note :: 2 elements are invalid: the Jacobian is not positive at a Gauss point (the worst: element LEFT.2)",
    };
    EXPECT_EQ(lines, expected);
}

TEST(Mesh_Check, ViewsShowTheQuality) {
    Scratch_Directory dir;
    dir.write("model.inp", plane_deck);
    auto result = run_program({"--batch", "--check", "--vtu", "q.vtu", "model.inp"}, "", dir.path());
    EXPECT_EQ(result.status, 3);
    const std::string vtu = dir.read("q.vtu");
    for (const char* name : {"scaled_jacobian", "jacobian", "edge_ratio", "aspect_ratio", "skew", "warpage", "area"})
        EXPECT_NE(vtu.find(std::string("<DataArray type=\"Float64\" Name=\"") + name + "\""), std::string::npos) << name;
    EXPECT_NE(vtu.find("<DataArray type=\"UInt8\" Name=\"valid\""), std::string::npos);
    // Without --check, the file as before: no quality arrays.
    result = run_program({"--batch", "--vtu", "p.vtu", "model.inp"}, "", dir.path());
    EXPECT_EQ(dir.read("p.vtu").find("scaled_jacobian"), std::string::npos);
}

}  // namespace
