#include "whole_model/Model_Pass.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <mutex>
#include <vector>

#include "base/Parallel.hpp"
#include "base/Progress_Line.hpp"
#include "record/Record_Fields.hpp"
#include "whole_model/Block_Lines.hpp"
#include "whole_model/Element_Types.hpp"

namespace a2m {

namespace {

using namespace block_lines;

constexpr int field_width = 10;

// Rows of a window beyond this are composed and written a share at a time.
constexpr std::size_t rows_per_write = std::size_t{1} << 14;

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
          nodes_expected_(nodes_expected) {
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
        std::size_t done = 0;  // rows of the windows before
        std::atomic<bool> off_plane{false};
        for_each_data_window(block, false, 0, [&](const std::vector<Data_Chunk>& chunks) {
            if (!result_.as_planned) return;
            std::vector<Line_Failure> failures(chunks.size());
            const auto rows = chunk_rows(chunks, count_lines);
            if (done + rows.back() > planned.rows) {
                result_.as_planned = false;
                return;
            }
            xyz_.resize(3 * rows.back());
            std::vector<char> unexpected(chunks.size(), 0);
            std::vector<std::vector<First_Case>> off(segments.size(), std::vector<First_Case>(chunks.size()));
            for_each_chunk(chunks, [&](std::size_t c) {
                std::size_t row = rows[c];
                std::int32_t* labels = piece.node_labels.data() + planned.first + done;
                for_each_data_line(chunks[c].begin, chunks[c].end, [&](std::string_view line) {
                    double values[4] = {};
                    std::int32_t label = 0;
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
                    if (labels[row] != label) {
                        if (nodes_expected_) unexpected[c] = 1;
                        labels[row] = label;
                    }
                    std::copy(values + 1, values + 4, xyz_.begin() + static_cast<std::ptrdiff_t>(3 * row));
                    ++row;
                    return true;
                });
                if (failures[c].failed) return;
                const std::size_t first = rows[c], count = rows[c + 1] - rows[c];
                double* xyz = xyz_.data() + 3 * first;
                if (placed) place_nodes(source, xyz, count);
                for (std::size_t i = 0; i < count && !off_plane.load(std::memory_order_relaxed); ++i)
                    if (xyz[3 * i + 2] != 0.0) off_plane = true;
                std::vector<char>& out = buffer(c, chunks.size());
                for (std::size_t k = 0; k < segments.size(); ++k) {
                    const Node_Segment& segment = mesh_.node_segments[segments[k]];
                    First_Case& off_here = off[k][c];
                    for (std::size_t begin = 0; begin < count; begin += rows_per_write) {
                        const std::size_t end = std::min(count, begin + rows_per_write);
                        out.resize((end - begin) * record_size);
                        char* p = out.data();
                        for (std::size_t i = begin; i < end; ++i) {
                            const double* point = &xyz[3 * i];
                            std::array<double, 3> at{point[0], point[1], point[2]};
                            if (segment.placement) at = segment.placement->apply(point);
                            if (!mesh_.solid && at[2] != 0.0 && off_here.count++ == 0)
                                off_here.at = planned.first + done + first + i;
                            for (int col = 0; col < columns; ++col)
                                p = record::write_exponent_field(p, at[static_cast<std::size_t>(col)]);
                            *p++ = '\r';
                            *p++ = '\n';
                        }
                        node_writer_.write(
                            static_cast<std::uint64_t>(segment.first + planned.first + done + first + begin) *
                                record_size,
                            out.data(), out.size());
                    }
                }
            });
            report_first_failure(failures, block);
            if (std::find(unexpected.begin(), unexpected.end(), 1) != unexpected.end()) result_.as_planned = false;
            for (std::size_t k = 0; k < segments.size(); ++k)
                for (const First_Case& part : off[k]) join(off_plane_[segments[k]], part);
            done += rows.back();
            progress::advance(rows.back());
        });
        if (off_plane) piece.nodes_off_plane = true;
        if (done != planned.rows) result_.as_planned = false;
    }

    void read_elements(const Mesh_Block& planned) {
        const int p = planned.piece;
        Mesh_Piece& piece = model_.pieces[static_cast<std::size_t>(p)];
        Element_List& list = list_of(piece, planned.kind);
        const bool converted = &list == &converted_elements(mesh_, piece) && mesh_.multiplicity[static_cast<std::size_t>(p)] > 0;
        const Keyword_Block& block = *planned.block;
        const int per = nodes_of(planned.kind);
        const int items = per + 1;
        std::vector<std::size_t> segments;
        Node_Lookup lookup;
        if (converted) {
            map_node_labels(model_, mesh_, p);
            const int part = mesh_.part_of[static_cast<std::size_t>(p)];
            if (part >= 0) map_node_labels(model_, mesh_, part);
            lookup = node_lookup(model_, mesh_, p);
            for (std::size_t s = 0; s < mesh_.element_segments.size(); ++s)
                if (mesh_.element_segments[s].piece == p) segments.push_back(s);
        }
        const std::size_t record_size = static_cast<std::size_t>(per + 1) * field_width + 2;
        auto count = [&](const Data_Chunk& chunk) {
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
            const auto rows = chunk_rows(chunks, count);
            if (done + rows.back() > planned.rows) {
                result_.as_planned = false;
                return;
            }
            nodes_.resize(static_cast<std::size_t>(per) * rows.back());
            std::vector<First_Case> missing(chunks.size());
            std::vector<char> unexpected(chunks.size(), 0);
            for_each_chunk(chunks, [&](std::size_t c) {
                std::size_t row = rows[c];
                std::int32_t* labels = list.labels.data() + planned.first + done;
                for_each_record(chunks[c], items, [&](std::string_view record) {
                    std::int32_t values[21] = {};
                    auto result = record::read_list(record, values, std::min(item_count(record), items));
                    if (!result.ok()) {
                        failures[c] = {true, result, std::string(record)};
                        return false;
                    }
                    if (labels[row] != values[0]) {
                        unexpected[c] = 1;
                        labels[row] = values[0];
                    }
                    std::copy(values + 1, values + 1 + per,
                              nodes_.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(per)));
                    ++row;
                    return true;
                });
                if (failures[c].failed || !converted) return;
                const std::size_t first = rows[c], n = rows[c + 1] - rows[c];
                const std::int32_t* nodes = nodes_.data() + first * static_cast<std::size_t>(per);
                // Node labels as positions within the instance's nodes.
                First_Case& missing_here = missing[c];
                std::int32_t* at = const_cast<std::int32_t*>(nodes);
                for (std::size_t i = 0; i < n * static_cast<std::size_t>(per); ++i) {
                    const std::int32_t label = at[i];
                    at[i] = lookup.find(label);
                    if (at[i] < 0 && missing_here.count++ == 0) {
                        missing_here.at = planned.first + done + first + i / static_cast<std::size_t>(per);
                        missing_here.label = label;
                    }
                }
                std::vector<char>& out = buffer(c, chunks.size());
                for (std::size_t s : segments) {
                    const Element_Segment& segment = mesh_.element_segments[s];
                    const std::vector<std::int32_t>& numbers = materials_.of_segment(mesh_, s);
                    for (std::size_t begin = 0; begin < n; begin += rows_per_write) {
                        const std::size_t end = std::min(n, begin + rows_per_write);
                        out.resize((end - begin) * record_size);
                        char* o = out.data();
                        for (std::size_t i = begin; i < end; ++i) {
                            const std::int32_t* positions = &nodes[i * static_cast<std::size_t>(per)];
                            for (int k = 0; k < per; ++k) {
                                const std::int64_t number =
                                    positions[k] < 0
                                        ? 0
                                        : static_cast<std::int64_t>(segment.node_offset) + positions[k] + 1;
                                o = record::write_integer_field(
                                    o, static_cast<std::int32_t>(std::min<std::int64_t>(number, INT32_MAX)),
                                    field_width);
                            }
                            o = record::write_integer_field(o, numbers[planned.first + done + first + i], field_width);
                            *o++ = '\r';
                            *o++ = '\n';
                        }
                        element_writer_.write(
                            static_cast<std::uint64_t>(segment.first + planned.first + done + first + begin) *
                                record_size,
                            out.data(), out.size());
                    }
                }
            });
            report_first_failure(failures, block);
            if (std::find(unexpected.begin(), unexpected.end(), 1) != unexpected.end()) result_.as_planned = false;
            for (const First_Case& part : missing) join(missing_[static_cast<std::size_t>(p)], part);
            done += rows.back();
            progress::advance(rows.back());
        });
        if (done != planned.rows) result_.as_planned = false;
    }

    // The output buffer of a chunk's worker.
    std::vector<char>& buffer(std::size_t chunk, std::size_t chunks) {
        const unsigned parts = std::min<unsigned>(parallel::worker_count(), static_cast<unsigned>(chunks));
        unsigned part = 0;
        while (part + 1 < parts && parallel::share_begin(chunks, part + 1, parts) <= chunk) ++part;
        return buffers_[part];
    }

    Model& model_;
    Model_Mesh& mesh_;
    const Material_Numbers& materials_;
    Record_Writer node_writer_, element_writer_;
    Model_Pass& result_;
    bool nodes_expected_;  // the node labels stand expected, their maps built
    Bulk_Vector<double> xyz_;
    Bulk_Vector<std::int32_t> nodes_;
    std::vector<First_Case> off_plane_;  // by node segment
    std::vector<First_Case> missing_;    // by piece
    std::vector<std::vector<char>> buffers_ = std::vector<std::vector<char>>(32);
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
