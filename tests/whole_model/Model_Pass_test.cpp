// The whole model read once (the test entry's switch makes any deck take
// that reading): hand decks of what the plan of that reading rests on, and
// of what makes a deck go the general way, give what the two readings give;
// the stage that the progress line shows tells which reading ran. Writes
// that fail leave the files of an earlier run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Child_Process.hpp"

using namespace test_support;

namespace {

// Under a launcher (Wine) the limits of a Linux child do not reach the program.
bool under_launcher() {
    const char* launcher = std::getenv("A2M_LAUNCHER");
    return launcher != nullptr && *launcher != '\0';
}

const std::string once_stage = "Reading the mesh and writing both files: ";
const std::string twice_stage = "Writing the node file: ";

const std::string square_part =
    "*Part, name=P\n*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element, type=CPS4R\n1, 1, 2, 3, 4\n"
    "*Elset, elset=E, generate\n1, 1, 1\n*Solid Section, elset=E, material=M\n*End Part\n";

struct Case {
    const char* what;
    std::string deck;
    bool read_once;  // the reading once runs to its end
    std::vector<std::string> options = {};
};

const Case cases[] = {
    {"a part placed twice, the second moved and turned",
     square_part +
         "*Assembly, name=A\n*Instance, name=I1, part=P\n*End Instance\n*Instance, name=I2, part=P\n 10., 0., 0.\n"
         " 10., 0., 0., 10., 0., 1., 90.\n*End Instance\n*End Assembly\n*Material, name=M\n",
     true},
    {"the elements of an instance named by a set of the assembly, sets as materials",
     square_part +
         "*Assembly, name=A\n*Instance, name=I1, part=P\n*End Instance\n*Instance, name=I2, part=P\n*End Instance\n"
         "*Elset, elset=Grip, instance=I2\n1\n*End Assembly\n*Material, name=M\n",
     true,
     {"--materials", "elsets"}},
    {"nodes given after the elements that use them",
     "*Node\n1, 0., 0.\n2, 1., 0.\n*Element, type=CPS4R, \n1, 1, 2, 3, 4\n2, 2, 5, 6, 3\n*Node\n3, 1., 1.\n"
     "4, 0., 1.\n5, 2., 0.\n6, 2., 1.\n",
     true},
    {"solid elements in two blocks, nodes in a cylindrical system under a *System",
     "*System\n1., 2., 3.\n*Node, system=C\n1, 1., 0., 0.\n2, 1., 90., 0.\n3, 2., 45., 1.\n4, 1., 180., 1.\n"
     "5, 1., 0., 2.\n6, 1., 90., 2.\n7, 2., 45., 3.\n8, 1., 180., 3.\n*Element, type=C3D8R\n1, 1, 2, 3, 4, 5, 6, 7, 8\n"
     "*Element, type=C3D8\n2, 5, 6, 7, 8, 1, 2, 3, 4\n",
     true},
    {"an element node named by no node, a node label given twice, a node off the plane",
     "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n3, 5., 5.\n5, 0., 1., 0.5\n*Element, type=CPS4R\n1, 1, 2, 3, 9\n"
     "2, 1, 2, 3, 5\n",
     true},
    {"element labels that skip one: the materials need the labels read",
     "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element, type=CPS4R\n1, 1, 2, 3, 4\n3, 2, 3, 4, 1\n"
     "*Elset, elset=E\n3\n*Solid Section, elset=E, material=M\n*Material, name=M\n",
     false},
    {"an element record going on in the next line: fewer rows than lines",
     "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element, type=CPS4R\n1, 1, 2,\n 3, 4\n2, 2, 3, 4, 1\n", false},
    {"node labels that do not run on, given after the elements",
     "*Node\n1, 0., 0.\n*Element, type=CPS4R\n1, 1, 2, 3, 4\n*Node\n2, 1., 0.\n4, 0., 1.\n3, 1., 1.\n", false},
    {"a node line that cannot be read", "*Node\n1, 0., 0.\n2, 1., x\n*Element, type=CPS4R\n1, 1, 2, 2, 1\n", false},
};

TEST(Model_Pass, HandDecksGiveWhatTheTwoReadingsGive) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"--batch", "--whole-model", "--map", "-i", "model.inp"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        Scratch_Directory one, two;
        for (const Scratch_Directory* dir : {&one, &two}) {
            dir->write("model.inp", c.deck);
            dir->write("model.node", "earlier nodes\r\n");
            dir->write("model.elem", "earlier elements\r\n");
        }
        Run_Options once, twice;
        once.environment = {"A2M_WHOLE_MODEL_READING=once", "A2M_PROGRESS_DELAY=0"};
        twice.environment = {"A2M_WHOLE_MODEL_READING=twice"};
        std::vector<std::string> shown = arguments;
        shown.insert(shown.begin() + 1, "--progress");
        auto a = run_program(shown, "", one.path(), once);
        auto b = run_program(arguments, "", two.path(), twice);
        // A deck that turns out not to suit the reading once is read twice
        // after it; a deck that cannot be read ends in the first reading.
        if (a.status != 2) {
            EXPECT_NE(a.err.find(once_stage), std::string::npos) << a.err;
            EXPECT_EQ(a.err.find(twice_stage) == std::string::npos, c.read_once) << a.err;
        }
        EXPECT_EQ(a.status, b.status) << a.err;
        EXPECT_EQ(a.err.find("unknown option"), std::string::npos) << a.err;
        EXPECT_EQ(a.out, b.out);
        if (a.status == 2) {
            EXPECT_EQ(a.err.substr(a.err.find("At ")), b.err.substr(b.err.find("At ")));
        }
        for (const char* name : {"model.node", "model.elem", "model.node.map", "model.elem.map"})
            EXPECT_EQ(one.read(name), two.read(name)) << name;
        // No new file is left behind.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(one.path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [](const std::string& name) { return name.find(".part-") != std::string::npos; }),
                  0);
    }
}

TEST(Model_Pass, APartPlacedTwiceIsWrittenTwice) {
    // Each instance's records at its own place: the nodes of the second
    // turned by 90 degrees about z through (10, 0, 0), its elements
    // numbered after the first's nodes.
    Scratch_Directory dir;
    dir.write("model.inp", cases[0].deck);
    Run_Options once;
    once.environment = {"A2M_WHOLE_MODEL_READING=once"};
    auto result = run_program({"--batch", "--whole-model", "-i", "model.inp"}, "", dir.path(), once);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.read("model.node"), crlf("  0.000000000000E+00  0.000000000000E+00\n"
                                           "  0.100000000000E+01  0.000000000000E+00\n"
                                           "  0.100000000000E+01  0.100000000000E+01\n"
                                           "  0.000000000000E+00  0.100000000000E+01\n"
                                           "  0.100000000000E+02  0.000000000000E+00\n"
                                           "  0.100000000000E+02  0.100000000000E+01\n"
                                           "  0.900000000000E+01  0.100000000000E+01\n"
                                           "  0.900000000000E+01  0.000000000000E+00\n"));
    EXPECT_EQ(dir.read("model.elem"), crlf("         1         2         3         4         1\n"
                                           "         5         6         7         8         1\n"));
}

// A plane deck of `nodes` nodes and `elements` elements over the first four.
std::string plane_deck(int nodes, int elements) {
    std::string deck = "*Node\n";
    char line[96];
    for (int n = 1; n <= nodes; ++n) {
        std::snprintf(line, sizeof line, "%d, %d.5, 1.25\n", n, n);
        deck += line;
    }
    deck += "*Element, type=CPS4R\n";
    for (int e = 1; e <= elements; ++e) {
        std::snprintf(line, sizeof line, "%d, 1, 2, 3, 4\n", e);
        deck += line;
    }
    return deck;
}

TEST(Model_Pass, LabelsThatSkipInALaterStretchGiveWhatTheTwoReadingsGive) {
    // Over small windows a block is read in many stretches, each placed by
    // its labels as soon as it is read. A node label that skips, or comes
    // twice, in the middle of the block places the stretches after it at
    // other rows: the block is read again in order and gives the same files
    // in one reading. An element label that skips sends the deck to the two
    // readings.
    auto deck = [](int skipped_node, int repeated_node, int skipped_element) {
        std::string text = "*Node\n";
        char line[96];
        for (int n = 1, label = 1; n <= 3000; ++n, ++label) {
            if (label == skipped_node) ++label;
            if (n == repeated_node) --label;
            std::snprintf(line, sizeof line, "%d, %d.5, %d.25\n", label, n, n % 7);
            text += line;
        }
        text += "*Element, type=CPS4R\n";
        for (int e = 1, label = 1; e <= 2500; ++e, ++label) {
            if (label == skipped_element) ++label;
            std::snprintf(line, sizeof line, "%d, %d, %d, %d, %d\n", label, e, e + 1, e + 3, e + 2);
            text += line;
        }
        return text;
    };
    const struct {
        const char* what;
        std::string deck;
        bool read_once;
    } decks[] = {
        {"node labels running on", deck(0, 0, 0), true},
        {"a node label skipped", deck(1700, 0, 0), true},
        {"a node label given twice", deck(0, 2200, 0), true},
        {"an element label skipped", deck(0, 0, 1900), false},
    };
    for (const auto& d : decks) {
        SCOPED_TRACE(d.what);
        Scratch_Directory one, two;
        one.write("model.inp", d.deck);
        two.write("model.inp", d.deck);
        Run_Options once, twice;
        once.environment = {"A2M_WHOLE_MODEL_READING=once", "A2M_WINDOW_BYTES=2048", "A2M_PROGRESS_DELAY=0"};
        twice.environment = {"A2M_WHOLE_MODEL_READING=twice"};
        auto a = run_program({"--batch", "--progress", "--whole-model", "-i", "model.inp"}, "", one.path(), once);
        auto b = run_program({"--batch", "--whole-model", "-i", "model.inp"}, "", two.path(), twice);
        EXPECT_EQ(a.status, b.status) << a.err;
        EXPECT_NE(a.err.find(once_stage), std::string::npos) << a.err;
        EXPECT_EQ(a.err.find(twice_stage) == std::string::npos, d.read_once) << a.err;
        EXPECT_EQ(a.out, b.out);
        for (const char* name : {"model.node", "model.elem"}) EXPECT_EQ(one.read(name), two.read(name)) << name;
    }
}

TEST(Model_Pass, WritesThatFailLeaveTheEarlierFiles) {
    if (under_launcher()) GTEST_SKIP() << "a file size limit rests on Linux";
    // Both files are written in the one reading; a write that fails is
    // reported where its file is saved. A node file that fails leaves both
    // earlier files; an element file that fails past the new node file
    // leaves the earlier element file empty.
    struct Fault {
        const char* what;
        int nodes, elements;
        const char* failing;
    };
    const Fault faults[] = {
        {"node file", 2000, 10, "model.node"},      // 84,000 bytes of nodes
        {"element file", 100, 2000, "model.elem"},  // 4,200 of nodes, 104,000 of elements
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        Scratch_Directory dir;
        dir.write("model.inp", plane_deck(f.nodes, f.elements));
        dir.write("model.node", "earlier nodes\r\n");
        dir.write("model.elem", "earlier elements\r\n");
        Run_Options options;
        options.environment = {"A2M_WHOLE_MODEL_READING=once", "A2M_WINDOW_BYTES=4096"};
        options.file_size_limit = 64 << 10;
        auto result = run_program({"--whole-model", "-i", "model.inp"}, "\n", dir.path(), options);
        const std::string path = std::filesystem::canonical(dir.path()).string() + "/" + f.failing;
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find("Cannot write file '" + path + "': File too large"), std::string::npos) << result.err;
        const bool nodes_fail = std::string(f.failing) == "model.node";
        EXPECT_TRUE(result.out.ends_with(nodes_fail ? "    Saving node file to *.node....\r\n"
                                                    : "    Saving elem file to *.elem....\r\n"))
            << result.out;
        if (nodes_fail) EXPECT_EQ(dir.read("model.node"), "earlier nodes\r\n");
        else EXPECT_EQ(dir.read("model.node").size(), static_cast<std::size_t>(f.nodes) * 42);
        EXPECT_EQ(dir.read("model.elem"), nodes_fail ? "earlier elements\r\n" : "");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"model.elem", "model.inp", "model.node"}));
    }
}

}  // namespace
