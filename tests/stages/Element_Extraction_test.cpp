// The element lines of the common shape, read as the file holds them and
// written straight from their digits, or handed on with their values.
#include "stages/Element_Extraction.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Child_Process.hpp"
#include "Transcript.hpp"

using namespace a2m;

namespace {

// The record the C library's own formatting gives.
std::string record_of(const std::vector<long long>& nodes, long long material) {
    // Each number stands right-aligned in ten columns, the material after the nodes, then CR LF.
    // Four nodes make 5 * 10 + 2 = 52 characters, eight nodes 92. The label of the line is not
    // part of the record.
    std::string out;
    char text[32];
    for (long long node : nodes) {
        std::snprintf(text, sizeof text, "%10lld", node);
        out += text;
    }
    std::snprintf(text, sizeof text, "%10lld", material);
    return out + text + "\r\n";
}

// A declined line comes back with a null end. The other two outcomes both mean that the line was
// read: either its record is already in the output, or its numbers are handed back for the caller
// to deal with.
enum class Outcome { declined, written, values };

struct Line_Case {
    std::string name;
    std::string line;  // without its line end
    int columns;
    // Node numbers from 1 up to this one may be copied to the record as they stand. With 0 there
    // are none, so even a plain line is handed on by its values.
    std::int32_t identity_nodes;
    std::int32_t material;
    Outcome outcome;
    // The values begin with the element's label, which the written nodes leave out: "1, 2, 3" read
    // as values is {1, 2, 3}, label first.
    std::vector<long long> expected;  // written: the node numbers; values: the values
};

TEST(Element_Lines, FromDigitsOrByValues) {
    // The blanks bring a line to the length limit: "1," and 230 blanks are 232 characters, "1, 2,
    // 3, 4" adds 10, and 14 more blanks make 256, which is still read. One blank more and the line
    // is declined.
    const std::string blanks(230, ' ');
    // Several cases stand in pairs on both sides of a limit. 2147483647 is read and 2147483648
    // declined; ten digits with leading zeros are read, but 00000000002 is declined for its eleven
    // digits although its value is 2. A number that reads well but is no usable node, such as 0,
    // -1 or 11 among 10 nodes, gives values instead of a refusal.
    const Line_Case cases[] = {
        {"solid",
         "1, 1, 2, 202, 201, 50001, 50002, 50202, 50201",
         8,
         60000,
         3,
         Outcome::written,
         {1, 2, 202, 201, 50001, 50002, 50202, 50201}},
        {"plane", "7, 3126, 3127, 4, 9", 4, 5000, 0, Outcome::written, {3126, 3127, 4, 9}},
        {"ten digits",
         "5, 2147483647, 1000000000, 1, 12, 123, 1234, 12345, 123456789",
         8,
         2147483647,
         1,
         Outcome::written,
         {2147483647, 1000000000, 1, 12, 123, 1234, 12345, 123456789}},
        {"blanks and TABs", " \t9 ,1,\t2 , 3\t,4  ", 4, 10, 2, Outcome::written, {1, 2, 3, 4}},
        {"leading zeros", "1, 01, 002, 0000000003, 4", 4, 10, 1, Outcome::written, {1, 2, 3, 4}},
        {"negative label", "-3, 1, 2, 3, 4", 4, 10, 0, Outcome::written, {1, 2, 3, 4}},
        {"last node", "1, 10, 10, 10, 10", 4, 10, 0, Outcome::written, {10, 10, 10, 10}},
        {"as many digits as the node count", "1, 1000, 999, 1, 0999", 4, 1000, 2, Outcome::written, {1000, 999, 1, 999}},
        {"beyond the node count, as many digits", "1, 1000, 1001, 1, 2", 4, 1000, 0, Outcome::values, {1, 1000, 1001, 1, 2}},
        {"leading zeros beyond the nodes", "1, 0011, 2, 3, 4", 4, 10, 0, Outcome::values, {1, 11, 2, 3, 4}},
        {"material beyond the table", "1, 1, 2, 3, 4", 4, 10, 123456, Outcome::written, {1, 2, 3, 4}},
        {"a negative node", "1, -1, 2, 3, 4", 4, 10, 0, Outcome::values, {1, -1, 2, 3, 4}},
        {"node zero", "1, 2, 0, 3, 4", 4, 10, 0, Outcome::values, {1, 2, 0, 3, 4}},
        {"node -0", "1, 2, -0, 3, 4", 4, 10, 0, Outcome::values, {1, 2, 0, 3, 4}},
        {"beyond the nodes", "1, 1, 2, 3, 11", 4, 10, 0, Outcome::values, {1, 1, 2, 3, 11}},
        {"2147483647 beyond the nodes", "1, 1, 2, 3, 2147483647", 4, 10, 0, Outcome::values, {1, 1, 2, 3, 2147483647}},
        {"not the identity", "1, 1, 2, 3, 4", 4, 0, 0, Outcome::values, {1, 1, 2, 3, 4}},
        {"fewer items", "1, 2, 3", 4, 10, 0, Outcome::values, {1, 2, 3}},
        {"a label alone", "4", 8, 10, 0, Outcome::values, {4}},
        {"more items than a plane record", "1, 1, 2, 3, 4, 5, 6, 7, 8", 4, 10, 0, Outcome::values, {1, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"256 characters",
         "1," + blanks + "1, 2, 3, 4" + std::string(256 - 232 - 10, ' '),
         4,
         10,
         0,
         Outcome::written,
         {1, 2, 3, 4}},
        {"257 characters", "1," + blanks + "1, 2, 3, 4" + std::string(257 - 232 - 10, ' '), 4, 10, 0, Outcome::declined, {}},
        {"ten values", "1, 1, 2, 3, 4, 5, 6, 7, 8, 9", 8, 10, 0, Outcome::declined, {}},
        {"blanks between values", "1 1 2 3 4", 4, 10, 0, Outcome::declined, {}},
        {"a null value", "1, 1,, 3, 4", 4, 10, 0, Outcome::declined, {}},
        {"a real", "1, 1, 2.0, 3, 4", 4, 10, 0, Outcome::declined, {}},
        {"too big", "1, 1, 2147483648, 3, 4", 4, 10, 0, Outcome::declined, {}},
        {"eleven digits", "1, 1, 00000000002, 3, 4", 4, 10, 0, Outcome::declined, {}},
        {"a comma at the end", "1, 1, 2, 3, 4,", 4, 10, 0, Outcome::declined, {}},
        {"a comment", "** 1, 1, 2, 3, 4", 4, 10, 0, Outcome::declined, {}},
        {"empty", "", 4, 10, 0, Outcome::declined, {}},
    };
    // One case uses material 123456, past the 4095 given here, and must still give the same record
    // as the C library does.
    const record::Integer_Field_Table<10> materials(4095);
    for (const auto& c : cases) {
        // The line alone, ending where its stretch ends, and the line with
        // its end, a next line and the room a stretch has after it.
        for (const bool alone : {true, false}) {
            SCOPED_TRACE(c.name + (alone ? ", alone" : ", followed"));
            const std::string text = alone ? c.line : c.line + "\r\n8, 8, 8, 8, 8, 8, 8, 8, 8\n";
            // Alone, the buffer is exactly as long as the line, so a memory checker can catch a
            // read past the end. Followed, 64 bytes are added after the text and left unset, and
            // the result must not depend on them.
            std::unique_ptr<char[]> input(new char[text.size() + (alone ? 0 : 64)]);
            std::memcpy(input.get(), text.data(), text.size());
            const char* end = input.get() + text.size();
            // The record's room and the 3 bytes after it that may be spoiled.
            const std::size_t record_size = static_cast<std::size_t>(c.columns + 1) * 10 + 2;
            std::unique_ptr<char[]> out(new char[record_size + 3]);
            // No record holds an '@', so a place that was left unwritten shows up in the
            // comparison.
            std::memset(out.get(), '@', record_size + 3);
            const Plain_Element_Line line =
                read_plain_element_line(input.get(), end, c.columns, c.identity_nodes, materials, c.material, out.get());
            if (c.outcome == Outcome::declined) {
                // Nothing else in the result is looked at for a declined line, nor is the output
                // buffer.
                EXPECT_EQ(line.end, nullptr);
                continue;
            }
            // The end is the place just after the line's last character, trailing blanks included
            // and the CR LF left out, in both layouts of the input.
            ASSERT_EQ(line.end, input.get() + c.line.size());
            ASSERT_EQ(line.written, c.outcome == Outcome::written);
            if (line.written) {
                EXPECT_EQ(std::string(out.get(), record_size), record_of(c.expected, c.material));
                continue;
            }
            ASSERT_EQ(line.count, static_cast<std::int32_t>(c.expected.size()));
            // There is room for a label and eight nodes, and the places past the count must be 0:
            // "1, 2, 3" gives a count of 3 and six zeros.
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(line.values[k], k < line.count ? c.expected[static_cast<std::size_t>(k)] : 0) << k;
        }
    }
}

// A place of an element line that names no node is a problem, whether the
// line gave a number that no node line carries or gave none (a line shorter
// than the block's shape); both are written as 0.
TEST(Element_Extraction, PlacesThatNameNoNodeAreReported) {
    const std::string unit_cube =
        "*Node\n1, 0., 0., 0.\n2, 1., 0., 0.\n3, 1., 1., 0.\n4, 0., 1., 0.\n"
        "5, 0., 0., 1.\n6, 1., 0., 1.\n7, 1., 1., 1.\n8, 0., 1., 1.\n";
    const std::string hexahedron = "9, 1, 2, 3, 4, 5, 6, 7, 8\n";
    // This wording fits one bad line only; the case with two bad lines spells out its own plural
    // text.
    const std::string missing_line =
        "    Error :: 1 element line refers to nodes that no *Node line defines, the first: ";
    const struct {
        const char* name;
        std::string deck;
        std::string report;  // empty: none
        std::string elements;
        // Set for the one deck whose *Element line gives no type; the program then prints a
        // further message ahead of the report.
        bool illegal = false;
    } cases[] = {
        {"a short line in a solid block", unit_cube + "*Element, type=C3D8\n1, 1, 2, 3, 4\n" + hexahedron,
         missing_line + "\"1, 1, 2, 3, 4\"",
         test_support::element_record({1, 2, 3, 4, 0, 0, 0, 0}, 0) +
             test_support::element_record({1, 2, 3, 4, 5, 6, 7, 8}, 0)},
        {"labels that are not positions",
         std::string("*Node\n11, 0., 0., 0.\n12, 1., 0., 0.\n13, 1., 1., 0.\n14, 0., 1., 0.\n"
                     "15, 0., 0., 1.\n16, 1., 0., 1.\n17, 1., 1., 1.\n18, 0., 1., 1.\n*Element, type=C3D8\n1, 11, 12, "
                     "13, 14\n") +
             "9, 11, 12, 13, 14, 15, 16, 17, 18\n",
         missing_line + "\"1, 11, 12, 13, 14\"",
         test_support::element_record({1, 2, 3, 4, 0, 0, 0, 0}, 0) +
             test_support::element_record({1, 2, 3, 4, 5, 6, 7, 8}, 0)},
        {"a short line and a node that is not there",
         unit_cube + "*Element, type=C3D8\n" + hexahedron + "2, 1, 2, 99, 4, 5, 6, 7, 8\n3, 5, 6, 7, 8\n" + hexahedron,
         "    Error :: 2 element lines refer to nodes that no *Node line defines, the first: "
         "\"2, 1, 2, 99, 4, 5, 6, 7, 8\"",
         test_support::element_record({1, 2, 3, 4, 5, 6, 7, 8}, 0) +
             test_support::element_record({1, 2, 0, 4, 5, 6, 7, 8}, 0) +
             test_support::element_record({5, 6, 7, 8, 0, 0, 0, 0}, 0) +
             test_support::element_record({1, 2, 3, 4, 5, 6, 7, 8}, 0)},
        {"a plane line of three items",
         "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element\n"
         "1, 1, 2, 3\n2, 1, 2, 3, 4\n",
         missing_line + "\"1, 1, 2, 3\"",
         test_support::element_record({1, 2, 3, 0}, 0) + test_support::element_record({1, 2, 3, 4}, 0), true},
        {"whole lines", unit_cube + "*Element, type=C3D8\n" + hexahedron + hexahedron, "",
         test_support::element_record({1, 2, 3, 4, 5, 6, 7, 8}, 0) +
             test_support::element_record({1, 2, 3, 4, 5, 6, 7, 8}, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a directory of its own, so a model.elem left by an earlier case cannot be
        // taken for this one's.
        test_support::Scratch_Directory dir;
        dir.write("model.inp", c.deck);
        const auto result = test_support::run_program({"--batch", "--quiet", "model.inp"}, "", dir.path());
        // A reported problem shows in the status as 3, yet the element file is still written and
        // compared below.
        EXPECT_EQ(result.status, c.report.empty() ? 0 : 3) << result.err;
        // The reporter's frame as --batch shows it: without the prompt.
        std::string report = test_support::report_s();
        // The second argument of erase is a length, hence the difference of the two positions. The
        // frame must hold the colour code: if it were not found, erase would throw
        // std::out_of_range.
        report.erase(report.find(" \x1b[31m"), report.find("ERROR OCCUR!") - report.find(" \x1b[31m"));
        // Every message is followed by the frame, and the illegal line comes before the report on
        // missing nodes.
        std::string expected;
        if (c.illegal) expected += test_support::line(test_support::illegal_line) + report;
        if (!c.report.empty()) expected += test_support::line(c.report) + report;
        // The whole output is compared, so a message too many fails the case just as a missing one
        // does.
        EXPECT_EQ(result.out, expected);
        // A bad line keeps its record, with 0 in the places that name no node, so the elements
        // after it keep their positions. Labels turn into positions on the way: nodes 11 to 14 are
        // written as 1 to 4.
        EXPECT_EQ(dir.read("model.elem"), c.elements);
    }
}

}  // namespace
