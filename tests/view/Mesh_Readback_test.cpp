/*
 * Checks the reading of node and element files back into a mesh, from single fields up to whole
 * files. The field tests pass fixed-width text straight to the two field readers. The file tests
 * write both files into a scratch directory, call read_back_mesh and compare the tables, where
 * each node has three coordinates whatever the file holds. Numbers are compared exactly, so a
 * reader that is off by the last bit of a double fails.
 */
#include "view/Mesh_Readback.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "Child_Process.hpp"

namespace {

using test_support::Scratch_Directory;

struct Field_Case {
    const char* field;
    double value;
};

TEST(Mesh_Readback, ExponentFields) {
    // Each field is 20 characters wide. An exponent of three digits takes the place of the letter
    // E, so 0.100000000000+101 is 0.1 times 10^101, or 1e100. Blank and starred fields read as
    // zero.
    const Field_Case cases[] = {
        {"  0.500000000000E+00", 0.5},
        {" -0.200000000000E+01", -2.0},
        {" -0.000000000000E+00", -0.0},
        {"  0.333333333333E-04", 0.333333333333e-4},
        {"  0.100000000000+101", 1e100},
        {"  0.100000000000-100", 1e-101},
        {"  0.179769313486+309", 0.179769313486e309},
        {"            Infinity", std::numeric_limits<double>::infinity()},
        {"                    ", 0.0},
        {"  ******************", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const double got = a2m::read_exponent_field(c.field);
        EXPECT_EQ(got, c.value);
        // -0.0 equals 0.0 in the comparison above; only the sign bit tells them apart.
        EXPECT_EQ(std::signbit(got), std::signbit(c.value));
    }
    // NaN is unequal to itself, so it cannot stand in the table.
    EXPECT_TRUE(std::isnan(a2m::read_exponent_field("                 NaN")));
}

TEST(Mesh_Readback, IntegerFields) {
    EXPECT_EQ(a2m::read_integer_field("        17", 10), 17);
    EXPECT_EQ(a2m::read_integer_field("        -3", 10), -3);
    // Ten digits fill the field with no blank before them, so neighbouring fields can touch and
    // only the width separates them.
    EXPECT_EQ(a2m::read_integer_field("2147483647", 10), 2147483647);
    EXPECT_EQ(a2m::read_integer_field("**********", 10), 0);
    EXPECT_EQ(a2m::read_integer_field("          ", 10), 0);
}

// Files of the shapes the stages write, with the expected tables.
struct File_Case {
    const char* what;
    std::string node_file, elem_file;
    int coordinates;
    std::vector<double> xyz;
    int nodes_per_element;
    std::vector<std::int32_t> nodes, material;
};

TEST(Mesh_Readback, RecordShapes) {
    // Two fields of 20 and the line end make 42 bytes a record; the solid nodes take 62, the quads
    // 52 and the hexes 92.
    const std::string plane_nodes =
        "  0.000000000000E+00  0.000000000000E+00\r\n"
        "  0.100000000000E+01 -0.250000000000E+00\r\n"
        "  0.100000000000E+01  0.100000000000E+01\r\n"
        "  0.000000000000E+00  0.100000000000E+01\r\n";
    const std::string solid_nodes =
        "  0.100000000000E+01  0.200000000000E+01  0.300000000000E+01\r\n"
        " -0.400000000000E+01  0.500000000000E-01  0.600000000000+101\r\n";
    const std::string quads =
        "         1         2         3         4         7\r\n"
        "         4         3         2         1         0\r\n";
    const std::string hexes =
        "         1         2         3         4         5         6         7         8        12\r\n";
    // The two files are judged apart, so solid nodes may come with plane elements, and node
    // numbers beyond the last record are kept as read. In the cut case, 100 bytes hold two node
    // records of 42 and 16 bytes of a third; 60 bytes hold one element record and 8 bytes more.
    const File_Case cases[] = {
        {"plane", plane_nodes, quads, 2, {0, 0, 0, 1, -0.25, 0, 1, 1, 0, 0, 1, 0}, 4, {1, 2, 3, 4, 4, 3, 2, 1}, {7, 0}},
        {"solid", solid_nodes, hexes, 3, {1, 2, 3, -4, 0.05, 6e100}, 8, {1, 2, 3, 4, 5, 6, 7, 8}, {12}},
        {"solid nodes, plane elements", solid_nodes, quads, 3, {1, 2, 3, -4, 0.05, 6e100}, 4, {1, 2, 3, 4, 4, 3, 2, 1}, {7, 0}},
        {"empty files", "", "", 0, {}, 0, {}, {}},
        {"records of another size", "1, 2, 3\r\n", "1 2 3 4\r\n", 0, {}, 0, {}, {}},
        // A cut last record is not read.
        {"cut last record", plane_nodes.substr(0, 100), quads.substr(0, 60), 2, {0, 0, 0, 1, -0.25, 0}, 4, {1, 2, 3, 4}, {7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_Directory dir;
        dir.write("m.node", c.node_file);
        dir.write("m.elem", c.elem_file);
        const a2m::View_Mesh mesh = a2m::read_back_mesh(dir.file("m.node"), dir.file("m.elem"));
        EXPECT_EQ(mesh.coordinates, c.coordinates);
        EXPECT_EQ(mesh.xyz, c.xyz);
        EXPECT_EQ(mesh.nodes_per_element, c.nodes_per_element);
        EXPECT_EQ(mesh.nodes, c.nodes);
        EXPECT_EQ(mesh.material, c.material);
    }
}

// Enough records for every thread to read several blocks of its own.
TEST(Mesh_Readback, ManyRecordsInFileOrder) {
    Scratch_Directory dir;
    const int count = 300000;
    std::string nodes, elements;
    char line[128];
    for (int i = 1; i <= count; ++i) {
        // Six digits for i keep the record at 42 bytes, which holds for counts up to 999999. The
        // value is i thousandths: i = 1 gives 0.000001E+03, or 1e-3.
        std::snprintf(line, sizeof line, "  0.%06d000000E+03  0.500000000000E+00\r\n", i);
        nodes += line;
        std::snprintf(line, sizeof line, "%10d%10d%10d%10d%10d\r\n", i, i + 1, i + 2, i + 3, i % 7);
        elements += line;
    }
    dir.write("m.node", nodes);
    dir.write("m.elem", elements);
    const a2m::View_Mesh mesh = a2m::read_back_mesh(dir.file("m.node"), dir.file("m.elem"));
    // The loop below indexes the tables by these counts, so a short mesh must stop the test here.
    ASSERT_EQ(mesh.node_count(), static_cast<std::size_t>(count));
    ASSERT_EQ(mesh.element_count(), static_cast<std::size_t>(count));
    for (int i = 1; i <= count; i += 997) {
        EXPECT_EQ(mesh.xyz[static_cast<std::size_t>(i - 1) * 3],
                  std::strtod((std::to_string(i) + "e-3").c_str(), nullptr));
        EXPECT_EQ(mesh.nodes[static_cast<std::size_t>(i - 1) * 4 + 3], i + 3);
        EXPECT_EQ(mesh.material[static_cast<std::size_t>(i - 1)], i % 7);
    }
    // Node numbers count node records from 1: the last elements name nodes
    // beyond the last record.
    EXPECT_TRUE(mesh.element_is_complete(0));
    // Element index count - 4 comes from i = 299997 and names nodes up to 300000, the last record.
    // The next element names 300001.
    EXPECT_TRUE(mesh.element_is_complete(count - 4));
    EXPECT_FALSE(mesh.element_is_complete(count - 3));
}

TEST(Mesh_Readback, MissingFileIsARunTimeError) {
    Scratch_Directory dir;
    dir.write("m.elem", "");
    // The failing read ends its process with status 2, so it runs in a child to keep the test
    // program alive.
    auto result = test_support::run_in_child([&] { a2m::read_back_mesh(dir.file("absent.node"), dir.file("m.elem")); });
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Cannot open file '" + dir.file("absent.node") + "'"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Error termination."), std::string::npos);
}

}  // namespace

namespace {

// Fields shaped like the node file's from std::snprintf's "%.11E" (the same
// twelve digits as d.ddddddddddd), read back as std::strtod reads the text.
TEST(Mesh_Readback, ExponentFieldsOfManyValues) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int n = 0; n < 200000; ++n) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        char text[40];
        std::snprintf(text, sizeof text, "%.11E", value);  // -d.dddddddddddE+xx
        const std::string printed(text);
        const bool negative = printed[0] == '-';
        const std::string digits = printed.substr(negative ? 1 : 0, 1) + printed.substr(negative ? 3 : 2, 11);
        // Moving the point one place left raises the exponent by one: -2.50000000000E+00 gives the
        // digits 250000000000 and power 1, hence the field -0.250000000000E+01 after one blank.
        const int power = std::stoi(printed.substr(printed.find('E') + 1)) + 1;
        char field[32];
        std::snprintf(field, sizeof field, " %c0.%sE%c%02d", negative ? '-' : ' ', digits.c_str(),
                      power < 0 ? '-' : '+', power < 0 ? -power : power);
        ASSERT_EQ(std::string(field).size(), 20u) << field;
        // The expected value comes from the same twelve digits, not from value, whose further
        // digits the field has lost.
        const std::string decimal = std::string(negative ? "-" : "") + "0." + digits + "E" + std::to_string(power);
        ASSERT_EQ(a2m::read_exponent_field(field), std::strtod(decimal.c_str(), nullptr)) << field;
    }
}

}  // namespace
