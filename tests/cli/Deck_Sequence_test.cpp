// Several decks in one run: each converted in its own section, a run-time
// error ending its deck only, the closing table and the largest status.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Child_Process.hpp"
#include "Transcript.hpp"

namespace {

using namespace test_support;

const std::string clean_deck =
    "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n"
    "*Element, type=CPS4R\n1, 1, 2, 3, 4\n*Elset, elset=all, generate\n1, 1, 1\n";
const std::string clean_node =
    "  0.000000000000E+00  0.000000000000E+00\r\n"
    "  0.100000000000E+01  0.000000000000E+00\r\n"
    "  0.100000000000E+01  0.100000000000E+01\r\n"
    "  0.000000000000E+00  0.100000000000E+01\r\n";
const std::string clean_elem = "         1         2         3         4         1\r\n";
// A node line with too few items: converted, with a problem.
const std::string problem_deck = "*Node\n1, 0., 0.\n2, 1.\n3, 1., 1.\n*Element, type=CPS4R\n1, 1, 2, 3, 1\n";
// A coordinate that is no number: a run-time error.
const std::string bad_number_deck = "*Node\n1, 0., x\n";

struct Sequence_Case {
    std::string name;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> table;    // the closing table's lines, its head first; empty: no table
    std::vector<std::string> written;  // files the run leaves besides the decks
};

TEST(Deck_Sequence, MixedStatusesAndTheTable) {
    const Sequence_Case cases[] = {
        {"clean and missing",
         {"--batch", "a.inp", "missing.inp"},
         2,
         {"    Deck                Nodes      Elements  Status",
          "    a.inp                   4             1  0 converted",
          "    missing.inp             -             -  2 run-time error"},
         {"a.node", "a.elem"}},
        {"every status",
         {"a.inp", "bad.inp", "p.inp", "missing.inp", "--batch"},
         3,
         {"    Deck                Nodes      Elements  Status",
          "    a.inp                   4             1  0 converted",
          "    bad.inp                 -             -  2 run-time error",
          "    p.inp                   3             1  3 converted with problems",
          "    missing.inp             -             -  2 run-time error"},
         {"a.node", "a.elem", "p.node", "p.elem"}},
        {"clean twice, the suffix in upper case",
         {"--batch", "--ignore", "a.inp", "UP.INP"},
         0,
         {"    Deck           Nodes      Elements  Status", "    a.inp              4             1  0 converted",
          "    UP.INP             4             1  0 converted"},
         {"a.node", "a.elem", "UP.node", "UP.elem"}},
        {"one deck: no table", {"--batch", "a.inp"}, 0, {}, {"a.node", "a.elem"}},
        {"quiet: no banner, no table", {"--batch", "--quiet", "a.inp", "p.inp"}, 3, {}, {"a.node", "p.elem"}},
        // The whole model: a deck without elements is a deck with a problem.
        {"whole model, no elements",
         {"--batch", "--whole-model", "a.inp", "nodes.inp"},
         3,
         {"    Deck              Nodes      Elements  Status",
          "    a.inp                 4             1  3 converted with problems",
          "    nodes.inp             1             0  3 converted with problems"},
         {"a.node", "nodes.node"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch_Directory dir;
        dir.write("a.inp", clean_deck);
        dir.write("UP.INP", clean_deck);
        dir.write("p.inp", problem_deck);
        dir.write("bad.inp", bad_number_deck);
        dir.write("nodes.inp", "*Node\n1, 0., 0.\n");
        auto result = run_program(c.arguments, "", dir.path());
        EXPECT_EQ(result.status, c.status);
        std::string table;
        if (!c.table.empty()) {
            for (const auto& row : c.table) table += line(row);
            table += line(" ");
        }
        // The banner once (none when quiet), the sections, then the table.
        const bool quiet = std::find(c.arguments.begin(), c.arguments.end(), "--quiet") != c.arguments.end();
        EXPECT_EQ(result.out.starts_with(banner()), !quiet) << result.out;
        EXPECT_EQ(result.out.find(banner(), 1), std::string::npos);
        if (!table.empty()) {
            EXPECT_TRUE(result.out.ends_with(table)) << result.out;
        } else {
            EXPECT_EQ(result.out.find("    Deck "), std::string::npos) << result.out;
        }
        // The files of the clean decks byte for byte, the others there.
        for (const auto& name : c.written) {
            if (name.starts_with("a.") || name.starts_with("UP."))
                EXPECT_EQ(dir.read(name), name.ends_with(".node") ? clean_node : clean_elem) << name;
            else EXPECT_TRUE(dir.exists(name)) << name;
        }
        EXPECT_FALSE(dir.exists("bad.node.part"));
        EXPECT_FALSE(dir.exists("bad.elem"));
    }
}

// Each deck's section begins where a single deck's run begins after the
// banner, and ends with the closing lines; the pause comes once, at the end.
TEST(Deck_Sequence, SectionsAndOnePause) {
    Scratch_Directory dir;
    dir.write("a.inp", clean_deck);
    dir.write("b.inp", clean_deck);
    auto result = run_program({"a.inp", "b.inp"}, "\n", dir.path());
    EXPECT_EQ(result.status, 0);
    const std::string section_end = line(" ") + line("    Congratulations, the conversion is complete!") + line(" ");
    auto section = [&](const std::string& base) {
        return replaced(opening(base), banner(), "") + node_stage(2, 4) + element_stage(2, 1, 4) + section_end;
    };
    const std::string expected = banner() + section("a") + section("b") +
                                 line("    Deck          Nodes      Elements  Status") +
                                 line("    a.inp             4             1  0 converted") +
                                 line("    b.inp             4             1  0 converted") + line(" ") +
                                 line("    Press any key to exit Abaqus2Morvex.");
    EXPECT_EQ(result.out, expected);
    // Standard input at its end at the one pause: the run-time error of the
    // closing pause, as for one deck; the files stay.
    auto ended = run_program({"a.inp", "b.inp"}, "", dir.path());
    EXPECT_EQ(ended.status, 2);
    EXPECT_NE(ended.err.find("End of file"), std::string::npos) << ended.err;
    EXPECT_EQ(dir.read("b.elem"), clean_elem);
}

}  // namespace
