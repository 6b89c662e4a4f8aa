#include "whole_model/Model_Pass.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/Parallel.hpp"
#include "base/Progress_Line.hpp"
#include "deck/Block_Reading.hpp"
#include "record/Decimal_Exponent_Field.hpp"
#include "record/Digit_Words.hpp"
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
// Bytes after the records of a stretch that a fast writer may touch.
constexpr std::size_t record_slack = 16;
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

// The first of some cases in a piece's numbering, kept per stretch and
// joined in stretch order.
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
};

// The line's end (its LF or `end`) for a line from `p` of that shape; null
// for a line of another shape: the list reading decides about it.
const char* read_plain_node(const char* p, const char* end, Plain_Node& node) {
    int count = 0;
    const char* line_end =
        record::read_plain_line_with(p, end, 4, count,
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
    if (line_end == nullptr) return nullptr;
    node.coordinates = count - 1;
    return line_end;
}

// A node line of that shape, its record of `columns` fields written at
// `out` as its values are read (each coordinate straight from its digits,
// the fields that the list reading's values would give; zeros for the
// coordinates it leaves out): the line's end, or null for a line of another
// shape or a value beyond the range of a double (perhaps having written part
// of the record). `label` gets the node's label; `z_off_plane`, of a plane
// mesh, whether z is other than 0.
const char* read_and_write_plain_node(const char* p, const char* end, int columns, bool plane, char* out,
                                      std::int32_t& label, bool& z_off_plane) {
    int count = 0;
    z_off_plane = false;
    const char* line_end =
        record::read_plain_line_with(p, end, 4, count, [&](int place, const char* at, const char* text_end) -> const char* {
            if (place == 0) {
                record::Integer_Digits digits;
                const char* after = record::scan_integer_digits(at, text_end, digits);
                if (after != nullptr) label = digits.value;
                return after;
            }
            record::Plain_Decimal decimal;
            const char* after = record::scan_plain_decimal(at, text_end, decimal);
            if (after == nullptr) return nullptr;
            if (place <= columns) {
                char* field = out + static_cast<std::ptrdiff_t>(place - 1) * record::exponent_field_width;
                if (record::write_decimal_exponent_field(field, decimal) == nullptr) {
                    double value;
                    if (!record::double_of(decimal, at, after, value)) return nullptr;
                    record::write_exponent_field(field, value);
                }
            }
            if (place == 3 && plane && decimal.digits != 0) {
                double z;
                if (!record::double_of(decimal, at, after, z)) return nullptr;
                z_off_plane = z != 0.0;
            }
            return after;
        });
    if (line_end == nullptr) return nullptr;
    for (int c = count - 1; c < columns; ++c)
        record::write_exponent_field(out + static_cast<std::ptrdiff_t>(c) * record::exponent_field_width, 0.0);
    out[columns * record::exponent_field_width] = '\r';
    out[columns * record::exponent_field_width + 1] = '\n';
    return line_end;
}

// The coordinates as doubles; false for a value beyond their range.
bool node_point(const Plain_Node& node, double* point) {
    for (int c = 0; c < node.coordinates; ++c) {
        const std::size_t k = static_cast<std::size_t>(c);
        if (!record::double_of(node.decimal[k], node.text[k], node.text_end[k], point[k])) return false;
    }
    return true;
}

// Bytes first read of a block for its first line (more when it is longer).
constexpr std::size_t first_line_window = std::size_t{64} << 10;

// The label of a block's first data line (0 when it cannot be read: the
// reading reports the line).
std::int32_t first_label_of(const Keyword_Block& block) {
    std::int32_t first = 0;
    for_each_block_line(
        block,
        [&](std::string_view line) {
            if (!record::read_list(line, &first, 1).ok()) first = 0;
            return false;
        },
        first_line_window);
    return first;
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
    // What the reading of a stretch leaves for its placing, in the slot it
    // was read into.
    struct Stretch_Work {
        std::vector<char> records;  // row after row, one record a segment each
        std::vector<std::int32_t> labels;
        // By segment (nodes off the plane) or one (element nodes that name
        // no node); rows counted in the stretch until it is placed.
        std::vector<First_Case> cases;
        bool off_plane = false;
        // Of element stretches: the row in the block that the first label
        // gives, and whether each label gives the row after it.
        std::int64_t first_row = 0;
        bool rows_by_label = true;
        // Room for the records of one row more (and record_slack bytes
        // after them that a fast writer may spoil).
        char* next_records(std::size_t bytes) {
            const std::size_t used = labels.size() * bytes;
            if (records.size() < used + bytes + record_slack)
                records.resize(std::max(used + bytes + record_slack, 2 * records.size()));
            return records.data() + used;
        }
    };
    // What the placing of a stretch leaves for the end of its block.
    struct Stretch_Result {
        bool taken = false;
        Line_Failure failure;
        bool unexpected = false;  // other rows or labels than planned
        // Placed by its labels: from this row of the block on; or to be
        // read again in order, its labels not running on by one from there.
        std::size_t row = 0;
        bool retry = false;
        bool off_plane = false;
        std::vector<First_Case> cases;  // rows counted in the block's list
    };

    // What a placing of a stretch does: all, or its records (the files and
    // its cases) apart from its labels (those kept in the model).
    enum class Placing { all, records, labels };

    // Reads the stretches of a planned block: rows = take(stretch, work,
    // result) reads one into its slot's work, place(work, result, first,
    // rows, placing) places it (rows from `first` on in the block, within
    // the plan).
    // By labels (`first_label` the label of the block's first line), the
    // records of a stretch whose labels run on by one are placed as soon as
    // it is read, at the rows its labels give, and its labels once the rows
    // before it are known and they are its rows; otherwise each stretch is
    // placed then. Then, stretch by stretch
    // in order, the first line that cannot be read ends the run, rows or
    // labels other than planned end the reading (not as planned), and
    // join(result) takes each stretch's cases. Returns true, having placed
    // stretches at other rows than theirs, when the block is to be read
    // again in order.
    template <typename Take, typename Place, typename Join>
    bool read_stretches(const Mesh_Block& planned, bool records_continue, int items, const std::int32_t* first_label,
                        Take&& take, Place&& place, Join&& join) {
        const Keyword_Block& block = *planned.block;
        const std::size_t count = data_stretch_count(block);
        std::vector<Stretch_Result> results(count);
        if (work_.size() < data_stretch_slots()) work_.resize(data_stretch_slots());
        // The first stretch known to fail or to hold other rows: the
        // stretches after it need not be read.
        std::atomic<std::size_t> first_bad{SIZE_MAX};
        auto bad = [&](std::size_t c) {
            std::size_t known = first_bad.load();
            while (c < known && !first_bad.compare_exchange_weak(known, c)) {}
        };
        // Rows that an earlier reading of the block showed on the progress
        // line are not shown again.
        std::atomic<std::size_t> placed_rows{0};
        auto advance = [&](std::size_t taken) {
            const std::size_t before = placed_rows.fetch_add(taken), after = before + taken;
            if (after > block_shown_) progress::advance(after - std::max(before, block_shown_));
        };
        std::size_t rows = 0;
        const Stretch_Read_Failure failure = for_each_stretch_in_order(
            block, records_continue, items,
            [&](const Data_Stretch& stretch) -> std::size_t {
                Stretch_Result& result = results[stretch.index];
                result.taken = true;
                Stretch_Work& work = work_[stretch.slot];
                const std::size_t taken = take(stretch, work, result);
                if (result.failure.failed) bad(stretch.index);
                else if (first_label != nullptr && taken > 0) {
                    const std::int64_t row = static_cast<std::int64_t>(work.labels[0]) - *first_label;
                    bool by_label = row >= 0 && static_cast<std::uint64_t>(row) + taken <= planned.rows;
                    for (std::size_t r = 1; by_label && r < taken; ++r)
                        by_label =
                            static_cast<std::int64_t>(work.labels[r]) == work.labels[0] + static_cast<std::int64_t>(r);
                    if (by_label) {
                        result.row = static_cast<std::size_t>(row);
                        place(work, result, result.row, taken, Placing::records);
                        if (result.unexpected) result.retry = true;
                    } else {
                        result.retry = true;
                    }
                    if (result.retry) bad(stretch.index);
                }
                return taken;
            },
            [&](unsigned slot, std::size_t c, std::size_t first, std::size_t taken) {
                Stretch_Result& result = results[c];
                if (result.failure.failed) return;
                if (first_label != nullptr) {
                    // Placed by its labels: at its rows?
                    if (!result.retry && taken > 0 && result.row != first) result.retry = true;
                    if (result.retry) {
                        bad(c);
                        return;
                    }
                    place(work_[slot], result, first, taken, Placing::labels);
                    advance(taken);
                    return;
                }
                if (first + taken > planned.rows) result.unexpected = true;
                else place(work_[slot], result, first, taken, Placing::all);
                if (result.unexpected) bad(c);
                else advance(taken);
            },
            [&](std::size_t c) { return c > first_bad.load(); }, rows);
        for (std::size_t c = 0; c < count; ++c) {
            if (c == failure.index) failure.report();
            const Stretch_Result& result = results[c];
            if (!result.taken) break;
            if (result.failure.failed) report_failure(result.failure, block);
            if (result.retry) {
                block_shown_ = std::max(block_shown_, placed_rows.load());
                return true;
            }
            if (result.unexpected) {
                result_.as_planned = false;
                return false;
            }
            join(result);
        }
        if (rows != planned.rows) result_.as_planned = false;
        return false;
    }

    // The records of a stretch's rows, segment by segment, from row `first`
    // of each segment.
    template <typename Writer>
    void write_stretch(Writer& writer, const Stretch_Work& work, std::size_t rows, std::size_t record_size,
                       const std::vector<std::uint64_t>& firsts, std::size_t first) {
        const std::size_t segments = firsts.size();
        if (segments == 1) {
            writer.write((firsts[0] + first) * record_size, work.records.data(), rows * record_size);
            return;
        }
        std::vector<char> one(rows * record_size);
        for (std::size_t k = 0; k < segments; ++k) {
            for (std::size_t r = 0; r < rows; ++r)
                std::memcpy(one.data() + r * record_size, work.records.data() + (r * segments + k) * record_size,
                            record_size);
            writer.write((firsts[k] + first) * record_size, one.data(), one.size());
        }
    }

    void read_nodes(const Mesh_Block& planned) {
        Mesh_Piece& piece = model_.pieces[static_cast<std::size_t>(planned.piece)];
        const Node_Source& source = piece.node_sources[planned.source];
        std::vector<std::size_t> segments;
        std::vector<std::uint64_t> firsts;  // of each segment, in records
        for (std::size_t s = 0; s < mesh_.node_segments.size(); ++s)
            if (mesh_.node_segments[s].piece == planned.piece) {
                segments.push_back(s);
                firsts.push_back(mesh_.node_segments[s].first);
            }
        const std::size_t places = segments.size();
        const int columns = mesh_.coordinates();
        const std::size_t record_size = static_cast<std::size_t>(columns) * record::exponent_field_width + 2;
        const bool placed = source.system != Node_System::rectangular || source.framed;
        // Nodes written as their lines give them, in one place only: their
        // fields straight from the digits.
        const bool direct = !placed && places == 1 && mesh_.node_segments[segments[0]].placement == nullptr;
        const bool plane = !mesh_.solid;
        const bool forced = general_line_reading_forced();
        bool off_plane = false;
        auto take = [&](const Data_Stretch& stretch, Stretch_Work& work, Stretch_Result& result) -> std::size_t {
            work.labels.clear();
            work.cases.assign(places, First_Case{});
            work.off_plane = false;
            // A node line of the shape nearly every line has, read and
            // written as the file holds it.
            auto plain = [&](const char* p) -> const char* {
                if (forced) return nullptr;
                char* out = work.next_records(places * record_size);
                if (direct) {
                    std::int32_t label = 0;
                    bool z_off_plane = false;
                    const char* line_end =
                        read_and_write_plain_node(p, stretch.end, columns, plane, out, label, z_off_plane);
                    if (line_end == nullptr) return nullptr;
                    if (z_off_plane) {
                        work.off_plane = true;
                        if (work.cases[0].count++ == 0) work.cases[0].at = work.labels.size();
                    }
                    work.labels.push_back(label);
                    return line_end;
                }
                Plain_Node node;
                const char* line_end = read_plain_node(p, stretch.end, node);
                if (line_end == nullptr) return nullptr;
                {
                    double point[3] = {0.0, 0.0, 0.0};
                    if (!node_point(node, point)) return nullptr;
                    place_node(work, source, point, placed, plane, segments, columns, record_size, out);
                }
                work.labels.push_back(node.label);
                return line_end;
            };
            auto general = [&](std::string_view line) {
                std::int32_t label = 0;
                double values[4] = {};
                auto read = read_node_line(line, label, values);
                if (!read.ok()) {
                    result.failure = {true, read, std::string(line)};
                    return false;
                }
                place_node(work, source, values + 1, placed, plane, segments, columns, record_size,
                           work.next_records(places * record_size));
                work.labels.push_back(label);
                return true;
            };
            for_each_raw_line(stretch.begin, stretch.end, plain, general);
            return work.labels.size();
        };
        auto place = [&](Stretch_Work& work, Stretch_Result& result, std::size_t first, std::size_t rows,
                         Placing placing) {
            const std::size_t piece_first = planned.first + first;  // in the piece's nodes
            std::int32_t* labels = piece.node_labels.data() + piece_first;
            // (Labels not expected are not read first: their pages are
            // first touched here.)
            if (placing != Placing::labels && nodes_expected_)
                result.unexpected = !std::equal(work.labels.begin(), work.labels.end(), labels);
            if (placing != Placing::records) std::copy(work.labels.begin(), work.labels.end(), labels);
            if (placing == Placing::labels) return;
            for (First_Case& off : work.cases)
                if (off.count > 0) off.at += piece_first;
            result.cases = work.cases;
            result.off_plane = work.off_plane;
            write_stretch(node_writer_, work, rows, record_size, firsts, piece_first);
        };
        auto join_cases = [&](const Stretch_Result& result) {
            if (result.off_plane) off_plane = true;
            if (plane)
                for (std::size_t k = 0; k < places; ++k) join(off_plane_[segments[k]], result.cases[k]);
        };
        // Nodes placed by their labels, or else read again in order.
        block_shown_ = 0;
        const std::int32_t first_label = planned.rows > 0 ? first_label_of(*planned.block) : 0;
        if (read_stretches(planned, false, 0, &first_label, take, place, join_cases))
            read_stretches(planned, false, 0, nullptr, take, place, join_cases);
        if (off_plane) piece.nodes_off_plane = true;
    }

    // The records of a node at x, y, z as its block gives them (turned into
    // x, y, z and placed by the *System when `placed`), one for each segment.
    void place_node(Stretch_Work& work, const Node_Source& source, const double* given, bool placed, bool plane,
                    const std::vector<std::size_t>& segments, int columns, std::size_t record_size, char* out) {
        double point[3] = {given[0], given[1], given[2]};
        if (placed) place_nodes(source, point, 1);
        if (point[2] != 0.0) work.off_plane = true;
        for (std::size_t k = 0; k < segments.size(); ++k) {
            const Node_Segment& segment = mesh_.node_segments[segments[k]];
            std::array<double, 3> at{point[0], point[1], point[2]};
            if (segment.placement) at = segment.placement->apply(point);
            if (plane && at[2] != 0.0 && work.cases[k].count++ == 0) work.cases[k].at = work.labels.size();
            char* o = out + k * record_size;
            for (int col = 0; col < columns; ++col)
                o = record::write_exponent_field(o, at[static_cast<std::size_t>(col)]);
            o[0] = '\r';
            o[1] = '\n';
        }
    }

    void read_elements(const Mesh_Block& planned) {
        const int p = planned.piece;
        Mesh_Piece& piece = model_.pieces[static_cast<std::size_t>(p)];
        Element_List& list = list_of(piece, planned.kind);
        const bool converted =
            &list == &converted_elements(mesh_, piece) && mesh_.multiplicity[static_cast<std::size_t>(p)] > 0;
        const int per = nodes_of(planned.kind);
        const int items = per + 1;
        std::vector<std::size_t> segments;
        std::vector<std::uint64_t> firsts;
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
                    firsts.push_back(mesh_.element_segments[s].first);
                    numbers.push_back(&materials_.of_segment(mesh_, s));
                }
        }
        const std::size_t places = segments.size();
        const std::size_t record_size = static_cast<std::size_t>(per + 1) * field_width + 2;
        const bool forced = general_line_reading_forced();
        // The row of the block that an element's label gives when the
        // labels run on by one, as planned: its material field is written
        // with its record (and again in the placing if the rows turn out
        // otherwise).
        const std::int64_t first_label = planned.rows > 0 ? list.labels[planned.first] : 0;
        // Nodes numbered by their labels: a piece written once, its own
        // nodes labelled 1 to identity_nodes (0: otherwise).
        std::uint64_t identity_nodes = 0;
        if (converted && places == 1 && lookup.part == nullptr && lookup.own != nullptr && lookup.own->is_identity() &&
            mesh_.element_segments[segments[0]].node_offset == 0)
            identity_nodes = static_cast<std::uint64_t>(lookup.own->highest());
        auto take = [&](const Data_Stretch& stretch, Stretch_Work& work, Stretch_Result& result) -> std::size_t {
            work.labels.clear();
            work.cases.assign(1, First_Case{});
            work.first_row = 0;
            work.rows_by_label = true;
            // The records of an element; with `digits`, the line as the
            // file holds it.
            auto compose = [&](const std::int32_t* values, const record::Integer_Digits* digits, int given) {
                const std::int64_t row = values[0] - first_label;
                if (work.labels.empty()) work.first_row = row;
                else work.rows_by_label &= row == work.first_row + static_cast<std::int64_t>(work.labels.size());
                work.labels.push_back(values[0]);
                if (!converted) return;
                std::int32_t at[8];
                for (int k = 0; k < per; ++k) {
                    at[k] = lookup.find(values[k + 1]);
                    if (at[k] < 0 && work.cases[0].count++ == 0) {
                        work.cases[0].at = work.labels.size() - 1;
                        work.cases[0].label = values[k + 1];
                    }
                }
                work.labels.pop_back();
                char* out = work.next_records(places * record_size);
                work.labels.push_back(values[0]);
                const bool in_plan = row >= 0 && row < static_cast<std::int64_t>(planned.rows);
                for (std::size_t k = 0; k < places; ++k) {
                    const Element_Segment& segment = mesh_.element_segments[segments[k]];
                    char* o = out + k * record_size;
                    for (int n = 0; n < per; ++n) {
                        const std::int64_t number =
                            at[n] < 0 ? 0 : static_cast<std::int64_t>(segment.node_offset) + at[n] + 1;
                        // A node whose position is its label, written without
                        // sign or leading zeros: the label's own digits.
                        if (digits != nullptr && n + 1 < given && number == digits[n + 1].value &&
                            !digits[n + 1].negative && digits[n + 1].digits[0] != '0')
                            o = record::write_digits_field<field_width>(o, digits[n + 1].digits, digits[n + 1].length);
                        else
                            o = record::write_integer_field(
                                o, static_cast<std::int32_t>(std::min<std::int64_t>(number, INT32_MAX)), field_width);
                    }
                    o = material_fields_.write(o, in_plan ? (*numbers[k])[planned.first + static_cast<std::size_t>(row)]
                                                          : 0);
                    o[0] = '\r';
                    o[1] = '\n';
                }
            };
            auto plain = [&](const char* p) -> const char* {
                if (forced) return nullptr;
                record::Integer_Digits digits[9];
                int given = 0;
                const char* line_end = record::scan_plain_integer_line(p, stretch.end, digits, items, given);
                if (line_end == nullptr) return nullptr;
                std::int32_t values[9] = {};
                for (int k = 0; k < given; ++k) values[k] = digits[k].value;
                compose(values, digits, given);
                return line_end;
            };
            // Of a piece whose node labels 1, 2, ... are their own numbers:
            // each node field written as soon as it is read (see
            // read_plain_element_line), its digits when they are a number
            // in range; any other line by `plain`.
            auto direct = [&](const char* p) -> const char* {
                char* out = work.next_records(record_size);
                bool written = true;
                std::int64_t label = 0;
                int given = 0;
                const char* line_end = record::scan_plain_integer_line<false>(
                    p, stretch.end, items, given, [&](int place, const record::Integer_Digits& item) {
                        if (place == 0) {
                            label = record::value_of_digits(item);
                            return;
                        }
                        written &= record::write_node_number_field<field_width>(out + (place - 1) * field_width, item,
                                                                                stretch.end, identity_nodes);
                    });
                if (line_end == nullptr) return nullptr;
                if (!written || given != items) return plain(p);
                const std::int64_t row = label - first_label;
                if (work.labels.empty()) work.first_row = row;
                else work.rows_by_label &= row == work.first_row + static_cast<std::int64_t>(work.labels.size());
                work.labels.push_back(static_cast<std::int32_t>(label));
                const bool in_plan = row >= 0 && row < static_cast<std::int64_t>(planned.rows);
                char* field =
                    material_fields_.write(out + per * field_width,
                                           in_plan ? (*numbers[0])[planned.first + static_cast<std::size_t>(row)] : 0);
                field[0] = '\r';
                field[1] = '\n';
                return line_end;
            };
            // Any other line, and the lines that go on a record.
            Record_Join join(items);
            auto general_record = [&](std::string_view record) {
                std::int32_t values[21] = {};
                auto read = record::read_list(record, values, std::min(item_count(record), items));
                if (!read.ok()) {
                    result.failure = {true, read, std::string(record)};
                    return false;
                }
                compose(values, nullptr, 0);
                return true;
            };
            auto general = [&](std::string_view line) { return join.take(line, general_record); };
            for_each_raw_line(
                stretch.begin, stretch.end,
                [&](const char* p) -> const char* {
                    if (join.open()) return nullptr;
                    return identity_nodes > 0 && !forced ? direct(p) : plain(p);
                },
                general);
            if (!result.failure.failed) join.finish(general_record);
            return work.labels.size();
        };
        auto place = [&](Stretch_Work& work, Stretch_Result& result, std::size_t first, std::size_t rows,
                         Placing placing) {
            if (placing == Placing::labels) return;                // expected, not kept
            const std::size_t list_first = planned.first + first;  // in the piece's list
            result.unexpected = !std::equal(work.labels.begin(), work.labels.end(), list.labels.data() + list_first);
            if (result.unexpected || !converted) return;
            if (work.cases[0].count > 0) work.cases[0].at += list_first;
            result.cases = work.cases;
            // The material fields again when the labels gave other rows
            // (labels held at the largest integer).
            if (!work.rows_by_label || work.first_row != static_cast<std::int64_t>(first))
                for (std::size_t r = 0; r < rows; ++r)
                    for (std::size_t k = 0; k < places; ++k)
                        material_fields_.write(work.records.data() + (r * places + k) * record_size +
                                                   static_cast<std::size_t>(per) * field_width,
                                               (*numbers[k])[list_first + r]);
            write_stretch(element_writer_, work, rows, record_size, firsts, list_first);
        };
        auto join_cases = [&](const Stretch_Result& result) {
            if (converted) join(missing_[static_cast<std::size_t>(p)], result.cases[0]);
        };
        // Elements placed by their labels, or else read again in order.
        block_shown_ = 0;
        const std::int32_t label = static_cast<std::int32_t>(first_label);
        if (read_stretches(planned, true, items, &label, take, place, join_cases))
            read_stretches(planned, true, items, nullptr, take, place, join_cases);
    }

    Model& model_;
    Model_Mesh& mesh_;
    const Material_Numbers& materials_;
    Record_Writer node_writer_, element_writer_;
    Model_Pass& result_;
    bool nodes_expected_;  // the node labels stand expected, their maps built
    const record::Integer_Field_Table<field_width> material_fields_;
    std::vector<First_Case> off_plane_;  // by node segment
    std::vector<First_Case> missing_;    // by piece
    std::vector<Stretch_Work> work_;     // by slot of a stretch
    std::size_t block_shown_ = 0;        // rows of the block on the progress line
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
        const std::int32_t first = first_label_of(*planned.block);
        std::int32_t* labels = labels_of(planned).data() + planned.first;
        // (In parallel shares: the table's pages are first touched here.)
        const std::size_t rows = planned.rows;
        const unsigned parts = parallel::parts_for_bytes(rows * sizeof(std::int32_t));
        parallel::run(parts, [&](unsigned part) {
            const std::size_t begin = parallel::share_begin(rows, part, parts);
            const std::size_t end = parallel::share_begin(rows, part + 1, parts);
            std::int64_t label = static_cast<std::int64_t>(first) + static_cast<std::int64_t>(begin);
            for (std::size_t r = begin; r < end; ++r, ++label)
                labels[r] = static_cast<std::int32_t>(std::min<std::int64_t>(label, INT32_MAX));
        });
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
