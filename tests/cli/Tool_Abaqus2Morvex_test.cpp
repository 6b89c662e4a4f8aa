// End-to-end runs of the built program in a scratch directory: standard
// output, both files and the exit status, byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "Child_Process.hpp"
#include "Transcript.hpp"

namespace {

using namespace test_support;

// Runs the built converter on small decks, each in its own scratch directory, and compares what it
// prints, the files it leaves and its exit status with expected text. Most tests fill a table of
// Run_Case and hand each entry to check_run; those that need earlier files, special files or a
// shell drive the program themselves. Expected transcripts are joined from stage texts and then
// patched with replaced() where a report or note belongs. Status 0 is a clean run, 3 a run that
// reached its end despite a problem in the deck, 2 a run that broke off or ran out of input. The
// standard input must hold one line for each pause: one per error report and one at the close.
const std::string plane_deck =
    "*Heading\n"
    "*Node\n"
    "1, 0., 0.\n"
    "2, 1., 0.\n"
    "3, 1., 1.\n"
    "4, 0., 1.\n"
    "5, 2., 0.\n"
    "6, 2., -1.5\n"
    "*Element, type=CPS4R\n"
    "1, 1, 2, 3, 4\n"
    "2, 2, 5, 6, 3\n"
    "*Elset, elset=Set-1, generate\n"
    " 1, 2, 1\n";

// One record per node line, without the label: columns of 20 characters, the mantissa below one,
// so 2. is written as 0.2E+01 and -1.5 as -0.15E+01. The IllegalLines test patches this text by
// its CR LF ends, so the line ends are part of the expectation.
const std::string plane_nodes = crlf(
    "  0.000000000000E+00  0.000000000000E+00\n"
    "  0.100000000000E+01  0.000000000000E+00\n"
    "  0.100000000000E+01  0.100000000000E+01\n"
    "  0.000000000000E+00  0.100000000000E+01\n"
    "  0.200000000000E+01  0.000000000000E+00\n"
    "  0.200000000000E+01 -0.150000000000E+01\n");

// Four node positions and then the material, in columns of ten; the element's own label is not
// written. The material is 1 on both because the deck's only element set runs from 1 to 2.
const std::string plane_elements = crlf(
    "         1         2         3         4         1\n"
    "         2         5         6         3         1\n");

// These two lines also serve as anchors: a test inserts a note after them with replaced(), which
// works only while the text equals the one in the stage transcripts.
const std::string no_nodes_line = line("    Error :: no legal nodes found in Abaqus *.inp file!");
const std::string no_elements_line = line("    Error :: no legal elements found in Abaqus *.inp file!");

// Two dimensions and 6 nodes, then 2 elements on those 6 nodes. Other spellings of the same deck
// must give exactly this transcript, which is why many cases share it.
const std::string plane_transcript = opening("model") + node_stage(2, 6) + element_stage(2, 2, 6) + closing();

// One run and everything it must leave behind. The defaults describe a clean run on model.inp, so
// a table entry only states what differs.
struct Run_Case {
    std::string name;
    std::string deck;
    std::string expected_out;
    // An empty string is another expectation than nullopt: it asks for a file without content, not
    // for no file.
    std::optional<std::string> node_file;  // nullopt: the file must not exist
    std::optional<std::string> elem_file;
    int status = 0;
    // A single line end answers the closing pause. A case whose run prints error reports needs one
    // more per report, otherwise the run meets the end of its input and leaves with status 2.
    std::string input = "\n";
    std::vector<std::string> arguments = {"-i", "model.inp"};
    std::string deck_name = "model.inp";
};

// Compares with EXPECT rather than ASSERT, so one failing run still shows its differences in
// output, status and both files together.
void check_run(const Run_Case& c) {
    SCOPED_TRACE(c.name);
    Scratch_Directory dir;
    dir.write(c.deck_name, c.deck);
    auto result = run_program(c.arguments, c.input, dir.path());
    EXPECT_EQ(result.out, c.expected_out);
    // The program's error text is added to the failure message, since it usually tells why the
    // status differs.
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.node_file) EXPECT_EQ(dir.read("model.node"), *c.node_file);
    else EXPECT_FALSE(dir.exists("model.node"));
    if (c.elem_file) EXPECT_EQ(dir.read("model.elem"), *c.elem_file);
    else EXPECT_FALSE(dir.exists("model.elem"));
}

// The same plane deck in several spellings must convert to the same bytes, so these cases reuse
// the plane constants and vary only the text of the deck.
TEST(Conversion, PlaneAndSolidDecks) {
    // The element starts with nodes 5 to 8, so an order sorted by number would show. The last
    // coordinate is written as -0. to carry a negative zero through to the node file.
    const std::string solid_deck =
        "*Node\n"
        "1, 0., 0., 0.\n2, 1., 0., 0.\n3, 1., 1., 0.\n4, 0., 1., 0.\n"
        "5, 0., 0., 1.\n6, 1., 0., 1.\n7, 1., 1., 1.\n8, 0., 1., -0.\n"
        "*Element, type=C3D8R\n"
        "1, 5, 6, 7, 8, 1, 2, 3, 4\n";
    // The expected records are built from doubles, with -0.0 in the last row to match the sign in
    // the deck.
    std::string solid_nodes;
    for (auto& row : std::vector<std::vector<double>>{
             {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, -0.0}})
        solid_nodes += node_record(row);
    // The solid deck has no element set, hence material 0. In the case of TABs the node stage
    // counts 7 lines, one of them illegal, and then breaks off before saving: the saving line is
    // taken out of the transcript, neither file may exist and the status is 2.
    const Run_Case cases[] = {
        {"plane", plane_deck, plane_transcript, plane_nodes, plane_elements},
        {"solid", solid_deck, opening("model") + node_stage(3, 8) + element_stage(3, 1, 8) + closing(), solid_nodes,
         element_record({5, 6, 7, 8, 1, 2, 3, 4}, 0)},
        {"CR LF line ends", replaced(plane_deck, "\n", "\r\n"), plane_transcript, plane_nodes, plane_elements},
        {"CR line ends", replaced(plane_deck, "\n", "\r"), plane_transcript, plane_nodes, plane_elements},
        {"last line without its end", plane_deck.substr(0, plane_deck.size() - 1), plane_transcript, plane_nodes,
         plane_elements},
        {"comments, blank and indented lines",
         "** comment\n\n   \n" +
             replaced(replaced(plane_deck, "*Element", "   ** indented comment\n   *Element"), "6, 2.", "\t6, 2."),
         plane_transcript, plane_nodes, plane_elements},
        // A line of TABs is content, not blank: here it is an illegal node
        // line of one item, and reading it finds no value.
        {"a line of TABs", replaced(plane_deck, "6, 2., -1.5\n", "6, 2., -1.5\n\t\t\n"),
         opening("model") + replaced(node_stage(2, 7, 1), line("    Saving node file to *.node...."), ""), std::nullopt,
         std::nullopt, 2},
    };
    for (const auto& c : cases) check_run(c);
}

// Covers both sides of the length limit for a line, with the rest of a cut line ended by LF or by
// CR.
TEST(Conversion, LinesAtTheCut) {
    // The node line's last value ends at column 256 (kept whole) or 257 (cut
    // after its 256th character, and the rest of the line skipped).
    auto node_line = [](int last_column) {
        // This start has 6 characters, and so has the ending ", 0.25" below.
        std::string text = "2, 0.5";
        // Blanks fill the gap so that the whole line is last_column long: for 256 that is 6 + 244
        // + 6. At 257 only the final 5 falls beyond the cut, and 0.25 is read as 0.2.
        text.append(static_cast<std::size_t>(last_column - 6 - 6), ' ');
        return text + ", 0.25";
    };
    // The tail holds the line end and, in one case, further items that must vanish with the cut.
    // Node 3 follows at once, so a remainder taken for a line of its own would change the node
    // count.
    auto deck = [&](int last_column, const std::string& tail) {
        return "*Node\n1, 0., 0.\n" + node_line(last_column) + tail + "3, 1., 1.\n*Element\n1, 1, 2, 3, 3\n";
    };
    // All three cases share this transcript: a cut line is reported neither as an error nor as an
    // illegal line, and the status stays 0.
    const std::string transcript = opening("model") + node_stage(2, 3) + element_stage(2, 1, 3) + closing();
    const std::string elements = element_record({1, 2, 3, 3}, 0);
    const Run_Case cases[] = {
        {"256 characters", deck(256, "\n"), transcript,
         node_record({0, 0}) + node_record({0.5, 0.25}) + node_record({1, 1}), elements},
        {"257 characters", deck(257, "\n"), transcript,
         node_record({0, 0}) + node_record({0.5, 0.2}) + node_record({1, 1}), elements},
        {"cut line with its own CR end", deck(257, ", 9, 9\r"), transcript,
         node_record({0, 0}) + node_record({0.5, 0.2}) + node_record({1, 1}), elements},
    };
    for (const auto& c : cases) check_run(c);
}

TEST(Conversion, IllegalLinesAndMissingBlocks) {
    // Each of these is a problem of the deck: the run goes to its end with
    // status 3. Elements of a deck without nodes name nodes that do not
    // exist: one more report, and node numbers 0.
    const std::string no_nodes_report =
        line("    Error :: 2 element lines refer to nodes that no *Node line defines, the first: \"1, 1, 2, 3, 4\"") +
        report_s();
    // The report on missing nodes comes before this line, so the cases split the element stage
    // here to put it in.
    const std::string saving_elements = line("    Saving elem file to *.elem....");
    // The number of line ends in each input follows the reports. A deck without node header gives
    // the message on no nodes, the one on missing nodes and the closing pause, so three; a deck
    // without element header gives one report and the close, so two. A node line cut to "3, 1."
    // still yields a record, with 0 for the missing coordinate, and an element line with a seventh
    // item keeps its first four nodes. In the mixed deck node 6 keeps two coordinates and stands
    // last, so the mesh is plane.
    const Run_Case cases[] = {
        {"node line with two items", replaced(plane_deck, "3, 1., 1.\n", "3, 1.\n"),
         opening("model") + node_stage(2, 6, 1) + element_stage(2, 2, 6) + closing(),
         replaced(plane_nodes, "  0.100000000000E+01  0.100000000000E+01\r\n",
                  "  0.100000000000E+01  0.000000000000E+00\r\n"),
         plane_elements, 3, "\n\n"},
        {"element line with six items", replaced(plane_deck, "1, 1, 2, 3, 4\n", "1, 1, 2, 3, 4, 7\n"),
         opening("model") + node_stage(2, 6) + element_stage(2, 2, 6, 1) + closing(), plane_nodes, plane_elements, 3,
         "\n\n"},
        // A header in another case is no header; a note says where it is.
        {"upper-case node header", replaced(plane_deck, "*Node", "*NODE"),
         replaced(opening("model") + node_stage(0, 0) +
                      replaced(element_stage(2, 2, 0), saving_elements, no_nodes_report + saving_elements) + closing(),
                  no_nodes_line,
                  no_nodes_line + line("    Note :: the deck has *NODE at line 2; keywords are matched in exact "
                                       "case: run with --ignore-case.")),
         "",
         crlf("         0         0         0         0         1\n"
              "         0         0         0         0         1\n"),
         3, "\n\n\n"},
        {"upper-case element header", replaced(plane_deck, "*Element", "*ELEMENT"),
         replaced(opening("model") + node_stage(2, 6) + element_stage(0, 0, 6) + closing(), no_elements_line,
                  no_elements_line + line("    Note :: the deck has *ELEMENT at line 9; keywords are matched in "
                                          "exact case: run with --ignore-case.")),
         plane_nodes, "", 3, "\n\n"},
        {"no significant line", "** only a comment\n\n",
         opening("model") + node_stage(0, 0) + element_stage(0, 0, 0) + closing(), "", "", 3, "\n\n\n"},
        // Node lines of three and four items: the last one decides.
        {"mixed node lines", replaced(replaced(plane_deck, ", 0.\n", ", 0., 0.\n"), ", 1.\n", ", 1., 0.\n"),
         plane_transcript, plane_nodes, plane_elements},
    };
    for (const auto& c : cases) check_run(c);
}

// A record of the element file, written with the C library's own integer
// formatting.
std::string elements_of(std::initializer_list<std::array<int, 5>> records) {
    std::string out;
    for (const auto& record : records) {
        // Five columns of ten, CR LF and the closing null take 53 characters; even five values of
        // eleven characters would fit.
        char text[64];
        std::snprintf(text, sizeof text, "%10d%10d%10d%10d%10d\r\n", record[0], record[1], record[2], record[3],
                      record[4]);
        out += text;
    }
    return out;
}

// Elements name nodes by label in the deck but by record number in the file. The cases try labels
// that are unordered, sparse, written as reals, repeated or missing, and a label that is not found
// becomes 0.
TEST(Conversion, ElementNodesAreNodeFilePositions) {
    // Four node lines with the given labels, at x = 1, 2, 3, 4; the element
    // file names each node by its record in the node file.
    auto deck = [](const std::array<const char*, 4>& labels, const std::string& elements) {
        // The x values follow the order of the lines, whatever the labels are, so one expected
        // node file serves every case and only the element file shows how labels were resolved.
        std::string text = "*Node\n";
        for (int k = 0; k < 4; ++k)
            text += std::string(labels[static_cast<std::size_t>(k)]) + ", " + std::to_string(k + 1) + "., 0.\n";
        return text + "*Element, type=CPS4R\n" + elements;
    };
    const std::string nodes = crlf(
        "  0.100000000000E+01  0.000000000000E+00\n"
        "  0.200000000000E+01  0.000000000000E+00\n"
        "  0.300000000000E+01  0.000000000000E+00\n"
        "  0.400000000000E+01  0.000000000000E+00\n");
    const std::string saving = line("    Saving elem file to *.elem....");
    auto clean = [&](int elements) {
        return opening("model") + node_stage(2, 4) + element_stage(2, elements, 4) + closing();
    };
    // Repeated labels are found while nodes are read, so their report stands before the node file
    // is saved.
    auto with_node_report = [&](const std::string& error, int elements) {
        return opening("model") +
               replaced(node_stage(2, 4), line("    Saving node file to *.node...."),
                        line(error) + report_s() + line("    Saving node file to *.node....")) +
               element_stage(2, elements, 4) + closing();
    };
    // Missing nodes can only show once elements are read, so this report stands before the element
    // file is saved.
    auto with_element_report = [&](const std::string& error, int elements) {
        return opening("model") + node_stage(2, 4) +
               replaced(element_stage(2, elements, 4), saving, line(error) + report_s() + saving) + closing();
    };
    const Run_Case cases[] = {
        {"labels in order", deck({"1", "2", "3", "4"}, "1, 1, 2, 3, 4\n2, 4, 3, 2, 1\n"), clean(2), nodes,
         elements_of({{1, 2, 3, 4, 0}, {4, 3, 2, 1, 0}})},
        {"a gap", deck({"1", "2", "4", "5"}, "1, 1, 2, 5, 4\n"), clean(1), nodes, elements_of({{1, 2, 4, 3, 0}})},
        {"shuffled", deck({"3", "1", "4", "2"}, "1, 1, 2, 3, 4\n"), clean(1), nodes, elements_of({{2, 4, 1, 3, 0}})},
        {"starting at 100", deck({"100", "101", "102", "103"}, "1, 100, 101, 102, 103\n"), clean(1), nodes,
         elements_of({{1, 2, 3, 4, 0}})},
        {"labels far apart", deck({"1", "2000000000", "5", "7"}, "1, 2000000000, 7, 5, 1\n"), clean(1), nodes,
         elements_of({{2, 4, 3, 1, 0}})},
        {"labels written as reals", deck({"2.", "1.0", "3e0", "4"}, "1, 1, 2, 3, 4\n"), clean(1), nodes,
         elements_of({{2, 1, 3, 4, 0}})},
        {"a label with a fraction is no label", deck({"1.5", "2", "3", "4"}, "1, 1, 2, 3, 4\n"),
         with_element_report(
             "    Error :: 1 element line refers to nodes that no *Node line defines, the first: \"1, 1, 2, 3, 4\"", 1),
         nodes, elements_of({{0, 2, 3, 4, 0}}), 3, "\n\n"},
        {"a label of the row's value after a fraction", deck({"1", "2", "2.000000000001", "3"}, "1, 1, 2, 3, 4\n"),
         with_element_report(
             "    Error :: 1 element line refers to nodes that no *Node line defines, the first: \"1, 1, 2, 3, 4\"", 1),
         nodes, elements_of({{1, 2, 4, 0, 0}}), 3, "\n\n"},
        {"a repeated label", deck({"1", "2", "2", "3"}, "1, 1, 2, 3, 2\n"),
         with_node_report(
             "    Error :: node label 2 stands on more than one *Node line; elements refer to its first line.", 1),
         nodes, elements_of({{1, 2, 4, 2, 0}}), 3, "\n\n"},
        {"two repeated labels", deck({"6", "5", "6", "5"}, "1, 5, 6, 5, 6\n"),
         with_node_report("    Error :: 2 node labels stand on more than one *Node line, the first: 6; elements refer "
                          "to the first line of each.",
                          1),
         nodes, elements_of({{2, 1, 2, 1, 0}}), 3, "\n\n"},
        {"element lines that name missing nodes",
         deck({"1", "2", "3", "4"}, "1, 1, 2, 3, 4\n2, 2, 9, 0, 3\n3, 7, 1, 2, 3\n"),
         with_element_report(
             "    Error :: 2 element lines refer to nodes that no *Node line defines, the first: \"2, 2, 9, 0, 3\"", 3),
         nodes, elements_of({{1, 2, 3, 4, 0}, {2, 0, 0, 3, 0}, {0, 1, 2, 3, 0}}), 3, "\n\n"},
        {"a missing node after shuffled labels", deck({"4", "3", "2", "1"}, "1, 1, 2, 3, 4\n2, 1, 2, 3, 5\n"),
         with_element_report(
             "    Error :: 1 element line refers to nodes that no *Node line defines, the first: \"2, 1, 2, 3, 5\"", 2),
         nodes, elements_of({{4, 3, 2, 1, 0}, {4, 3, 2, 0, 0}}), 3, "\n\n"},
    };
    for (const auto& c : cases) check_run(c);
}

TEST(Conversion, NodeCoordinatesOfEveryShape) {
    // Coordinates as decks write them, each line's fields against the C
    // library's reading of the same texts: short and long digit strings,
    // zeros of both signs, powers at the ends of the two-digit exponent and
    // beyond, and values that only the general reading takes.
    const std::vector<std::array<std::string, 3>> lines = {
        {"-16.5", "-7.75", "2.4032592773e-11"},
        {"-0e+00", "-0.", "-0"},
        {"0", ".0", "000123.4500"},
        {"123456789012", "-0.123456789012", "999999999999e-12"},
        {"1234567890123", "0.1234567890125", "9007199254740993"},
        {"1e-100", "9.99999999999e98", "1e99"},
        {"-1e-101", "0.999999999999e-99", "1.00000000000000"},
        {"123456789012345678901", "1e00005", "-1e-320"},
        {"1e308", "-4.9e-324", "0.000000000000000000001"},
        {"-14.249999411", "-7.7499997487", "5e-1"},
    };
    // The solid mesh's lines have three coordinates; of the plane mesh's,
    // every other has a third, which is read but not written.
    std::string solid = "*Node\n", plane = "*Node\n", solid_nodes, plane_nodes;
    // Both decks are built from the same rows. The spacing changes with every second row and the
    // line end with every third, so that number shapes meet different surroundings.
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string label = std::to_string(k + 1);
        const std::string comma = k % 2 == 0 ? ", " : ",";
        const std::string x_y = comma + lines[k][0] + comma + lines[k][1];
        const std::string z = comma + lines[k][2];
        double values[3];
        // The expected value comes from strtod on the very text put into the deck, so a faster
        // reading in the program must agree with it to the last written digit.
        for (int c = 0; c < 3; ++c) values[c] = std::strtod(lines[k][static_cast<std::size_t>(c)].c_str(), nullptr);
        solid += "  " + label + x_y + z + (k % 3 == 0 ? "  \r\n" : "\n");
        solid_nodes += node_record({values[0], values[1], values[2]});
        // The last row has an odd index and therefore no third coordinate. The last node line
        // decides the dimension, so an added row would turn this deck into a solid one unless the
        // pattern is changed too.
        plane += label + x_y + (k % 2 == 0 ? z : "") + "\n";
        plane_nodes += node_record({values[0], values[1]});
    }
    // Taken from the table so that the counts in the transcripts follow when rows are added.
    const int count = static_cast<int>(lines.size());
    const Run_Case cases[] = {
        {"solid", solid + "*Element, type=C3D8R\n1, 1, 2, 3, 4, 5, 6, 7, 8\n",
         opening("model") + node_stage(3, count) + element_stage(3, 1, count) + closing(), solid_nodes,
         element_record({1, 2, 3, 4, 5, 6, 7, 8}, 0)},
        {"plane", plane + "*Element, type=CPS4R\n1, 1, 2, 3, 4\n",
         opening("model") + node_stage(2, count) + element_stage(2, 1, count) + closing(), plane_nodes,
         element_record({1, 2, 3, 4}, 0)},
    };
    for (const auto& c : cases) check_run(c);
}

// Tries leading zeros, blanks and TABs around items, numbers outside the defined nodes and a
// missing final line end on lines of eight nodes.
TEST(Conversion, SolidElementLinesOfEveryShape) {
    // Twelve nodes 1 to 12 in order; element lines as the file may write
    // them, the last one at the end of the file without its line end.
    std::string deck = "*Node\n";
    std::string nodes;
    for (int k = 1; k <= 12; ++k) {
        deck += std::to_string(k) + ", " + std::to_string(k) + "., 0., 0.\n";
        nodes += node_record({static_cast<double>(k), 0, 0});
    }
    // The set stands before the elements it names and must still reach elements 2 to 4, which get
    // material 1. Of the element lines, 3 names node 13, 4 names -1, and 5 names both 2147483647
    // and 0; none of these is defined.
    deck +=
        "*Elset, elset=Middle, generate\n 2, 4, 1\n"
        "*Element, type=C3D8R\n"
        "1, 1, 2, 3, 4, 5, 6, 7, 8\n"
        "2, 01, 002, 3, 4, 5, 6, 7, 0000000012\n"
        "3, 1, 2, 3, 4, 5, 6, 7, 13\n"
        "4, -1, 2, 3, 4, 5, 6, 7, 8\r\n"
        "5, 2147483647, 1, 1, 1, 1, 1, 1, 0\n"
        "  6,\t9 ,10, 11,12 ,1,2,3,4\t\n"
        "7, 2, 2 , 2, 2, 2, 2, 2, 2\n"
        "8, 12, 11, 10, 9, 8, 7, 6, 5";
    // Each undefined node becomes 0 in its own place while the rest of the record stays. Only the
    // second, third and fourth records carry material 1.
    const std::string elements =
        element_record({1, 2, 3, 4, 5, 6, 7, 8}, 0) + element_record({1, 2, 3, 4, 5, 6, 7, 12}, 1) +
        element_record({1, 2, 3, 4, 5, 6, 7, 0}, 1) + element_record({0, 2, 3, 4, 5, 6, 7, 8}, 1) +
        element_record({0, 1, 1, 1, 1, 1, 1, 0}, 0) + element_record({9, 10, 11, 12, 1, 2, 3, 4}, 0) +
        element_record({2, 2, 2, 2, 2, 2, 2, 2}, 0) + element_record({12, 11, 10, 9, 8, 7, 6, 5}, 0);
    const std::string saving = line("    Saving elem file to *.elem....");
    const std::string report = line(
                                   "    Error :: 3 element lines refer to nodes that no *Node line defines, the first: "
                                   "\"3, 1, 2, 3, 4, 5, 6, 7, 13\"") +
                               report_s();
    check_run(
        {"solid element lines", deck,
         opening("model") + node_stage(3, 12) + replaced(element_stage(3, 8, 12), saving, report + saving) + closing(),
         nodes, elements, 3, "\n\n"});
}

TEST(Conversion, FurtherBlocksAreNoted) {
    // Only the first *Node and the first *Element block are converted; every
    // later block of the same keyword is noted with its data lines. Keywords
    // that only begin the same way count for nothing.
    const std::string others =
        "*Node Output\nU, RF\n*Element Output, directions=YES\nS\n*Node Print\nU\n*NODE\n9, 9., 9.\n"
        "*Nodes\n9, 9., 9.\n*Elementset\n1\n";
    // The note on nodes follows the node count and the note on elements follows the DOF count, 12
    // for 6 nodes in the plane. Both lines are only anchors for the insertion below.
    const std::string count_lines_end = count_line("    Number of nodes: ", 6);
    const std::string dofs_end = count_line("    Number of DOFs: ", 12);
    // An empty note leaves its stage as it was.
    auto noted = [&](const std::string& node_note, const std::string& element_note) {
        std::string out = opening("model") + node_stage(2, 6) + element_stage(2, 2, 6) + closing();
        if (!node_note.empty()) out = replaced(out, count_lines_end, count_lines_end + line(node_note));
        if (!element_note.empty()) out = replaced(out, dofs_end, dofs_end + line(element_note));
        return out;
    };
    // A note asks for no pause, so the default single line of input is enough, but the status is
    // still 3. In the last case the node blocks hold 2 and 1 lines; the element blocks hold 1, 2
    // and 0, and an empty block still counts as a block. Blanks after the star or before the comma
    // do not hide a keyword.
    const Run_Case cases[] = {
        {"other keywords only", plane_deck + others, plane_transcript, plane_nodes, plane_elements},
        {"one more block of each",
         plane_deck + "*Node, nset=extra\n7, 5., 5.\n*Element, type=CPS4R\n3, 1, 2, 3, 4\n" + others,
         noted("    Note :: 1 more *Node block (1 node) is not converted: only the first block is; run with "
               "--whole-model.",
               "    Note :: 1 more *Element block (1 element) is not converted: only the first block is; run with "
               "--whole-model."),
         plane_nodes, plane_elements, 3},
        {"several more blocks, keywords with blanks",
         plane_deck + others + "* Node\n7, 5., 5.\n8, 6., 6.\n*Element , type=S4\n3, 1, 2, 3, 4\n" +
             "*Node\n9, 7., 7.\n*Element\n4, 1, 2, 3, 4\n5, 1, 2, 3, 4\n*Element\n*Elset, elset=x\n1, 2\n",
         noted("    Note :: 2 more *Node blocks (3 nodes) are not converted: only the first block is; run with "
               "--whole-model.",
               "    Note :: 3 more *Element blocks (3 elements) are not converted: only the first block is; run with "
               "--whole-model."),
         plane_nodes, plane_elements, 3},
    };
    for (const auto& c : cases) check_run(c);
}

// Materials are numbered in the order of the sets that count, not by name and not by every header
// met.
TEST(Conversion, MaterialsFromElementSets) {
    std::string deck = "*Node\n1, 0., 0.\n*Element\n";
    for (int e = 1; e <= 8; ++e) deck += std::to_string(e) + ", 1, 1, 1, 1\n";
    // A marks 1 to 4 with material 1. B, C and E take no number, so D is material 2 and overwrites
    // elements 3 and 4 as well as marking 5. F is material 3 and reaches only element 8. B, C, E
    // and G all name ranges that cover every element, so a set wrongly accepted would show at
    // once.
    deck +=
        "*Elset, elset=A, generate\n 1, 4, 2\n"           // material 1 on 1 to 4, step ignored
        "*Elset, elset=B, instance=Part-1-1\n 1, 8, 1\n"  // names an instance: skipped
        "*Elset, elset=C, INSTANCE=x\n 1, 8, 1\n"         // in any case
        "*Elset, elset=D\n 3, 5, 7, 8\n"                  // a plain list: first to second, 3 to 5
        "*ELSET, elset=E\n 1, 8\n"                        // not a header
        "*Elset, elset=F\n 8, 99, 1\n"                    // clipped to the elements there are
        "*Elset, elset=G\n 1, 100\n"                      // one comma: marks nothing
        "*Elset, elset=H\n";                              // last line: no range
    std::string elements;
    // Elements 6 and 7 lie in no accepted set and keep 0.
    const int materials[] = {1, 1, 2, 2, 2, 0, 0, 3};
    for (int m : materials) elements += element_record({1, 1, 1, 1}, m);
    check_run({"element sets", deck, opening("model") + node_stage(2, 1) + element_stage(2, 8, 1) + closing(),
               node_record({0, 0}), elements});
}

// The old files are longer than anything written here: the new node file has 6 records of 42
// characters, 252 in all, so a tail of the 5000 old ones would remain if the file were not cut.
TEST(Conversion, OutputFilesOfAnEarlierRun) {
    // A file that receives a record is cut to what this run wrote; one that
    // receives none is left empty, so that no earlier mesh is taken for
    // this one.
    struct Case {
        const char* what;
        std::string deck;
        std::string input;
        std::string node_file;
        std::string elem_file;
    };
    // The first deck still gives a full node file and one report; the second gives none of either
    // mesh part and two reports. The remaining line end answers the closing pause.
    const Case cases[] = {
        {"no element block", replaced(plane_deck, "*Element", "*ELEMENT"), "\n\n", plane_nodes, ""},
        {"no significant line", "** only a comment\n", "\n\n\n", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Directory dir;
        dir.write("model.inp", c.deck);
        dir.write("model.node", std::string(5000, 'x') + "old node content\r\n");
        dir.write("model.elem", std::string(5000, 'x'));
        auto result = run_program({"-i", "model.inp"}, c.input, dir.path());
        EXPECT_EQ(result.status, 3) << result.err;
        EXPECT_EQ(dir.read("model.node"), c.node_file);
        EXPECT_EQ(dir.read("model.elem"), c.elem_file);
    }
}

// A value that cannot be read stops the run at once with status 2, unlike a line with the wrong
// number of items, which is reported and passed over.
TEST(Conversion, UnreadableNumberEndsTheRun) {
    // An integer written as 5.0 is refused as a node number in an element line, although a label
    // on a node line may be written as a real.
    const std::string bad_element = replaced(plane_deck, "2, 2, 5, 6, 3", "2, 2, 5.0, 6, 3");
    Scratch_Directory dir;
    dir.write("model.inp", bad_element);
    auto result = run_program({"-i", "model.inp"}, "\n", dir.path());
    EXPECT_EQ(result.status, 2);
    // The output ends after the element count: the lines are counted first and their values read
    // afterwards.
    EXPECT_EQ(result.out, opening("model") + node_stage(2, 6) + line("    Extracting element nodes....") +
                              count_line("    Number of elements: ", 2));
    EXPECT_NE(result.err.find("Bad integer for item 3 in list input"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("line 2 of the *Element block"), std::string::npos) << result.err;
    EXPECT_TRUE(result.err.ends_with("Error termination.\r\n")) << result.err;
    // The nodes were saved before the element stage began, so their file is complete, while the
    // element file must not even have been created.
    EXPECT_EQ(dir.read("model.node"), plane_nodes);
    EXPECT_FALSE(dir.exists("model.elem"));

    Scratch_Directory node_dir;
    // Only node 2 matches, and its line becomes "2, 1., 0.,". The comma at the end promises one
    // more value, and reading it runs into the end of the line.
    node_dir.write("model.inp", replaced(plane_deck, "1., 0.", "1., 0.,"));
    result = run_program({"-i", "model.inp"}, "\n", node_dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("End of file"), std::string::npos) << result.err;
    EXPECT_FALSE(node_dir.exists("model.node"));
}

// Two ways for an output to fail: the file cannot be opened, or it opens and the writing fails.
// Both must end with status 2 and without the closing congratulations.
TEST(Conversion, OutputThatCannotBeWritten) {
    {
        Scratch_Directory dir;
        dir.write("model.inp", plane_deck);
        // A directory under the output's name cannot be opened for writing, whatever rights the
        // user running the tests has.
        ASSERT_EQ(mkdir(dir.file("model.node").c_str(), 0755), 0);
        auto result = run_program({"-i", "model.inp"}, "\n", dir.path());
        EXPECT_EQ(result.status, 2);
        // A Windows build under a launcher sees the directory under a drive
        // letter (Z:\tmp\...): only the file name and the reason are compared.
        const char* launcher = std::getenv("A2M_LAUNCHER");
        if (launcher != nullptr && *launcher != '\0')
            EXPECT_NE(result.err.find("/model.node': Is a directory"), std::string::npos) << result.err;
        else EXPECT_NE(result.err.find("Cannot open file '" + dir.path()), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("Congratulations"), std::string::npos);
    }
    {
        Scratch_Directory dir;
        dir.write("model.inp", plane_deck);
        // /dev/full can be opened, but each write to it fails for lack of space, so this reaches
        // the error path of writing rather than that of opening.
        ASSERT_EQ(symlink("/dev/full", dir.file("model.elem").c_str()), 0);
        auto result = run_program({"-i", "model.inp"}, "\n", dir.path());
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("Cannot write file"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("Congratulations"), std::string::npos);
        // The element file fails only after the node file was finished, which must stay intact.
        EXPECT_EQ(dir.read("model.node"), plane_nodes);
    }
}

TEST(Conversion, OutputsThatAreNotRegularFiles) {
    // A device or a named pipe takes the records in order and is never cut.
    const char* launcher = std::getenv("A2M_LAUNCHER");
    if (launcher != nullptr && *launcher != '\0') GTEST_SKIP() << "Wine has no devices and named pipes of Linux";
    {
        Scratch_Directory dir;
        dir.write("model.inp", plane_deck);
        // What goes to /dev/null cannot be read back, so the transcript and the element file show
        // that the run was not disturbed.
        ASSERT_EQ(symlink("/dev/null", dir.file("model.node").c_str()), 0);
        auto result = run_program({"-i", "model.inp"}, "\n", dir.path());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, plane_transcript);
        EXPECT_EQ(dir.read("model.elem"), plane_elements);
    }
    for (const char* name : {"model.node", "model.elem"}) {
        SCOPED_TRACE(name);
        Scratch_Directory dir;
        dir.write("model.inp", plane_deck);
        // Each file takes its turn as the pipe, and the other is written as a regular file.
        ASSERT_EQ(mkfifo(dir.file(name).c_str(), 0644), 0);
        // The reader takes everything the run writes into the pipe.
        std::string received;
        // The reader must be started before the run: opening a named pipe for writing waits until
        // someone opens it for reading.
        std::thread reader([&] { received = read_file(dir.file(name)); });
        auto result = run_program({"-i", "model.inp"}, "\n", dir.path());
        // The received text may be looked at only after the join; until then the thread may still
        // be filling it.
        reader.join();
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, plane_transcript);
        EXPECT_EQ(received, std::string(name) == "model.node" ? plane_nodes : plane_elements);
    }
}

TEST(Conversion, RunsSharingOneAnswersInput) {
    // Each pause takes one line of standard input and leaves the rest for
    // whatever reads it next: two runs, then cat, on one input, as a
    // regular file and as a pipe.
    const char* launcher = std::getenv("A2M_LAUNCHER");
    const std::string program =
        (launcher != nullptr && *launcher != '\0' ? std::string(launcher) + " " : "") + "'" + program_path() + "'";
    // The subshell gives one shared standard input to both runs and to cat. Each status is echoed
    // because the status of the whole is that of cat, the last command.
    const std::string runs =
        "( " + program + " -i a.inp; echo \"first $?\"; " + program + " -i b.inp; echo \"second $?\"; cat )";
    struct Case {
        const char* what;
        std::string command;
    };
    // The two inputs differ in kind: a run that reads too far could move back in a regular file,
    // but nothing taken from a pipe can be returned.
    const Case cases[] = {
        {"a regular file", runs + " < answers.txt"},
        {"a pipe", "cat answers.txt | " + runs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Directory dir;
        dir.write("a.inp", plane_deck);
        dir.write("b.inp", plane_deck);
        // The first line end is for run a, the second for run b, and the words must come out of
        // cat untouched. A run that read ahead would leave the next one without its answer.
        dir.write("answers.txt", "\n\nthe rest\n");
        // The child leaves through _exit so that it does not run the exit handlers or flush the
        // stream buffers it shares by copy with the test program.
        auto result =
            run_in_child([&] { _exit(std::system(("cd '" + dir.path() + "' && " + c.command).c_str()) == 0 ? 0 : 1); });
        EXPECT_EQ(result.status, 0) << result.err;
        // The transcript names the files after the deck, so exchanging the base name gives the
        // text expected of each run.
        const std::string a_run = replaced(plane_transcript, "model", "a");
        const std::string b_run = replaced(plane_transcript, "model", "b");
        EXPECT_EQ(result.out, a_run + "first 0\n" + b_run + "second 0\nthe rest\n");
        EXPECT_EQ(dir.read("a.elem"), plane_elements);
        EXPECT_EQ(dir.read("b.elem"), plane_elements);
    }
}

// Missing input at the end costs only the status: the transcript is whole, including the closing
// text, since that is printed before the pause reads.
TEST(Conversion, EndOfStandardInput) {
    // At the closing pause: both files are complete, the run ends with status 2.
    Scratch_Directory dir;
    dir.write("model.inp", plane_deck);
    auto result = run_program({"-i", "model.inp"}, "", dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, plane_transcript);
    EXPECT_NE(result.err.find("End of file"), std::string::npos);
    EXPECT_TRUE(result.err.ends_with("Error termination.\r\n")) << result.err;
    EXPECT_EQ(dir.read("model.node"), plane_nodes);
    EXPECT_EQ(dir.read("model.elem"), plane_elements);
}

}  // namespace
