#include "whole_model/Model_Pass.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <mutex>
#include <vector>

#include "base/Parallel.hpp"
#include "base/Progress_Line.hpp"
#include "deck/Block_Reading.hpp"
#include "record/Decimal_Exponent_Field.hpp"
#include "record/Integer_Digits.hpp"
#include "record/Integer_Field_Table.hpp"
#include "record/Plain_Decimal.hpp"
#include "record/Plain_Integer_Line.hpp"
#include "record/Plain_Line.hpp"
#include "record/Record_Fields.hpp"
#include "whole_model/Block_Lines.hpp"
#include "whole_model/Element_Types.hpp"

namespace a2m {

namespace {

using namespace block_lines;

constexpr int field_width = 10;
// Materials up to this number take their field from a table.
constexpr std::int32_t tabled_materials = 4095;

Element_List& list_of(Mesh_Piece& piece, Mesh_Block::Kind kind) {
    return kind == Mesh_Block::Kind::hexahedra ? piece.hexahedra : piece.quadrilaterals;
}

int nodes_of(Mesh_Block::Kind kind) { return kind == Mesh_Block::Kind::hexahedra ? 8 : 4; }

// Positioned writes of the records of one file from every worker, one
// writer at a time; the first failure is kept and stops the writing.
class Record_Writer {
public:
    Record_Writer(platform::File file, bool& failed, std::string& reason)
        : file_(file), failed_(failed), reason_(reason) {}
    void write(std::uint64_t offset, const char* data, std::size_t size) {
        if (size == 0 || stopped_.load(std::memory_order_relaxed)) return;
        std::lock_guard<std::mutex> turn(lock_);
        if (failed_) return;
        auto status = platform::write_file_at(file_, offset, data, size);
        if (!status) {
            failed_ = true;
            reason_ = std::move(status.reason);
            stopped_ = true;
        }
    }

private:
    platform::File file_;
    bool& failed_;
    std::string& reason_;
    std::mutex lock_;
    std::atomic<bool> stopped_{false};
};

// The first of some cases in a piece's numbering, kept per chunk and
// joined in chunk order.
struct First_Case {
    std::int64_t count = 0;
    std::size_t at = SIZE_MAX;
    std::int32_t label = 0;
};

void join(First_Case& all, const First_Case& part) {
    if (part.count == 0) return;
    if (all.count == 0) {
        all.at = part.at;
        all.label = part.label;
    }
    all.count += part.count;
}

void add_cases(Problem_Cases& cases, std::int64_t count, const std::string& first) {
    if (count == 0) return;
    if (cases.count == 0) cases.first = first;
    cases.count += count;
}

// A node line of the shape nearly every line has (plain values, see
// record::read_plain_line_with): its label, and its coordinates with the
// digits they are written in.
struct Plain_Node {
    std::int32_t label = 0;
    int coordinates = 0;
    record::Plain_Decimal decimal[3];
    const char* text[3] = {};
    const char* text_end[3] = {};
    bool z_off_plane = false;  // of a plane mesh, told by write_plain_node
};

// False for a line of another shape: the list reading decides about it.
bool read_plain_node(std::string_view line, Plain_Node& node) {
    int count = 0;
    const char* line_end =
        record::read_plain_line_with(line.data(), line.data() + line.size(), 4, count,
                                     [&](int place, const char* at, const char* text_end) -> const char* {
                                         if (place == 0) {
                                             record::Integer_Digits label;
                                             const char* after = record::scan_integer_digits(at, text_end, label);
                                             if (after != nullptr) node.label = label.value;
                                             return after;
                                         }
                                         const std::size_t k = static_cast<std::size_t>(place - 1);
                                         const char* after = record::scan_plain_decimal(at, text_end, node.decimal[k]);
                                         node.text[k] = at;
                                         node.text_end[k] = after;
                                         return after;
                                     });
    if (line_end == nullptr) return false;
    node.coordinates = count - 1;
    return true;
}

// The record of the node as the line gives it, `columns` fields from the
// digits (the fields that the list reading's values would give), and
// whether z is other than 0 in a plane mesh; false, perhaps having written
// part of it, for a value beyond the range of a double.
bool write_plain_node(Plain_Node& node, int columns, bool plane, char* out) {
    for (int c = 0; c < columns; ++c) {
        char* field = out + static_cast<std::ptrdiff_t>(c) * record::exponent_field_width;
        const std::size_t k = static_cast<std::size_t>(c);
        if (c >= node.coordinates) {
            record::write_exponent_field(field, 0.0);
        } else if (record::write_decimal_exponent_field(field, node.decimal[k]) == nullptr) {
            double value;
            if (!record::double_of(node.decimal[k], node.text[k], node.text_end[k], value)) return false;
            record::write_exponent_field(field, value);
        }
    }
    out[columns * record::exponent_field_width] = '\r';
    out[columns * record::exponent_field_width + 1] = '\n';
    node.z_off_plane = false;
    if (plane && node.coordinates >= 3 && node.decimal[2].digits != 0) {
        double z;
        if (!record::double_of(node.decimal[2], node.text[2], node.text_end[2], z)) return false;
        node.z_off_plane = z != 0.0;
    }
    return true;
}

// The coordinates as doubles; false for a value beyond their range.
bool node_point(const Plain_Node& node, double* point) {
    for (int c = 0; c < node.coordinates; ++c) {
        const std::size_t k = static_cast<std::size_t>(c);
        if (!record::double_of(node.decimal[k], node.text[k], node.text_end[k], point[k])) return false;
    }
    return true;
}

class Pass {
public:
    Pass(Model& model, Model_Mesh& mesh, const Material_Numbers& materials, platform::File nodes,
         platform::File elements, bool nodes_expected, Model_Pass& result)
        : model_(model),
          mesh_(mesh),
          materials_(materials),
          node_writer_(nodes, result.node_write_failed, result.node_write_reason),
          element_writer_(elements, result.element_write_failed, result.element_write_reason),
          result_(result),
          nodes_expected_(nodes_expected),
          material_fields_(static_cast<std::int32_t>(std::min<std::size_t>(materials.names.size(), tabled_materials))) {
        off_plane_.resize(mesh.node_segments.size());
        missing_.resize(model.pieces.size());
    }

    void run() {
        for (const Mesh_Block& block : model_.unread_blocks) {
            if (block.kind == Mesh_Block::Kind::nodes) read_nodes(block);
            else read_elements(block);
            if (!result_.as_planned) return;
        }
        // The problems, in the order lay_out_mesh finds them.
        for (std::size_t p = 0; p < model_.pieces.size(); ++p) {
            const First_Case& missing = missing_[p];
            if (mesh_.multiplicity[p] == 0 || missing.count == 0) continue;
            const auto& elements = converted_elements(mesh_, model_.pieces[p]);
            add_cases(mesh_.missing_nodes, missing.count * mesh_.multiplicity[p],
                      "node " + std::to_string(missing.label) + " of element " +
                          std::to_string(elements.labels[missing.at]) + " of " +
                          piece_title(model_, static_cast<int>(p)));
        }
        if (!mesh_.solid)
            for (std::size_t s = 0; s < mesh_.node_segments.size(); ++s) {
                const Node_Segment& segment = mesh_.node_segments[s];
                const First_Case& off = off_plane_[s];
                if (off.count == 0) continue;
                const auto& piece = model_.pieces[static_cast<std::size_t>(segment.piece)];
                add_cases(mesh_.nodes_off_plane, off.count,
                          "node " + std::to_string(piece.node_labels[off.at]) + " of " +
                              (segment.instance >= 0
                                   ? "instance " + model_.instances[static_cast<std::size_t>(segment.instance)].name
                                   : piece_title(model_, segment.piece)));
            }
    }

private:
    void read_nodes(const Mesh_Block& planned) {
        Mesh_Piece& piece = model_.pieces[static_cast<std::size_t>(planned.piece)];
        const Node_Source& source = piece.node_sources[planned.source];
        const Keyword_Block& block = *planned.block;
        std::vector<std::size_t> segments;
        for (std::size_t s = 0; s < mesh_.node_segments.size(); ++s)
            if (mesh_.node_segments[s].piece == planned.piece) segments.push_back(s);
        const int columns = mesh_.coordinates();
        const std::size_t record_size = static_cast<std::size_t>(columns) * record::exponent_field_width + 2;
        const bool placed = source.system != Node_System::rectangular || source.framed;
        // Nodes written as their lines give them, in one place only: their
        // fields straight from the digits.
        const bool direct = !placed && segments.size() == 1 && mesh_.node_segments[segments[0]].placement == nullptr;
        const bool plane = !mesh_.solid;
        std::size_t done = 0;  // rows of the windows before
        std::atomic<bool> off_plane{false};
        for_each_data_window(block, false, 0, [&](const std::vector<Data_Chunk>& chunks) {
            if (!result_.as_planned) return;
            std::vector<Line_Failure> failures(chunks.size());
            if (buffers_.size() < chunks.size()) buffers_.resize(chunks.size());
            std::vector<char> unexpected(chunks.size(), 0);
            std::vector<std::vector<First_Case>> off(segments.size(), std::vector<First_Case>(chunks.size()));
            const std::size_t rows =
                for_each_counted_chunk(chunks, count_lines, [&](std::size_t c, std::size_t first, std::size_t count) {
                    if (done + first + count > planned.rows) {
                        unexpected[c] = 1;
                        return;
                    }
                    const std::size_t piece_first = planned.first + done + first;  // in the piece's nodes
                    std::int32_t* labels = piece.node_labels.data() + piece_first;
                    std::vector<char>& out = buffers_[c];
                    out.resize(count * record_size * segments.size());
                    bool chunk_off_plane = false;
                    std::size_t row = 0;
                    for_each_data_line(chunks[c].begin, chunks[c].end, [&](std::string_view line) {
                        std::int32_t label = 0;
                        double point[3] = {0.0, 0.0, 0.0};
                        bool written = false, have_point = false;
                        Plain_Node node;
                        if (!general_line_reading_forced() && read_plain_node(line, node)) {
                            label = node.label;
                            if (direct)
                                written = write_plain_node(node, columns, plane, out.data() + row * record_size);
                            if (written) {
                                if (node.z_off_plane) {
                                    chunk_off_plane = true;
                                    if (plane && off[0][c].count++ == 0) off[0][c].at = piece_first + row;
                                }
                            } else {
                                have_point = node_point(node, point);
                            }
                        }
                        if (!written && !have_point) {
                            double values[4] = {};
                            int wanted = std::min(item_count(line), 4);
                            auto result = record::read_list(line, &label, 1);
                            if (result.ok() && wanted > 1) {
                                std::size_t comma = line.find(',');
                                result = record::read_list(line.substr(comma + 1), values + 1, wanted - 1);
                                if (!result.ok()) result.item += 1;
                            }
                            if (!result.ok()) {
                                failures[c] = {true, result, std::string(line)};
                                return false;
                            }
                            std::copy(values + 1, values + 4, point);
                        }
                        // (Labels not expected are not read first: their pages
                        // are first touched by this write.)
                        if (nodes_expected_ && labels[row] != label) unexpected[c] = 1;
                        labels[row] = label;
                        if (!written) {
                            if (placed) place_nodes(source, point, 1);
                            if (point[2] != 0.0) chunk_off_plane = true;
                            for (std::size_t k = 0; k < segments.size(); ++k) {
                                const Node_Segment& segment = mesh_.node_segments[segments[k]];
                                std::array<double, 3> at{point[0], point[1], point[2]};
                                if (segment.placement) at = segment.placement->apply(point);
                                if (plane && at[2] != 0.0 && off[k][c].count++ == 0) off[k][c].at = piece_first + row;
                                char* o = out.data() + (k * count + row) * record_size;
                                for (int col = 0; col < columns; ++col)
                                    o = record::write_exponent_field(o, at[static_cast<std::size_t>(col)]);
                                o[0] = '\r';
                                o[1] = '\n';
                            }
                        }
                        ++row;
                        return true;
                    });
                    if (failures[c].failed) return;
                    if (chunk_off_plane) off_plane = true;
                    for (std::size_t k = 0; k < segments.size(); ++k)
                        node_writer_.write(static_cast<std::uint64_t>(mesh_.node_segments[segments[k]].first +
                                                                      piece_first) *
                                               record_size,
                                           out.data() + k * count * record_size, count * record_size);
                });
            report_first_failure(failures, block);
            if (std::find(unexpected.begin(), unexpected.end(), 1) != unexpected.end()) result_.as_planned = false;
            for (std::size_t k = 0; k < segments.size(); ++k)
                for (const First_Case& part : off[k]) join(off_plane_[segments[k]], part);
            done += rows;
            progress::advance(rows);
        });
        if (off_plane) piece.nodes_off_plane = true;
        if (done != planned.rows) result_.as_planned = false;
    }

    void read_elements(const Mesh_Block& planned) {
        const int p = planned.piece;
        Mesh_Piece& piece = model_.pieces[static_cast<std::size_t>(p)];
        Element_List& list = list_of(piece, planned.kind);
        const bool converted =
            &list == &converted_elements(mesh_, piece) && mesh_.multiplicity[static_cast<std::size_t>(p)] > 0;
        const Keyword_Block& block = *planned.block;
        const int per = nodes_of(planned.kind);
        const int items = per + 1;
        std::vector<std::size_t> segments;
        std::vector<const std::vector<std::int32_t>*> numbers;
        Node_Lookup lookup;
        if (converted) {
            map_node_labels(model_, mesh_, p);
            const int part = mesh_.part_of[static_cast<std::size_t>(p)];
            if (part >= 0) map_node_labels(model_, mesh_, part);
            lookup = node_lookup(model_, mesh_, p);
            for (std::size_t s = 0; s < mesh_.element_segments.size(); ++s)
                if (mesh_.element_segments[s].piece == p) {
                    segments.push_back(s);
                    numbers.push_back(&materials_.of_segment(mesh_, s));
                }
        }
        const std::size_t record_size = static_cast<std::size_t>(per + 1) * field_width + 2;
        auto count_records = [&](const Data_Chunk& chunk) {
            std::size_t n = 0;
            for_each_record(chunk, items, [&](std::string_view) {
                ++n;
                return true;
            });
            return n;
        };
        std::size_t done = 0;
        for_each_data_window(block, true, items, [&](const std::vector<Data_Chunk>& chunks) {
            if (!result_.as_planned) return;
            std::vector<Line_Failure> failures(chunks.size());
            if (buffers_.size() < chunks.size()) buffers_.resize(chunks.size());
            std::vector<First_Case> missing(chunks.size());
            std::vector<char> unexpected(chunks.size(), 0);
            const std::size_t rows =
                for_each_counted_chunk(chunks, count_records, [&](std::size_t c, std::size_t first, std::size_t count) {
                    if (done + first + count > planned.rows) {
                        unexpected[c] = 1;
                        return;
                    }
                    const std::size_t list_first = planned.first + done + first;  // in the piece's list
                    std::int32_t* labels = list.labels.data() + list_first;
                    std::vector<char>& out = buffers_[c];
                    out.resize(count * record_size * segments.size());
                    First_Case& missing_here = missing[c];
                    std::size_t row = 0;
                    for_each_record(chunks[c], items, [&](std::string_view record) {
                        std::int32_t values[21] = {};
                        record::Integer_Digits digits[9];
                        int given = 0;
                        const bool plain = !general_line_reading_forced() &&
                                           record::scan_plain_integer_line(record.data(), record.data() + record.size(),
                                                                           digits, items, given) != nullptr;
                        if (plain) {
                            for (int k = 0; k < given; ++k) values[k] = digits[k].value;
                        } else {
                            auto result = record::read_list(record, values, std::min(item_count(record), items));
                            if (!result.ok()) {
                                failures[c] = {true, result, std::string(record)};
                                return false;
                            }
                        }
                        if (labels[row] != values[0]) {
                            unexpected[c] = 1;
                            labels[row] = values[0];
                        }
                        if (!converted) {
                            ++row;
                            return true;
                        }
                        std::int32_t at[8];
                        for (int k = 0; k < per; ++k) {
                            at[k] = lookup.find(values[k + 1]);
                            if (at[k] < 0 && missing_here.count++ == 0) {
                                missing_here.at = list_first + row;
                                missing_here.label = values[k + 1];
                            }
                        }
                        for (std::size_t k = 0; k < segments.size(); ++k) {
                            const Element_Segment& segment = mesh_.element_segments[segments[k]];
                            char* o = out.data() + (k * count + row) * record_size;
                            for (int n = 0; n < per; ++n) {
                                const std::int64_t number =
                                    at[n] < 0 ? 0 : static_cast<std::int64_t>(segment.node_offset) + at[n] + 1;
                                // A node whose position is its label, written without
                                // sign or leading zeros: the label's own digits.
                                const record::Integer_Digits& label = digits[n + 1];
                                if (plain && n + 1 < given && number == label.value && !label.negative &&
                                    label.digits[0] != '0')
                                    o = record::write_digits_field<field_width>(o, label.digits, label.length);
                                else
                                    o = record::write_integer_field(o,
                                                                    static_cast<std::int32_t>(
                                                                        std::min<std::int64_t>(number, INT32_MAX)),
                                                                    field_width);
                            }
                            o = material_fields_.write(o, (*numbers[k])[list_first + row]);
                            o[0] = '\r';
                            o[1] = '\n';
                        }
                        ++row;
                        return true;
                    });
                    if (failures[c].failed) return;
                    for (std::size_t k = 0; k < segments.size(); ++k)
                        element_writer_.write(static_cast<std::uint64_t>(mesh_.element_segments[segments[k]].first +
                                                                         list_first) *
                                                  record_size,
                                              out.data() + k * count * record_size, count * record_size);
                });
            report_first_failure(failures, block);
            if (std::find(unexpected.begin(), unexpected.end(), 1) != unexpected.end()) result_.as_planned = false;
            for (const First_Case& part : missing) join(missing_[static_cast<std::size_t>(p)], part);
            done += rows;
            progress::advance(rows);
        });
        if (done != planned.rows) result_.as_planned = false;
    }

    Model& model_;
    Model_Mesh& mesh_;
    const Material_Numbers& materials_;
    Record_Writer node_writer_, element_writer_;
    Model_Pass& result_;
    bool nodes_expected_;  // the node labels stand expected, their maps built
    const record::Integer_Field_Table<field_width> material_fields_;
    std::vector<First_Case> off_plane_;       // by node segment
    std::vector<First_Case> missing_;         // by piece
    std::vector<std::vector<char>> buffers_;  // by chunk of a window
};

}  // namespace

bool mesh_blocks_in_order(const Model& model, const Model_Mesh& mesh) {
    // Pieces whose nodes stand complete, in deck order.
    std::vector<std::size_t> nodes_left(model.pieces.size(), 0);
    for (const Mesh_Block& block : model.unread_blocks)
        if (block.kind == Mesh_Block::Kind::nodes) ++nodes_left[static_cast<std::size_t>(block.piece)];
    for (const Mesh_Block& block : model.unread_blocks) {
        const std::size_t p = static_cast<std::size_t>(block.piece);
        if (block.kind == Mesh_Block::Kind::nodes) {
            --nodes_left[p];
            continue;
        }
        if (nodes_left[p] > 0) return false;
        const int part = mesh.part_of[p];
        if (part >= 0 && nodes_left[static_cast<std::size_t>(part)] > 0) return false;
    }
    return true;
}

namespace {

// Fills the rows of each block of the kinds with labels running on by one
// from the label of its first line (0 when that cannot be read: the
// reading reports the line).
template <typename Wanted, typename Labels_Of>
void expect_labels(Model& model, Wanted&& wanted, Labels_Of&& labels_of) {
    for (const Mesh_Block& planned : model.unread_blocks) {
        if (!wanted(planned.kind) || planned.rows == 0) continue;
        std::int32_t first = 0;
        for_each_block_line(*planned.block, [&](std::string_view line) {
            if (!record::read_list(line, &first, 1).ok()) first = 0;
            return false;
        });
        std::int32_t* labels = labels_of(planned).data() + planned.first;
        std::int64_t label = first;
        for (std::size_t r = 0; r < planned.rows; ++r, ++label)
            labels[r] = static_cast<std::int32_t>(std::min<std::int64_t>(label, INT32_MAX));
    }
}

}  // namespace

void expect_element_labels(Model& model, Model_Mesh& mesh) {
    expect_labels(
        model, [](Mesh_Block::Kind kind) { return kind != Mesh_Block::Kind::nodes; },
        [&](const Mesh_Block& planned) -> Bulk_Vector<std::int32_t>& {
            return list_of(model.pieces[static_cast<std::size_t>(planned.piece)], planned.kind).labels;
        });
    for (std::size_t p = 0; p < model.pieces.size(); ++p) map_element_labels(model, mesh, static_cast<int>(p));
}

void expect_node_labels(Model& model, Model_Mesh& mesh) {
    expect_labels(
        model, [](Mesh_Block::Kind kind) { return kind == Mesh_Block::Kind::nodes; },
        [&](const Mesh_Block& planned) -> Bulk_Vector<std::int32_t>& {
            return model.pieces[static_cast<std::size_t>(planned.piece)].node_labels;
        });
    for (std::size_t p = 0; p < model.pieces.size(); ++p) map_node_labels(model, mesh, static_cast<int>(p));
}

Model_Pass read_mesh_once(Model& model, Model_Mesh& mesh, const Material_Numbers& materials, platform::File nodes,
                          platform::File elements, bool nodes_expected) {
    Model_Pass result;
    std::uint64_t rows = 0;
    for (const Mesh_Block& block : model.unread_blocks) rows += block.rows;
    progress::Stage reading("Reading the mesh and writing both files", rows, progress::Unit::records);
    Pass pass(model, mesh, materials, nodes, elements, nodes_expected, result);
    pass.run();
    return result;
}

}  // namespace a2m
