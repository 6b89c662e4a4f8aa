/*
 * Turns the "*Node" block of a deck into a node file of fixed-width text records and hands back
 * the dimension and the node count. The block is first located and its lines measured, since the
 * dimension and count found there size the coordinate table. The table is then filled from the
 * block's lines and written out in row order. The coordinates themselves are not returned: they
 * leave only through the file.
 */
#include "conversion/Node_Extraction.hpp"

#include <algorithm>
#include <string>

#include "conversion/Block_Reading.hpp"
#include "conversion/Console_Lines.hpp"
#include "conversion/Deck_Block.hpp"
#include "conversion/Mesh_Table.hpp"
#include "base/Module_Global.hpp"
#include "record/Record_Fields.hpp"
#include "record/Record_File.hpp"
#include "record/Record_List_Reading.hpp"
#include "record/Record_Units.hpp"
#include "base/Runtime_Error.hpp"
#include "console/Warning_Message.hpp"

namespace {

// A node line holds the label and up to three coordinates; more items than
// that are not read.
constexpr int values_per_line = 4;

// The node table is cleared to zr by allocating it zero-filled.
static_assert(Global_Float_Type::zr == 0.0);

// Expects `table` to hold num_node * columns values, row after row. With `columns` 0 the file is
// still opened and closed, but no record is written.
void write_node_file(std::string_view path, const Mesh_Table<double>& table, std::int32_t num_node, int columns) {
    record::Record_File file;
    file.open(path, record::Record_File::Start::cut_after_first_write);
    if (columns > 0) {
        // The 2 extra bytes are the CR and LF; the size must match what the callback below puts
        // out for each row.
        const std::size_t record_size = static_cast<std::size_t>(columns) * record::exponent_field_width + 2;
        file.write_fixed_records(static_cast<std::size_t>(num_node), record_size,
                                 [&](std::size_t first, std::size_t last, char* out) {
                                     for (std::size_t i = first; i < last; ++i) {
                                         // The row is found from its index in the whole table, so
                                         // a range [first, last) can be formatted without the rows
                                         // before it.
                                         const double* row = &table[i * static_cast<std::size_t>(columns)];
                                         for (int c = 0; c < columns; ++c)
                                             out = record::write_exponent_field(out, row[c]);
                                         *out++ = '\r';
                                         *out++ = '\n';
                                     }
                                 });
    }
    file.close();
}

}  // namespace

Node_Stage_Result Extract_Nodes(const Deck_Store& deck, std::string_view node_path) {
    a2m::say_progress("    ");
    a2m::say_progress("    Extracting node coordinates....");
    Node_Stage_Result result;

    Deck_Block block = Find_Deck_Block(deck, "*Node");
    Block_Shape shape = Block_Item_Counts(block, 3, 4);
    for (std::size_t k = 0; k < shape.illegal_lines.size(); ++k) {
        say("    Error :: illegal node definition! Morvex supports only Quad4 and Hexa8 elements!");
        Warning_Message("S", " ");
    }
    result.num_dim = shape.num_dim;
    result.num_node = block.records;

    a2m::say_progress_count("    Dimension: ", result.num_dim);
    if (result.num_node == 0) {
        say("    Error :: no legal nodes found in Abaqus *.inp file!");
        Warning_Message("S", " ");
    }
    a2m::say_progress_count("    Number of nodes: ", result.num_node);

    // Any dimension other than 2 or 3 gives 0 columns, hence an empty table and no records. Five
    // nodes in 3 dimensions take 15 values, with node 2 (counted from 0) at 6 to 8.
    const int columns = result.num_dim == 2 ? 2 : result.num_dim == 3 ? 3 : 0;
    Mesh_Table<double> table(static_cast<std::size_t>(result.num_node) * columns, "allocating the node table");
    // Only the coordinates that the node file shows are kept: x and y of a
    // plane mesh, x, y and z of a solid one.
    Read_Block_Lines<double, values_per_line>(block, shape, columns, table.data(), "*Node");

    a2m::say_progress("    Saving node file to *.node....");
    write_node_file(node_path, table, result.num_node, columns);
    return result;
}
