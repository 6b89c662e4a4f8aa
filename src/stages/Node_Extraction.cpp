#include "stages/Node_Extraction.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "deck/Block_Reading.hpp"
#include "deck/Deck_Block.hpp"
#include "stages/Mesh_Table.hpp"
#include "stages/Stage_Shared.hpp"
#include "base/Parallel.hpp"
#include "base/Progress_Line.hpp"
#include "base/Module_Global.hpp"
#include "record/Decimal_Exponent_Field.hpp"
#include "record/Plain_Decimal.hpp"
#include "record/Plain_Line.hpp"
#include "record/Record_Fields.hpp"
#include "record/Record_File.hpp"
#include "record/Record_List_Reading.hpp"
#include "record/Record_Units.hpp"
#include "record/Replacement_File.hpp"
#include "base/Runtime_Error.hpp"
#include "deck/Header_Case.hpp"

namespace a2m {

namespace {

// A node line holds the label and up to three coordinates; more items than
// that are not read.
constexpr int values_per_line = 4;

// The node table is cleared to zr by allocating it zero-filled.
static_assert(Global_Float_Type::zr == 0.0);

// A label as element lines can name it: a whole number from 1 to
// 2,147,483,647; 0 for any other.
std::int32_t element_label(double label) {
    return label >= 1 && label <= 2147483647.0 && label == static_cast<double>(static_cast<std::int32_t>(label))
               ? static_cast<std::int32_t>(label)
               : 0;
}

// The labels of every node line, read again when they do not run 1, 2, 3,
// ... in block order.
std::vector<std::int32_t> read_labels(const Deck_Store& deck, const Deck_Block& block) {
    std::vector<std::int32_t> labels(static_cast<std::size_t>(block.records));
    read_block_lines<double, values_per_line>(
        deck, block, 0, "*Node",
        [&](unsigned, std::int32_t row, const double* values, std::int32_t, double*) {
            labels[static_cast<std::size_t>(row)] = element_label(values[0]);
        },
        [](std::int64_t, std::int64_t, const double*) {});
    return labels;
}

}  // namespace

Node_Stage_Result extract_nodes(const Run_Context& run, const Deck_Store& deck, std::string_view node_path,
                                std::string_view elem_path) {
    run.progress("    ");
    run.progress("    Extracting node coordinates....");
    Node_Stage_Result result;

    Deck_Block block = find_deck_block(deck, "*Node");
    Block_Count_Shape shape = outline_shape(block, false);
    a2m::report_illegal_lines(run, deck, block, shape);
    result.num_dim = shape.num_dim;
    result.num_node = block.records;

    run.progress_count("    Dimension: ", result.num_dim);
    if (result.num_node == 0)
        a2m::report_missing_block(run, "    Error :: no legal nodes found in Abaqus *.inp file!", deck, "*Node");
    run.progress_count("    Number of nodes: ", result.num_node);
    a2m::note_further_blocks(run, deck, count_further_blocks(deck, block, "*Node"), "*Node", "node", "nodes");

    // Only the coordinates that the node file shows are kept: x and y of a
    // plane mesh, x, y and z of a solid one. Whether the labels run 1, 2, 3,
    // ... is seen on the way, one comparison a line.
    const int columns = result.num_dim == 2 ? 2 : result.num_dim == 3 ? 3 : 0;
    const std::size_t record_size = static_cast<std::size_t>(columns) * record::exponent_field_width + 2;
    std::vector<char> labels_in_order(parallel::worker_count(), 1);
    auto number_nodes = [&] {
        result.numbering = Label_Map::consecutive(result.num_node);
        if (std::find(labels_in_order.begin(), labels_in_order.end(), 0) == labels_in_order.end()) return;
        // A label that no element line can name (0 here) names no node.
        const std::vector<std::int32_t> labels = read_labels(deck, block);
        const Label_Map::Repeats repeats = result.numbering.build(labels, true);
        const std::int64_t repeated = repeats.labels;
        const std::string first =
            repeats.first < 0 ? std::string() : std::to_string(labels[static_cast<std::size_t>(repeats.first)]);
        if (repeated == 0) return;
        const std::string error_line =
            repeated == 1 ? "    Error :: node label " + first +
                                " stands on more than one *Node line; elements refer to its first line."
                          : "    Error :: " + std::to_string(repeated) +
                                " node labels stand on more than one *Node line, the first: " + first +
                                "; elements refer to the first line of each.";
        run.problem(error_line);
        // The report: the label, and the line that gives it again.
        a2m::place_in_report(run, error_line, deck, block, repeats.first, false, first);
    };

    progress::Stage writing("Writing the node file", static_cast<std::uint64_t>(block.records), progress::Unit::records);
    // The block is read once, into a new file that replaces the node file
    // only when every line was read: a line that cannot be read leaves the
    // node file as it was.
    record::Replacement_File replacement;
    if (columns > 0 && block.run != nullptr && replacement.open(node_path)) {
        auto compose = [&](unsigned worker, std::int64_t row, const double* values, std::int32_t, char* out) {
            if (values[0] != static_cast<double>(row) + 1) labels_in_order[worker] = 0;
            for (int c = 0; c < columns; ++c) out = record::write_exponent_field(out, values[1 + c]);
            out[0] = '\r';
            out[1] = '\n';
        };
        // A line of plain values, read as the file holds it: each coordinate
        // of at most 12 significant digits goes to its field straight from
        // its digits, any other through the nearest double, as compose does.
        auto fast_line = [&](unsigned worker, std::int64_t row, const char* p, const char* end, char* out) -> const char* {
            bool label_in_order = true;
            int count = 0;
            const char* line_end = record::read_plain_line_with(
                p, end, values_per_line, count, [&](int place, const char* at, const char* text_end) -> const char* {
                    record::Plain_Decimal decimal;
                    const char* number_end = record::scan_plain_decimal(at, text_end, decimal);
                    if (number_end == nullptr) return nullptr;
                    if (place == 0) {
                        // A label without a power of ten is its digits, whole
                        // (the double of digits beyond 2^53 is no row number).
                        if (decimal.power == 0 && !decimal.negative) {
                            label_in_order = decimal.digits == static_cast<std::uint64_t>(row) + 1;
                        } else {
                            double label;
                            if (!record::double_of(decimal, at, number_end, label)) return nullptr;
                            label_in_order = label == static_cast<double>(row) + 1;
                        }
                    } else if (place <= columns) {
                        char* field = out + static_cast<std::ptrdiff_t>(place - 1) * record::exponent_field_width;
                        if (record::write_decimal_exponent_field(field, decimal) == nullptr) {
                            double value;
                            if (!record::double_of(decimal, at, number_end, value)) return nullptr;
                            record::write_exponent_field(field, value);
                        }
                    }
                    // A value beyond the coordinates written (the z of a plane
                    // mesh's line) is only passed over: every plain decimal reads.
                    return number_end;
                });
            if (line_end == nullptr || line_end - p > static_cast<std::ptrdiff_t>(Deck_Store::line_length))
                return nullptr;
            // Coordinates the line leaves out are zeros.
            for (int c = count - 1; c < columns; ++c)
                record::write_exponent_field(out + static_cast<std::ptrdiff_t>(c) * record::exponent_field_width, 0.0);
            out[columns * record::exponent_field_width] = '\r';
            out[columns * record::exponent_field_width + 1] = '\n';
            if (!label_in_order) labels_in_order[worker] = 0;
            return line_end;
        };
        const Block_Writing writing =
            write_block_records<double, values_per_line>(deck, block, "*Node", replacement.file(), record_size,
                                                         fast_line, compose);
        number_nodes();
        run.progress("    Saving node file to *.node....");
        if (writing.write_failed)
            Runtime_Error("Cannot write file '" + std::string(node_path) + "': " + writing.write_reason,
                          "writing a file");
        replacement.commit(static_cast<std::uint64_t>(result.num_node) * record_size, elem_path);
        return result;
    }
    replacement.discard();

    // Where the node file cannot be replaced so (a device, a link), the
    // block is read twice: once to check every line before the file is
    // opened, once to write it.
    read_block_lines<double, values_per_line>(
        deck, block, columns, "*Node",
        [&](unsigned part, std::int32_t row, const double* values, std::int32_t, double*) {
            if (values[0] != static_cast<double>(row) + 1) labels_in_order[part] = 0;
        },
        [](std::int64_t, std::int64_t, const double*) {});
    number_nodes();

    run.progress("    Saving node file to *.node....");
    if (!elem_path.empty()) record::empty_if_run_ends(elem_path);
    record::Record_File file;
    file.open(node_path, record::Record_File::Start::replace);
    if (columns > 0) {
        read_block_lines<double, values_per_line>(
            deck, block, columns, "*Node", [](unsigned, std::int32_t, const double*, std::int32_t, double*) {},
            [&](std::int64_t, std::int64_t rows, const double* table) {
                file.write_fixed_records(static_cast<std::size_t>(rows), record_size,
                                         [&](std::size_t first, std::size_t last, char* out) {
                                             for (std::size_t i = first; i < last; ++i) {
                                                 const double* row = &table[i * static_cast<std::size_t>(columns)];
                                                 for (int c = 0; c < columns; ++c)
                                                     out = record::write_exponent_field(out, row[c]);
                                                 *out++ = '\r';
                                                 *out++ = '\n';
                                             }
                                         });
            });
    }
    file.close();
    return result;
}

}  // namespace a2m
