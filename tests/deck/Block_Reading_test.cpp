// The fast readers of node and element lines against the general list
// reading: decks whose lines take every shape the fast readers know, and
// shapes next to them, converted by the program's test entry with and
// without every line going the general way, and in small read windows. The
// runs must agree in every byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Child_Process.hpp"

using namespace test_support;

namespace {

// A coordinate in one of many spellings.
std::string coordinate(std::mt19937& random) {
    // Spellings at the edges of number reading: signed zeros, a point with no digit before or
    // after it, two and three digit exponents, 12, 13 and 20 digits, and words such as NaN. The
    // general reading decides what each of them means; the test only asks for agreement.
    static const char* const fixed[] = {"0.",
                                        "-0.",
                                        "0",
                                        "-0",
                                        "1.5",
                                        "-2.25",
                                        ".5",
                                        "5.",
                                        "1e3",
                                        "1E-3",
                                        "-1.e+2",
                                        "2.5E+00",
                                        "1e99",
                                        "1e-99",
                                        "1e100",
                                        "1e-100",
                                        "123456789012",
                                        "1234567890123",
                                        "0.000000000001",
                                        "99999999999.9",
                                        "9.999999999995",
                                        "007.50",
                                        "1.0000000000005",
                                        "12345678901234567890",
                                        "+1.5",
                                        "1.5d0",
                                        "NaN",
                                        "inf"};
    // Shape 0 takes a fixed spelling, 2 adds an exponent, and 1 and 3 are plain digits, so plain
    // numbers make up about half.
    const int shape = static_cast<int>(random() % 4);
    if (shape == 0) return fixed[random() % (sizeof fixed / sizeof fixed[0])];
    // Digits around a point at any place, an exponent or none.
    std::string text;
    if (random() % 3 == 0) text += '-';
    const int digits = 1 + static_cast<int>(random() % 16);
    // Runs from -1 to the digit count. With 3 digits, -1 gives no point, 0 puts it before the
    // first digit, and 3 puts it after the last, which the loop cannot reach and the line below it
    // adds.
    const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 2)) - 1;
    for (int k = 0; k < digits; ++k) {
        if (k == point) text += '.';
        text += static_cast<char>('0' + random() % 10);
    }
    if (point == digits) text += '.';
    if (shape == 2)
        text += (random() % 2 ? "E" : "e") + std::string(random() % 2 ? "-" : "+") + std::to_string(random() % 120);
    return text;
}

// A separator between values as decks write them.
std::string separator(std::mt19937& random) {
    static const char* const all[] = {", ", ",", " ,", ",  ", "\t,", ",\t", " , "};
    // Three in four separators are the usual ", ", so ordinary lines stay frequent among the odd
    // ones. The 7 must match the length of the list.
    return random() % 4 == 0 ? all[random() % 7] : ", ";
}

// Describes one family of decks; the seed varies the spellings inside it.
struct Deck_Shape {
    const char* what;
    int columns;  // coordinates a node line gives
    int nodes_per_element;
    bool labels_in_order;
    const char* line_end;
    bool unreadable_line = false;  // one node line in the middle cannot be read
};

// Builds the deck text from the shape and the seed alone, so a failure can be repeated from the
// two values in its trace.
std::string make_deck(const Deck_Shape& shape, unsigned seed) {
    std::mt19937 random(seed);
    const int nodes = 600;
    std::vector<int> labels(nodes);
    // Out of order, the labels fall in steps of 3 from 1807 to 10, so a label is neither the
    // position of its line nor next to its neighbour's.
    for (int k = 0; k < nodes; ++k)
        labels[static_cast<std::size_t>(k)] = shape.labels_in_order ? k + 1 : 3 * (nodes - k) + 7;
    std::string deck = std::string("*Heading") + shape.line_end + "*Node" + shape.line_end;
    for (int k = 0; k < nodes; ++k) {
        std::string line = (random() % 9 == 0 ? " " : "") + std::to_string(labels[static_cast<std::size_t>(k)]);
        // Now and then a coordinate less or more than the dimension gives.
        int values = shape.columns + (random() % 11 == 0 ? (random() % 2 ? 1 : -1) : 0);
        for (int c = 0; c < values; ++c) line += separator(random) + coordinate(random);
        if (random() % 13 == 0) line += "   ";
        // The second point makes the value unreadable. The line is replaced after its random
        // values were drawn, so the rest of the deck equals that of the readable solid shape with
        // the same seed.
        if (shape.unreadable_line && k == nodes / 2) line = std::to_string(k + 1) + ", 1.2.3, 0., 0.";
        deck += line + shape.line_end;
    }
    // The element type follows the node count, not the coordinate count, which lets one shape pair
    // eight-node elements with lines giving only x and y.
    deck += std::string("*Element, type=") + (shape.nodes_per_element == 8 ? "C3D8R" : "CPS4R") + shape.line_end;
    for (int e = 1; e <= 500; ++e) {
        std::string line = std::to_string(e);
        for (int c = 0; c < shape.nodes_per_element; ++c) {
            std::string number;
            // Five of the twelve draws give an unusual node number. The range 601 to 700 lies past
            // the last label when labels run in order, and 2147483647 is the largest 32-bit signed
            // integer.
            switch (random() % 12) {
            case 0: number = "0" + std::to_string(labels[random() % nodes]); break;                // a leading zero
            case 1: number = std::to_string(nodes + 1 + static_cast<int>(random() % 100)); break;  // beyond the nodes
            case 2: number = "-" + std::to_string(random() % 5); break;
            case 3: number = "2147483647"; break;
            case 4: number = "00000000001"; break;  // eleven digits
            default: number = std::to_string(labels[random() % nodes]);
            }
            line += separator(random) + number;
        }
        deck += line + shape.line_end;
    }
    // The two sets together cover the 500 elements and overlap from 200 to 250, so some elements
    // belong to both.
    deck += std::string("*Elset, elset=left, generate") + shape.line_end + "1, 250, 1" + shape.line_end;
    deck += std::string("*Elset, elset=right, generate") + shape.line_end + "200, 500, 1" + shape.line_end;
    return deck;
}

// Each deck is built once and converted four times. The first run is the yardstick, and the other
// three must match its status, console output, error text and both result files.
TEST(Block_Reading, FastReadersGiveWhatTheGeneralReadingGives) {
    const Deck_Shape shapes[] = {
        {"plane, labels in order", 2, 4, true, "\n"},
        {"solid, labels in order", 3, 8, true, "\n"},
        {"plane, labels out of order, CR LF", 2, 4, false, "\r\n"},
        {"solid, labels out of order, CR", 3, 8, false, "\r"},
        {"solid lines with x and y only", 2, 8, true, "\n"},
        {"a node line that cannot be read", 3, 8, true, "\n", true},
    };
    for (const auto& shape : shapes) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(shape.what) + ", seed " + std::to_string(seed));
            const std::string deck = make_deck(shape, seed);
            struct Seen {
                Child_Result result;
                std::string nodes, elements;
            };
            // Each run gets its own scratch directory, so no result file of an earlier run can be
            // read by mistake.
            auto convert = [&](std::vector<std::string> environment) {
                Scratch_Directory dir;
                dir.write("model.inp", deck);
                Run_Options options;
                options.environment = std::move(environment);
                Seen seen{run_program({"--batch", "-i", "model.inp"}, "", dir.path(), options), {}, {}};
                // A file that was not written stays an empty text, so two runs that both stop
                // before writing it still agree.
                if (dir.exists("model.node")) seen.nodes = dir.read("model.node");
                if (dir.exists("model.elem")) seen.elements = dir.read("model.elem");
                return seen;
            };
            const Seen fast = convert({"A2M_GENERAL_LINES=0"});
            // Every line is read (the deck's problems give status 3) but the
            // one made unreadable, which ends the run with its report.
            ASSERT_EQ(fast.result.status, shape.unreadable_line ? 2 : 3) << fast.result.err;
            // Without this, two runs that wrote no elements would agree and prove nothing. The
            // unreadable deck is exempt because its run ends early.
            if (!shape.unreadable_line) {
                ASSERT_FALSE(fast.elements.empty());
            }
            // Window size and reading path are varied apart and together, so a failure shows which
            // one matters. At 1024 bytes a window holds only a small part of these decks, which
            // have 600 node and 500 element lines.
            const Seen ways[] = {convert({"A2M_GENERAL_LINES=1"}),
                                 convert({"A2M_GENERAL_LINES=1", "A2M_WINDOW_BYTES=1024"}),
                                 convert({"A2M_WINDOW_BYTES=1024"})};
            const char* names[] = {"general reading", "general reading, small windows", "small windows"};
            for (int k = 0; k < 3; ++k) {
                SCOPED_TRACE(names[k]);
                // These checks do not stop at the first difference, so one failure shows whether
                // only a message changed or the converted files did too.
                EXPECT_EQ(ways[k].result.status, fast.result.status) << ways[k].result.err;
                EXPECT_EQ(ways[k].result.out, fast.result.out);
                EXPECT_EQ(ways[k].result.err, fast.result.err);
                EXPECT_EQ(ways[k].nodes, fast.nodes);
                EXPECT_EQ(ways[k].elements, fast.elements);
            }
        }
    }
}

}  // namespace
