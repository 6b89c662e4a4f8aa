/*
 * Checks the VTK file made from a mesh's node and element files. Each test writes a small mesh as
 * text records, converts it, then takes the result apart again: the header is searched as text,
 * and the binary arrays are found through the offsets it states. Node numbers count from 1 in the
 * records and from 0 in the VTK file.
 */
#include "view/Vtu_File.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "Child_Process.hpp"

namespace {

using test_support::Scratch_Directory;

// The arrays of a raw appended file, found by the offsets its header gives.
struct Grid {
    std::string head;
    std::vector<double> points;
    std::vector<std::int32_t> connectivity, offsets, material;
    std::vector<std::uint8_t> types;
};

// Offsets count from the byte after the underscore that opens the appended data. At each offset
// stands an 8-byte length in bytes, then the values: two quadrilaterals' connectivity is a length
// of 32 and eight 4-byte integers.
template <class Value>
std::vector<Value> array_at(const std::string& data, const std::string& head, const std::string& name) {
    std::smatch match;
    // [^>]* keeps the match inside one tag, so the offset found belongs to the named array and not
    // to a later one.
    const std::regex tag("Name=\"" + name + "\"[^>]* offset=\"([0-9]+)\"");
    EXPECT_TRUE(std::regex_search(head, match, tag)) << name;
    const std::size_t at = std::stoul(match[1]);
    std::uint64_t bytes = 0;
    // Copied and not cast, since an offset need not be aligned for the type read.
    std::memcpy(&bytes, data.data() + at, 8);
    EXPECT_EQ(bytes % sizeof(Value), 0u);
    std::vector<Value> values(bytes / sizeof(Value));
    if (!values.empty()) std::memcpy(values.data(), data.data() + at + 8, bytes);
    return values;
}

Grid read_grid(const std::string& file) {
    Grid grid;
    const std::string open_tag = "<AppendedData encoding=\"raw\">";
    const std::size_t open = file.find(open_tag);
    // The search starts at the tag, which has no underscore itself, so the first one found is the
    // marker before the data.
    const std::size_t underscore = file.find('_', open);
    EXPECT_NE(underscore, std::string::npos);
    grid.head = file.substr(0, open);
    const std::string data = file.substr(underscore + 1);
    grid.points = array_at<double>(data, grid.head, "Points");
    grid.connectivity = array_at<std::int32_t>(data, grid.head, "connectivity");
    grid.offsets = array_at<std::int32_t>(data, grid.head, "offsets");
    grid.types = array_at<std::uint8_t>(data, grid.head, "types");
    grid.material = array_at<std::int32_t>(data, grid.head, "material");
    return grid;
}

// The mesh as its two files, records written here with snprintf, and the
// VTK file of them.
void write_vtu(const Scratch_Directory& dir, const std::string& name, const a2m::View_Mesh& mesh) {
    std::string node, elem;
    char field[32];
    for (std::size_t n = 0; n < mesh.node_count(); ++n) {
        for (int c = 0; c < mesh.coordinates; ++c) {
            // xyz holds three values per node even for a plane mesh; with two coordinates, z is
            // left out of the record.
            std::snprintf(field, sizeof field, "%20.12E", mesh.xyz[n * 3 + static_cast<std::size_t>(c)]);
            node += field;
        }
        node += "\r\n";
    }
    for (std::size_t e = 0; e < mesh.element_count(); ++e) {
        for (int k = 0; k < mesh.nodes_per_element; ++k) {
            std::snprintf(field, sizeof field, "%10d", mesh.element(e)[k]);
            elem += field;
        }
        // The material is the last field, after the element's nodes.
        std::snprintf(field, sizeof field, "%10d", mesh.material[e]);
        elem += field;
        elem += "\r\n";
    }
    dir.write("m.node", node);
    dir.write("m.elem", elem);
    // Both record files must be complete before they are opened here.
    const a2m::Mesh_Files files(dir.file("m.node"), dir.file("m.elem"));
    a2m::write_vtu_file(dir.file(name), files);
}

TEST(Vtu_File, PlaneGridWithAnElementLeftOut) {
    a2m::View_Mesh mesh;
    mesh.coordinates = 2;
    mesh.xyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0};
    mesh.nodes_per_element = 4;
    // The middle element names node 9, which has no record.
    mesh.nodes = {1, 2, 3, 4, 2, 5, 9, 3, 2, 5, 6, 3};
    mesh.material = {4, 5, 0};
    Scratch_Directory dir;
    write_vtu(dir, "m.vtu", mesh);
    const std::string file = dir.read("m.vtu");
    const Grid grid = read_grid(file);
    EXPECT_EQ(file.substr(0, 23), "<?xml version=\"1.0\"?>\r\n");
    EXPECT_NE(
        grid.head.find(
            "<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\" header_type=\"UInt64\">"),
        std::string::npos);
    // All six nodes stay, while the element that names a missing node is dropped: two cells of
    // three.
    EXPECT_NE(grid.head.find("<Piece NumberOfPoints=\"6\" NumberOfCells=\"2\">"), std::string::npos);
    // The records carry only x and y, so the zero z of each point comes from the conversion.
    EXPECT_EQ(grid.points, mesh.xyz);
    // Each number is one less than in the records: 2, 5, 6, 3 becomes 1, 4, 5, 2.
    EXPECT_EQ(grid.connectivity, (std::vector<std::int32_t>{0, 1, 2, 3, 1, 4, 5, 2}));
    // An offset is the end of its cell in the connectivity, counted over the kept cells only.
    EXPECT_EQ(grid.offsets, (std::vector<std::int32_t>{4, 8}));
    // 9 is VTK's number for a quadrilateral, 12 below for a hexahedron.
    EXPECT_EQ(grid.types, (std::vector<std::uint8_t>{9, 9}));
    // The dropped element's material 5 goes with it, so materials stay in step with cells.
    EXPECT_EQ(grid.material, (std::vector<std::int32_t>{4, 0}));
    EXPECT_EQ(file.substr(file.size() - 32), "\n  </AppendedData>\r\n</VTKFile>\r\n");
}

TEST(Vtu_File, Hexahedra) {
    a2m::View_Mesh mesh;
    mesh.coordinates = 3;
    // Nodes 1 to 4 go round the face at z = 0, and 5 to 8 round the one at z = 0.5 in the same
    // order.
    for (int k = 0; k < 2; ++k)
        for (auto [i, j] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
            mesh.xyz.insert(mesh.xyz.end(), {double(i), double(j), k * 0.5});
    mesh.nodes_per_element = 8;
    mesh.nodes = {1, 2, 3, 4, 5, 6, 7, 8};
    mesh.material = {3};
    Scratch_Directory dir;
    write_vtu(dir, "m.vtu", mesh);
    const Grid grid = read_grid(dir.read("m.vtu"));
    EXPECT_EQ(grid.points, mesh.xyz);
    EXPECT_EQ(grid.connectivity, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(grid.offsets, (std::vector<std::int32_t>{8}));
    EXPECT_EQ(grid.types, (std::vector<std::uint8_t>{12}));
    EXPECT_EQ(grid.material, (std::vector<std::int32_t>{3}));
}

TEST(Vtu_File, EmptyMeshAndUnwritablePath) {
    Scratch_Directory dir;
    write_vtu(dir, "empty.vtu", a2m::View_Mesh{});
    const Grid grid = read_grid(dir.read("empty.vtu"));
    EXPECT_NE(grid.head.find("NumberOfPoints=\"0\" NumberOfCells=\"0\""), std::string::npos);
    // Even without values, each array must be named in the header and have its length, here 0.
    EXPECT_TRUE(grid.points.empty() && grid.connectivity.empty() && grid.material.empty());

    // Run in a child process because the failure ends the program with status 2. The record files
    // are written first, so the error concerns the output path.
    auto result = test_support::run_in_child([&] { write_vtu(dir, "no/such/folder.vtu", a2m::View_Mesh{}); });
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Cannot open file '" + dir.file("no/such/folder.vtu") + "'"), std::string::npos)
        << result.err;
}

}  // namespace
