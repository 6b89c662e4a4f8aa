/*
 * Turns the keyword blocks of a deck, taken in deck order, into a Model of pieces, instances,
 * sets, sections and notes. Builder keeps the state between blocks (the piece and instance being
 * filled, the *System in force), sends each block to its handler, and adds its summary notes in
 * finish(), which must come after the last block. Node and element lines are parsed window by
 * window: a first reading keeps the labels, and a later one hands out coordinates or node labels
 * that the model does not store. An unread build only makes room for the rows and lists the
 * blocks. Sources and counts hold pointers to the deck's blocks, so the deck must outlive the
 * model.
 */
#include "whole_model/Model_Building.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_set>
#include <tuple>

#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"
#include "deck/Data_Lines.hpp"
#include "record/Record_List_Reading.hpp"
#include "whole_model/Block_Lines.hpp"
#include "whole_model/Keyword_Kinds.hpp"
#include "whole_model/Model_Generation.hpp"

namespace a2m {

void add_label(Label_Runs& runs, std::int32_t label) {
    if (!runs.empty()) {
        Label_Run& last = runs.back();
        // The limit is tested before adding 1, as INT32_MAX + 1 would overflow. Labels 4, 5, 6, 9
        // give the runs 4-6 and 9-9; a label that repeats or goes back starts a run of its own,
        // and a run of another step is not extended.
        if (last.step == 1 && last.last != INT32_MAX && last.last + 1 == label) {
            last.last = label;
            return;
        }
    }
    runs.push_back({label, label, 1});
}

void tidy_runs(Label_Runs& runs) {
    // Ordered by first label, so that a run that can join the one before it comes after it.
    auto before = [](const Label_Run& a, const Label_Run& b) {
        return std::tie(a.first, a.last, a.step) < std::tie(b.first, b.last, b.step);
    };
    std::sort(runs.begin(), runs.end(), before);
    // The kept runs are packed at the front of the same vector. `kept` is never ahead of the run
    // being read, so no run is overwritten before its turn.
    std::size_t kept = 0;
    for (const auto& run : runs) {
        if (kept > 0) {
            Label_Run& last = runs[kept - 1];
            if (last.first == run.first && last.last == run.last && last.step == run.step) continue;
            // Runs 1-5, 3-8 and 9-10 become 1-10. The sum is taken in 64 bits because last.last
            // may be INT32_MAX. Runs of another step are dropped when equal to the last one kept
            // and otherwise stay whole.
            if (last.step == 1 && run.step == 1 &&
                static_cast<std::int64_t>(run.first) <= static_cast<std::int64_t>(last.last) + 1) {
                // The larger end is kept because a run can lie inside the one before: 1-10
                // followed by 3-4 stays 1-10.
                last.last = std::max(last.last, run.last);
                continue;
            }
        }
        runs[kept++] = run;
    }
    runs.resize(kept);
}

// The index must be that of an existing piece; it is not checked here, so an instance's part or
// own of -1 must not be passed.
std::string piece_title(const Model& model, int piece) {
    const Mesh_Piece& p = model.pieces[static_cast<std::size_t>(piece)];
    switch (p.kind) {
    case Mesh_Piece::Kind::part: return "part " + p.name;
    case Mesh_Piece::Kind::instance: return "instance " + p.name;
    case Mesh_Piece::Kind::assembly: break;
    }
    return model.has_parts ? "the assembly" : "the model";
}

namespace {

using namespace block_lines;

// The run "first, last, step" of a GENERATE line of a set block (step 1
// when missing or below 1), added unless it is empty.
template <typename Items>
void add_generated_run(std::string_view line, const Items& items, const Keyword_Block& block, Label_Runs& runs) {
    // The defaults stand for items the line leaves out: "1, 10" runs by step 1, and "5" alone
    // gives 5 to 0, which is empty and adds nothing.
    std::int32_t numbers[3] = {0, 0, 1};
    for (std::size_t k = 0; k < std::min<std::size_t>(items.size(), 3); ++k)
        if (record::parse_integer(items[k], numbers[k]) != record::Integer_Parse::ok)
            report_failure({true, {record::List_Error::bad_integer, static_cast<int>(k + 1)}, std::string(line)}, block);
    if (numbers[2] < 1) numbers[2] = 1;
    // The last label is stored as given, even when the steps do not land on it: "1, 10, 4" keeps
    // last = 10 and means 1, 5 and 9.
    if (numbers[0] <= numbers[1]) runs.push_back({numbers[0], numbers[1], numbers[2]});
}

// Room for `more` rows after those a table has: just that for its first
// block, and at least half as much again as it holds for a later one, so
// that a piece of many blocks is not copied once per block.
template <typename Table>
void make_room(Table& table, std::size_t more) {
    // A table with 100 rows and room for 100 that needs 10 more reserves 150, not 110. The size
    // does not change here; the callers resize, which then moves nothing.
    const std::size_t needed = table.size() + more;
    if (needed <= table.capacity()) return;
    table.reserve(std::max(needed, table.capacity() + table.capacity() / 2));
}

// Reads the node lines of a block window by window, their labels appended
// to `labels` when given, and calls window(xyz, count) with the window's
// coordinates.
template <typename Window>
void node_windows(const Node_Source& source, Bulk_Vector<std::int32_t>* labels, Window&& window) {
    // The source must come from a block; made nodes have none and are handed out by
    // read_nodes_again from their kept coordinates.
    const Keyword_Block& block = *source.block;
    // One buffer serves all windows of the block, so the pointer given to window() holds good only
    // during that call.
    Bulk_Vector<double> xyz;
    for_each_data_window(block, false, 0, [&](const std::vector<Data_Chunk>& chunks) {
        // Each chunk has its own failure slot and its own range of rows, so chunks can be parsed
        // at the same time without sharing anything they write.
        std::vector<Line_Failure> failures(chunks.size());
        // The entries are the first row of each chunk, with the total at the end: chunks of 3, 5
        // and 2 lines give 0, 3, 8 and 10.
        auto rows = chunk_rows(chunks, count_lines);
        // Taken before the resize: the labels of earlier blocks and windows lie below this row and
        // must stay as they are.
        const std::size_t first = labels ? labels->size() : 0;
        if (labels) labels->resize(first + rows.back());
        xyz.resize(3 * rows.back());
        for_each_chunk(chunks, [&](std::size_t c) {
            std::size_t row = rows[c];
            for_each_data_line(chunks[c].begin, chunks[c].end, [&](std::string_view line) {
                std::int32_t label = 0;
                double values[4] = {};
                auto result = read_node_line(line, label, values);
                if (!result.ok()) {
                    failures[c] = {true, result, std::string(line)};
                    return false;
                }
                if (labels) (*labels)[first + row] = label;
                std::copy(values + 1, values + 4, xyz.begin() + static_cast<std::ptrdiff_t>(3 * row));
                ++row;
                return true;
            });
        });
        // A chunk stops at its first bad line and leaves the rows after it unfilled, so failures
        // are reported before the coordinates are placed or handed on.
        report_first_failure(failures, block);
        // Rectangular coordinates with no *System are already global x, y, z and need no pass over
        // them.
        if (source.system != Node_System::rectangular || source.framed) place_nodes(source, xyz.data(), rows.back());
        window(static_cast<const double*>(xyz.data()), rows.back());
    });
}

void read_nodes(Node_Source source, Mesh_Piece& piece) {
    // Every data line is a node: the labels take the block's lines at once.
    make_room(piece.node_labels, static_cast<std::size_t>(source.block->lines));
    // The source is stored first and read from its place in the list; the window function below
    // adds no source, so the reference stays valid throughout. Its block's line count was used
    // above, before the move.
    piece.node_sources.push_back(std::move(source));
    // The flag is judged on placed coordinates, so a *System that tilts a flat mesh sets it. Once
    // set it stays set for the piece, and later windows skip the scan.
    node_windows(piece.node_sources.back(), &piece.node_labels, [&](const double* xyz, std::size_t count) {
        for (std::size_t i = 0; i < count && !piece.nodes_off_plane; ++i)
            if (xyz[3 * i + 2] != 0.0) piece.nodes_off_plane = true;
    });
}

// Reads the element records of a block window by window, their labels
// appended to `labels` when given, and calls window(nodes, count, lowest,
// highest) with the window's node labels, `nodes` to an element, and the
// smallest and largest of them.
template <typename Window>
void element_windows(const Keyword_Block& block, Bulk_Vector<std::int32_t>* labels, int nodes, Window&& window) {
    // A record is the element's label followed by its node labels, so an eight-node element has
    // nine items and may run over several lines.
    const int items = nodes + 1;
    // Records are counted with the same item number as they are later parsed with; otherwise the
    // rows set aside for a chunk would not match the rows it fills.
    auto count = [&](const Data_Chunk& chunk) {
        std::size_t n = 0;
        for_each_record(chunk, items, [&](std::string_view) {
            ++n;
            return true;
        });
        return n;
    };
    Bulk_Vector<std::int32_t> connectivity;
    for_each_data_window(block, true, items, [&](const std::vector<Data_Chunk>& chunks) {
        std::vector<Line_Failure> failures(chunks.size());
        // These starting values lose against any label, so a chunk without records does not affect
        // the range. A window without records passes them on as they are, which is why
        // read_elements looks at the count first.
        std::vector<std::int32_t> lowest(chunks.size(), INT32_MAX), highest(chunks.size(), INT32_MIN);
        const std::size_t first = labels ? labels->size() : 0;
        auto rows = chunk_rows(chunks, count);
        if (labels) labels->resize(first + rows.back());
        connectivity.resize(static_cast<std::size_t>(nodes) * rows.back());
        for_each_chunk(chunks, [&](std::size_t c) {
            std::size_t row = rows[c];
            std::int32_t low = INT32_MAX, high = INT32_MIN;
            for_each_record(chunks[c], items, [&](std::string_view record) {
                // Room for the label and at most 20 nodes: a shape with more nodes needs a larger
                // array here.
                std::int32_t values[21] = {};
                // The smaller of the two counts is read, so extra items on a record cannot run
                // past the label and nodes of the shape.
                auto result = record::read_list(record, values, std::min(item_count(record), items));
                if (!result.ok()) {
                    failures[c] = {true, result, std::string(record)};
                    return false;
                }
                if (labels) (*labels)[first + row] = values[0];
                for (int k = 1; k <= nodes; ++k) {
                    low = std::min(low, values[k]);
                    high = std::max(high, values[k]);
                }
                // Node labels lie element after element without the element label: with 8 nodes,
                // row 3 starts at entry 24.
                std::copy(values + 1, values + 1 + nodes,
                          connectivity.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(nodes)));
                ++row;
                return true;
            });
            lowest[c] = low;
            highest[c] = high;
        });
        report_first_failure(failures, block);
        window(static_cast<const std::int32_t*>(connectivity.data()), rows.back(),
               *std::min_element(lowest.begin(), lowest.end()), *std::max_element(highest.begin(), highest.end()));
    });
}

void read_elements(const Keyword_Block& block, Element_List& list, int nodes) {
    // A record takes one data line or more: the block's lines at most.
    make_room(list.labels, static_cast<std::size_t>(block.lines));
    list.sources.push_back({&block, {}});
    element_windows(block, &list.labels, nodes,
                    [&](const std::int32_t*, std::size_t count, std::int32_t lowest, std::int32_t highest) {
                        if (count == 0) return;
                        // A lowest above the highest (1 and 0 at the start) marks a list with no
                        // range yet. The first range replaces it; taking the minimum instead would
                        // leave 1 as the lowest for nodes 50 to 90.
                        if (list.lowest_node > list.highest_node) {
                            list.lowest_node = lowest;
                            list.highest_node = highest;
                        } else {
                            list.lowest_node = std::min(list.lowest_node, lowest);
                            list.highest_node = std::max(list.highest_node, highest);
                        }
                    });
    // The end is known once the block is read. type_block searches the sources by these ends, so
    // they must rise in list order and count all elements before them, not just this block's.
    list.sources.back().end = list.labels.size();
}

// For blocks of shapes the model does not hold, so no number of items per record is known and 0 is
// given in its place. Nothing is parsed; the totals of the windows are added up.
std::int64_t count_block_records(const Keyword_Block& block) {
    std::int64_t records = 0;
    for_each_data_window(block, true, 0, [&](const std::vector<Data_Chunk>& chunks) {
        auto rows = chunk_rows(chunks, [](const Data_Chunk& chunk) {
            std::size_t n = 0;
            for_each_record(chunk, 0, [&](std::string_view) {
                ++n;
                return true;
            });
            return n;
        });
        records += static_cast<std::int64_t>(rows.back());
    });
    return records;
}

// The numbers of the first data line of a block after `skip` others, as
// reals (missing ones 0).
template <std::size_t count>
std::array<double, count> data_line_values(const Keyword_Block& block, int skip) {
    // Lines or items that are missing leave zeros. With skip = 1 the first line is passed over,
    // the second is read, and returning false ends the walk there.
    std::array<double, count> values{};
    int seen = 0;
    for_each_block_line(block, [&](std::string_view line) {
        if (seen++ < skip) return true;
        int wanted = std::min(item_count(line), static_cast<int>(count));
        auto result = record::read_list(line, values.data(), wanted);
        if (!result.ok()) report_failure({true, result, std::string(line)}, block);
        return false;
    });
    return values;
}

// The pieces of a data line between commas, trimmed; empty ones left out.
std::vector<std::string_view> line_items(std::string_view line) {
    // The items are views into the line and must not be kept after it is gone. "1, ,3" gives two
    // items, so an item's index is not its position between commas when some are blank.
    std::vector<std::string_view> items;
    std::size_t start = 0;
    // The start may equal the line's size, after a trailing comma or for an empty line; that gives
    // one blank item, which is dropped, and the next start ends the loop.
    while (start <= line.size()) {
        std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) comma = line.size();
        std::string_view item = trim_blanks(line.substr(start, comma - start));
        if (!item.empty()) items.push_back(item);
        start = comma + 1;
    }
    return items;
}

// Sets of more runs than this are tidied after each block.
constexpr std::size_t tidy_size = 1024;

// Holds what a deck leaves implicit between its blocks. Pieces and instances are remembered by
// index, not by reference, because their vectors grow while blocks are taken. Sets, parts and
// instances are looked up as they stand at that moment, so the blocks must come in deck order.
class Builder {
public:
    Builder(Model& model, bool every_continuum, bool unread = false)
        : model_(model), every_continuum_(every_continuum), unread_(unread) {
        // The assembly's piece is made first and is the current one from the start, so a deck that
        // never opens a part puts all its mesh there.
        model_.pieces.push_back({});
        model_.pieces.back().kind = Mesh_Piece::Kind::assembly;
        model_.assembly = 0;
    }

    void take(const Keyword_Block& block) {
        const Keyword_Line& line = block.line;
        if (line.is("PART")) {
            Mesh_Piece piece;
            piece.name = std::string(line.value("NAME"));
            model_.pieces.push_back(std::move(piece));
            // Names are matched in upper case. emplace keeps the first entry, so when two parts
            // share a name, instances place the first one, while the blocks that follow still go
            // to the new piece.
            part_by_name_.emplace(upper_case(model_.pieces.back().name), static_cast<int>(model_.pieces.size() - 1));
            current_ = static_cast<int>(model_.pieces.size() - 1);
            model_.has_parts = true;
        } else if (line.is("ENDPART") || line.is("ASSEMBLY") || line.is("ENDASSEMBLY")) {
            // Blocks after the end of a part belong to the assembly until another part or instance
            // opens.
            current_ = model_.assembly;
            instance_ = -1;
        } else if (line.is("INSTANCE")) {
            start_instance(block);
        } else if (line.is("ENDINSTANCE")) {
            instance_ = -1;
        } else if (line.is("NODE")) {
            take_nodes(block);
        } else if (line.is("NSET")) {
            take_nset(block);
        } else if (line.is("SYSTEM")) {
            take_system(block);
        } else if (line.is("NGEN")) {
            // The generating functions return why they could not be applied, or an empty text when
            // they were; apply() turns a reason into a note.
            apply(block, generate_nodes(block, target()));
        } else if (line.is("NCOPY")) {
            apply(block, copy_nodes(block, target()));
        } else if (line.is("ELGEN")) {
            // The shapes are tested first, so a refused keyword leaves the piece untouched.
            apply(block, several_shapes(target()) ? several_shapes_refusal : generate_elements(block, target()));
        } else if (line.is("ELCOPY")) {
            apply(block, several_shapes(target()) ? several_shapes_refusal : copy_elements(block, target()));
        } else if (line.is("ELEMENT")) {
            take_elements(block);
        } else if (line.is("ELSET")) {
            take_elset(block);
        } else if (line.is("MATERIAL")) {
            // Kept as written, while a section keeps its material in upper case: matching the two
            // has to ignore case.
            model_.materials.emplace_back(line.value("NAME"));
        } else if (line.is("SOLIDSECTION") || line.is("SHELLSECTION") || line.is("MEMBRANESECTION")) {
            take_section(block);
        } else {
            switch (keyword_kind(line.keyword)) {
            case Keyword_Kind::refused: refuse(block, ""); break;
            case Keyword_Kind::constraint: count(constraints_, block); break;
            case Keyword_Kind::load: count(loads_, block); break;
            case Keyword_Kind::other: break;
            }
        }
        // A *System holds within the part, instance or assembly level it was given in. Opening or
        // closing one returns to global coordinates, so the frame does not leak into the next
        // mesh.
        if (line.is("PART") || line.is("ENDPART") || line.is("ASSEMBLY") || line.is("ENDASSEMBLY") ||
            line.is("INSTANCE") || line.is("ENDINSTANCE"))
            framed_ = false;
    }

    // The notes of the kinds counted, and the line of loads.
    void finish() {
        // To be called once: each call would append the same notes again.
        note_unknown_sets();
        for (const auto& kind : constraints_) {
            const std::string title = keyword_title(kind.keyword);
            const std::string where = kind.first->place();
            model_.reading_notes.push_back(
                kind.count == 1
                    ? "1 " + title + " constraint is not carried: the parts it joins are written unconnected (at " +
                          where + ")"
                    : std::to_string(kind.count) + " " + title +
                          " constraints are not carried: the parts they join are written unconnected (the "
                          "first at " +
                          where + ")");
        }
        std::string info;
        for (const auto& kind : loads_)
            info += (info.empty() ? "" : ", ") + std::to_string(kind.count) + " " + keyword_title(kind.keyword);
        if (!info.empty())
            model_.reading_info = "boundary conditions and loads are not carried (keyword lines: " + info + ")";
    }

private:
    // A piece for an instance's own mesh is made when the first block inside it asks for one, so
    // an instance that just places a part keeps own = -1. Making it grows the pieces vector and
    // invalidates references to pieces taken earlier.
    int target_index() {
        if (instance_ < 0) return current_;
        Instance& instance = model_.instances[static_cast<std::size_t>(instance_)];
        if (instance.own < 0) {
            Mesh_Piece piece;
            piece.name = instance.name;
            piece.kind = Mesh_Piece::Kind::instance;
            model_.pieces.push_back(std::move(piece));
            instance.own = static_cast<int>(model_.pieces.size() - 1);
        }
        return instance.own;
    }
    Mesh_Piece& target() { return model_.pieces[static_cast<std::size_t>(target_index())]; }

    // An instance whose part is unknown is noted but still added, with part = -1, so that instance
    // indices keep following the "*Instance" lines. The part must have been opened earlier in the
    // deck. Three numbers are read from the first data line and seven from the second, zeros where
    // they are missing.
    void start_instance(const Keyword_Block& block) {
        Instance instance;
        instance.name = std::string(block.line.value("NAME"));
        std::string part(block.line.value("PART"));
        auto found = part_by_name_.find(upper_case(part));
        if (found != part_by_name_.end()) instance.part = found->second;
        else model_.reading_notes.push_back("instance " + instance.name + " places no known part (part=" + part + ")");
        std::string fault;
        instance.placement = make_transform(data_line_values<3>(block, 0), data_line_values<7>(block, 1), &fault);
        if (!fault.empty()) model_.reading_notes.push_back("instance " + instance.name + " " + fault);
        model_.instances.push_back(std::move(instance));
        instance_ = static_cast<int>(model_.instances.size() - 1);
    }

    void take_elements(const Keyword_Block& block) {
        std::string type = std::string(block.line.value("TYPE"));
        // With every_continuum_ set, more shapes are accepted, and shapes of different node counts
        // can then share one list; the shape recorded with each source tells them apart.
        Element_Shape shape = every_continuum_ ? continuum_shape(upper_case(type)) : element_shape(upper_case(type));
        Mesh_Piece& piece = target();
        // Elements of these types give no labels to the piece or to its sets. Types are joined
        // without regard to case, and the first spelling is the one kept.
        if (shape == Element_Shape::other) {
            std::int64_t count = count_block_records(block);
            auto same = std::find_if(piece.left_out.begin(), piece.left_out.end(),
                                     [&](const Left_Out_Type& t) { return upper_case(t.type) == upper_case(type); });
            if (same == piece.left_out.end()) piece.left_out.push_back({type, count, {&block}});
            else {
                same->count += count;
                same->blocks.push_back(&block);
            }
            return;
        }
        Element_List& list = solid_shape(shape) ? piece.hexahedra : piece.quadrilaterals;
        // The labels from this index on are the ones this block adds.
        std::size_t first = list.size();
        if (unread_) {
            // A record a data line, as nearly every deck writes them; the
            // reading finds out.
            const std::size_t rows = static_cast<std::size_t>(block.lines);
            make_room(list.labels, rows);
            // The new rows hold no values yet, since Bulk_Vector does not clear them; they must be
            // filled through unread_blocks before a label is read.
            list.labels.resize(first + rows);
            // The source index and first row are taken before the source is added. The second
            // target_index() returns the piece found above and makes no new one, so `list` stays
            // valid.
            model_.unread_blocks.push_back(
                {&block, target_index(),
                 solid_shape(shape) ? Mesh_Block::Kind::hexahedra : Mesh_Block::Kind::quadrilaterals,
                 list.sources.size(), first, rows});
            list.sources.push_back({&block, {}});
            list.sources.back().end = list.labels.size();
            // The block's ELSET is not handled on this path, as it needs the labels;
            // model_can_be_built_unread turns down decks that have one.
            return;
        }
        read_elements(block, list, shape_nodes(shape));
        // Otherwise the shape stays `other`, which read_shaped_elements_again takes as the list's
        // own shape.
        if (every_continuum_) list.sources.back().shape = shape;
        std::string_view elset = block.line.value("ELSET");
        if (!elset.empty()) {
            Label_Runs& runs = piece.element_sets[upper_case(elset)];
            for (std::size_t e = first; e < list.size(); ++e) add_label(runs, list.labels[e]);
        }
    }

    // Collects the block's labels and named sets into one list of runs, then adds them to the
    // named set, so several blocks of one name build up a single set. The block itself is kept
    // apart in elset_blocks with its own elements. A set that names itself gets its earlier
    // contents, because its stored runs are not changed until the lines are read.
    void take_elset(const Keyword_Block& block) {
        int piece_index = target_index();
        Mesh_Piece& piece = model_.pieces[static_cast<std::size_t>(piece_index)];
        Elset_Block set;
        set.piece = piece_index;
        set.name = std::string(block.line.value("ELSET"));
        set.names_instance = block.line.has("INSTANCE");
        const bool at_assembly = piece_index == model_.assembly && instance_ < 0;
        const bool generate = block.line.has("GENERATE");
        // Each set named in the block is merged once: naming it again adds
        // nothing. Runs are tidied whenever they doubled, so the work stays
        // in proportion to what the block adds.
        std::unordered_set<std::string> merged;
        // The first tidying comes above 2048 runs. If it leaves 3000, the next comes above 6000;
        // if it leaves few, the mark goes back to 1024.
        std::size_t tidied = tidy_size;
        for_each_block_line(block, [&](std::string_view line) {
            auto items = line_items(line);
            if (generate) {
                add_generated_run(line, items, block, set.elements);
                return true;
            }
            bool names_unknown = false;
            for (auto item : items) {
                std::int32_t label = 0;
                if (record::parse_integer(item, label) == record::Integer_Parse::ok) {
                    add_label(set.elements, label);
                    continue;
                }
                // A name: the elements of that set, as it stands so far.
                std::string name = upper_case(item);
                auto found = piece.element_sets.find(name);
                if (found == piece.element_sets.end()) {
                    // The piece's own sets go first; at assembly level the name may also mean
                    // elements of an instance, which are kept apart because their labels belong to
                    // another numbering.
                    if (at_assembly && add_instance_elements(set, item)) continue;
                    // Lines are counted, not names: a line with three unknown sets adds 1. The
                    // first name found is kept for the note.
                    if (!names_unknown) {
                        names_unknown = true;
                        if (unknown_set_lines_++ == 0)
                            first_unknown_set_ =
                                std::string(item) + " in set " + set.name + " of " + piece_title(model_, piece_index);
                    }
                    continue;
                }
                if (!merged.insert(std::move(name)).second) continue;
                set.elements.insert(set.elements.end(), found->second.begin(), found->second.end());
                if (set.elements.size() > 2 * tidied) {
                    tidy_runs(set.elements);
                    tidied = std::max(tidy_size, set.elements.size());
                }
            }
            return true;
        });
        // Shorter lists are left as they are, so their runs may still overlap or repeat a label;
        // readers must not count labels by adding up run lengths.
        if (set.elements.size() > tidy_size) tidy_runs(set.elements);
        const std::string name = upper_case(set.name);
        if (at_assembly && set.names_instance) {
            // The elements of an instance, in its part's numbering: a set of
            // that instance, not of the assembly's own elements.
            const int instance = instance_named(block.line.value("INSTANCE"));
            // When no instance has that name, the elements stay in elset_blocks alone and no set
            // is stored under the name.
            if (instance >= 0) {
                Label_Runs& runs = instance_sets_[name][instance];
                runs.insert(runs.end(), set.elements.begin(), set.elements.end());
                if (runs.size() > tidy_size) tidy_runs(runs);
            }
        } else {
            // The entry is made even when the block names no elements, so a later line that names
            // this set finds it and is not counted as unknown.
            Label_Runs& named = piece.element_sets[name];
            named.insert(named.end(), set.elements.begin(), set.elements.end());
            if (named.size() > tidy_size) tidy_runs(named);
            for (const auto& [instance, runs] : set.instance_elements) {
                Label_Runs& kept = instance_sets_[name][instance];
                kept.insert(kept.end(), runs.begin(), runs.end());
                if (kept.size() > tidy_size) tidy_runs(kept);
            }
        }
        model_.elset_blocks.push_back(std::move(set));
    }

    // Compares without regard to case and returns the first match, or -1; an instance is found
    // once its "*Instance" line has been taken.
    int instance_named(std::string_view name) const {
        const std::string upper = upper_case(name);
        for (std::size_t i = 0; i < model_.instances.size(); ++i)
            if (upper_case(model_.instances[i].name) == upper) return static_cast<int>(i);
        return -1;
    }

    // A name in a set of the assembly that is not one of its own sets: a set
    // given with instance=, or "Instance.Set" (a set of the instance's part,
    // or of the instance given in the assembly).
    // Whether it names such a set.
    bool add_instance_elements(Elset_Block& set, std::string_view item) {
        // Sets given with instance= are tried first under the whole name. Otherwise the name is
        // split at its first dot: "I.Grip" looks for GRIP in the part of I, in the mesh given
        // inside I, and among the sets the assembly gave for I, and joins what it finds. A set
        // that is found but empty counts as not found.
        const std::string name = upper_case(item);
        auto given = instance_sets_.find(name);
        if (given != instance_sets_.end()) {
            for (const auto& [instance, runs] : given->second) set.instance_elements.push_back({instance, runs});
            return true;
        }
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos) return false;
        const int instance = instance_named(std::string_view(item).substr(0, dot));
        if (instance < 0) return false;
        const std::string inner = name.substr(dot + 1);
        const Instance& placed = model_.instances[static_cast<std::size_t>(instance)];
        Label_Runs runs;
        for (int p : {placed.part, placed.own}) {
            if (p < 0) continue;
            const auto& sets = model_.pieces[static_cast<std::size_t>(p)].element_sets;
            auto found = sets.find(inner);
            if (found != sets.end()) runs.insert(runs.end(), found->second.begin(), found->second.end());
        }
        auto of_instance = instance_sets_.find(inner);
        if (of_instance != instance_sets_.end()) {
            auto found = of_instance->second.find(instance);
            if (found != of_instance->second.end()) runs.insert(runs.end(), found->second.begin(), found->second.end());
        }
        if (runs.empty()) return false;
        // The runs keep the numbering of the instance, so they are stored with its index and never
        // mixed into set.elements.
        set.instance_elements.push_back({instance, std::move(runs)});
        return true;
    }

    void take_section(const Keyword_Block& block) {
        Section section;
        section.piece = target_index();
        section.elset = upper_case(block.line.value("ELSET"));
        std::string_view material = block.line.value("MATERIAL");
        if (material.empty()) {
            // A composite section: the material of its first ply, the third
            // item of its first data line.
            for_each_block_line(block, [&](std::string_view line) {
                // The line is split by hand because line_items drops blanks and would shift the
                // positions: in "0.2,,Steel" the material is still item three. With fewer than
                // three items the material stays empty.
                std::size_t start = 0, k = 0;
                // Empty items count as positions here.
                for (std::size_t i = 0; i <= line.size(); ++i)
                    if (i == line.size() || line[i] == ',') {
                        if (k++ == 2) {
                            section.material = upper_case(trim_blanks(line.substr(start, i - start)));
                            break;
                        }
                        start = i + 1;
                    }
                return false;
            });
        } else {
            section.material = upper_case(material);
        }
        model_.sections.push_back(std::move(section));
    }

    // One keyword with its number of blocks; the first block is kept so that a note can say where
    // to look.
    struct Counted {
        std::string keyword;
        std::int64_t count = 0;
        const Keyword_Block* first = nullptr;
    };

    static void count(std::vector<Counted>& kinds, const Keyword_Block& block) {
        auto same = std::find_if(kinds.begin(), kinds.end(),
                                 [&](const Counted& kind) { return kind.keyword == block.line.keyword; });
        // New keywords go at the end, so the notes follow the order in which the deck first uses
        // them.
        if (same == kinds.end()) kinds.push_back({block.line.keyword, 1, &block});
        else ++same->count;
    }

    // A keyword that would make or move nodes or elements and is not
    // applied: a note with its place and why.
    void refuse(const Keyword_Block& block, const std::string& why) {
        model_.reading_notes.push_back(keyword_title(block.line.keyword) + " at " + block.place() +
                                       " is not applied: " + std::string(refusal_reason(block.line.keyword)) +
                                       (why.empty() ? "" : " (" + why + ")"));
    }
    // Elements are made from lists of one shape only: when every continuum
    // element is kept, a piece that holds shapes to be split is refused.
    static constexpr const char* several_shapes_refusal =
        "its piece holds shapes that are split (tetrahedra, wedges, triangles or quadratic elements)";
    // Without every_continuum_ the sources carry no shape and each list holds one, so the answer
    // is no at once. Otherwise a single source of a shape to be split is enough to refuse the
    // whole piece.
    bool several_shapes(const Mesh_Piece& piece) const {
        if (!every_continuum_) return false;
        for (const Element_List* list : {&piece.hexahedra, &piece.quadrilaterals})
            for (const Element_Source& source : list->sources)
                if (source.shape != Element_Shape::other && source.shape != Element_Shape::hexahedron8 &&
                    source.shape != Element_Shape::quadrilateral4)
                    return true;
        return false;
    }

    void apply(const Keyword_Block& block, const std::string& why) {
        if (!why.empty()) refuse(block, why);
    }

    void take_nodes(const Keyword_Block& block) {
        Node_Source source;
        source.block = &block;
        const std::string system = upper_case(block.line.value("SYSTEM"));
        // An empty system or R leaves the rectangular default. An unknown one is refused before
        // the piece is touched, so none of its nodes are added.
        if (system == "C") source.system = Node_System::cylindrical;
        else if (system == "S") source.system = Node_System::spherical;
        else if (!system.empty() && system != "R")
            return refuse(block, "system=" + std::string(block.line.value("SYSTEM")) + " is not known");
        source.framed = framed_;
        // The frame is copied into the source, so a later *System does not move these nodes when
        // their lines are read again.
        source.frame = frame_;
        Mesh_Piece& piece = target();
        const std::size_t first = piece.node_labels.size();
        if (unread_) {
            // Every data line is a node.
            const std::size_t rows = static_cast<std::size_t>(block.lines);
            make_room(piece.node_labels, rows);
            piece.node_labels.resize(first + rows);
            model_.unread_blocks.push_back(
                {&block, target_index(), Mesh_Block::Kind::nodes, piece.node_sources.size(), first, rows});
            piece.node_sources.push_back(std::move(source));
            // The block's NSET is passed over here: node sets serve the keywords that copy nodes,
            // and model_can_be_built_unread turns down decks with those.
            return;
        }
        read_nodes(std::move(source), piece);
        std::string_view set = block.line.value("NSET");
        if (!set.empty()) {
            Label_Runs& runs = piece.node_sets[upper_case(set)];
            for (std::size_t n = first; n < piece.node_labels.size(); ++n) add_label(runs, piece.node_labels[n]);
        }
    }

    // A node set, for the keywords that copy nodes; sets of an instance
    // named from the assembly are not kept.
    void take_nset(const Keyword_Block& block) {
        // Such labels are in the instance's numbering and would be wrong among the assembly's own
        // node sets.
        if (block.line.has("INSTANCE")) return;
        Mesh_Piece& piece = target();
        Label_Runs set;
        const bool generate = block.line.has("GENERATE");
        for_each_block_line(block, [&](std::string_view line) {
            auto items = line_items(line);
            if (generate) {
                add_generated_run(line, items, block, set);
                return true;
            }
            for (auto item : items) {
                std::int32_t label = 0;
                if (record::parse_integer(item, label) == record::Integer_Parse::ok) {
                    add_label(set, label);
                    continue;
                }
                // A name that no earlier block defined adds nothing, and unlike for element sets
                // no note is made.
                auto found = piece.node_sets.find(upper_case(item));
                if (found != piece.node_sets.end()) set.insert(set.end(), found->second.begin(), found->second.end());
            }
            return true;
        });
        Label_Runs& named = piece.node_sets[upper_case(block.line.value("NSET"))];
        named.insert(named.end(), set.begin(), set.end());
        // Tidied whatever its size, so labels given twice by runs of step 1 appear once in the
        // stored set.
        tidy_runs(named);
    }

    // "*System": the origin a, a point b on the local x axis, a point c in
    // the local x-y plane; without b a shift to a; without c the local z
    // axis is the global Z. Without data: the global system again.
    void take_system(const Keyword_Block& block) {
        // Up to nine numbers are gathered across the data lines. How many were given decides the
        // case: none ends the system, up to three give a shift, up to six leave the point c out,
        // more include it.
        std::array<double, 9> v{};
        std::size_t given = 0;
        for_each_block_line(block, [&](std::string_view line) {
            const int items = std::min(item_count(line), static_cast<int>(v.size() - given));
            auto result = record::read_list(line, v.data() + given, items);
            if (!result.ok()) report_failure({true, result, std::string(line)}, block);
            given += static_cast<std::size_t>(items);
            return given < v.size();
        });
        framed_ = given > 0;
        if (!framed_) return;
        const std::array<double, 3> a{v[0], v[1], v[2]};
        frame_ = Transform{};
        frame_.translation = a;
        if (given <= 3) return;
        std::array<double, 3> e1{v[3] - a[0], v[4] - a[1], v[5] - a[2]};
        // Without c, the x-y part of e1 turned a quarter round the global Z takes its place: e1 =
        // (0, 1, 0) gives w = (-1, 0, 0) and so e3 = (0, 0, 1).
        std::array<double, 3> w = given > 6 ? std::array<double, 3>{v[6] - a[0], v[7] - a[1], v[8] - a[2]}
                                            : std::array<double, 3>{-e1[1], e1[0], 0.0};
        auto cross = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
            return std::array<double, 3>{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
        };
        auto unit = [](std::array<double, 3>& p) {
            const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (length == 0.0) return false;
            for (double& c : p) c /= length;
            return true;
        };
        std::array<double, 3> e3 = cross(e1, w);
        // e1 has no length when b lies on a, and e3 has none when a, b and c are on one line. The
        // frame is then dropped, so the nodes that follow are read as global.
        if (!unit(e1) || !unit(e3)) {
            framed_ = false;
            return refuse(block, "its points give no axes");
        }
        // Needs no scaling, since e3 and e1 are of unit length and at right angles.
        const std::array<double, 3> e2 = cross(e3, e1);
        frame_.rotates = true;
        frame_.axis_point = a;
        // The local axes are the columns of the matrix, so it turns local directions into global
        // ones. With e1 = (0, 1, 0) and e3 = (0, 0, 1), e2 is (-1, 0, 0) and the rows are (0, -1,
        // 0), (1, 0, 0) and (0, 0, 1).
        for (std::size_t i = 0; i < 3; ++i) frame_.rotation[i] = {e1[i], e2[i], e3[i]};
    }

    Model& model_;
    std::vector<Counted> constraints_, loads_;
    // Element sets of instances given in the assembly, by upper-case name
    // and instance index.
    std::map<std::string, std::map<int, Label_Runs>> instance_sets_;
    bool framed_ = false;  // a *System is in force
    // Has a meaning only while framed_ is set; it keeps its old values after the system ends.
    Transform frame_;
    std::map<std::string, int> part_by_name_;
    // The piece that takes blocks outside an instance; 0 is the assembly's piece made by the
    // constructor.
    int current_ = 0;
    // The open instance, or -1 outside one. While it is set it takes precedence over current_ in
    // target_index().
    int instance_ = -1;
    bool every_continuum_ = false;
    bool unread_ = false;  // mesh blocks are listed, not read
    // *Elset data lines that name a set the deck has not defined.
    std::int64_t unknown_set_lines_ = 0;
    // Set when unknown_set_lines_ leaves 0, and read only when that count is above 0.
    std::string first_unknown_set_;

    void note_unknown_sets() {
        if (unknown_set_lines_ == 0) return;
        model_.reading_notes.push_back(
            std::to_string(unknown_set_lines_) +
            (unknown_set_lines_ == 1 ? " *Elset data line names an element set" : " *Elset data lines name element sets") +
            " that the deck does not define before it (the first: " + first_unknown_set_ + ")");
    }
};

}  // namespace

Model build_model(const Deck_Text& deck, bool every_continuum) {
    Model model;
    Builder builder(model, every_continuum);
    for (const auto& block : deck.blocks()) builder.take(block);
    builder.finish();
    return model;
}

// The label rows of the mesh blocks are set aside but hold no values until the caller reads the
// blocks listed in unread_blocks. The node range of the lists and nodes_off_plane also keep their
// starting values.
Model build_model_unread(const Deck_Text& deck) {
    Model model;
    Builder builder(model, false, true);
    for (const auto& block : deck.blocks()) builder.take(block);
    builder.finish();
    return model;
}

// True when no block needs labels while the model is being built: the generating and copying
// keywords work on nodes and elements already read, and an element block with ELSET puts its
// labels in a set.
bool model_can_be_built_unread(const Deck_Text& deck) {
    for (const auto& block : deck.blocks()) {
        const Keyword_Line& line = block.line;
        if (line.is("NGEN") || line.is("NCOPY") || line.is("ELGEN") || line.is("ELCOPY")) return false;
        if (line.is("ELEMENT") && line.has("ELSET")) return false;
    }
    return true;
}

// The chunks are walked one after another, so the labels come in the order of the records; just
// the first item of each record is parsed.
std::vector<std::int32_t> read_element_labels_again(const Keyword_Block& block) {
    std::vector<std::int32_t> labels;
    for_each_data_window(block, true, 0, [&](const std::vector<Data_Chunk>& chunks) {
        for (const auto& chunk : chunks)
            for_each_record(chunk, 0, [&](std::string_view record) {
                std::int32_t label = 0;
                auto result = record::read_list(record, &label, 1);
                if (!result.ok()) report_failure({true, result, std::string(record)}, block);
                labels.push_back(label);
                return true;
            });
    });
    return labels;
}

// Gives coordinates in the order of node_labels, because the sources are walked in the order they
// were added. The window gets no labels, so a caller that needs them must count rows across calls.
// Made nodes come as one window from their kept values.
void read_nodes_again(const Mesh_Piece& piece, const Node_Window& window) {
    for (const Node_Source& source : piece.node_sources) {
        if (source.block) node_windows(source, nullptr, window);
        else if (!source.xyz.empty()) window(source.xyz.data(), source.xyz.size() / 3);
    }
}

// `per` must be the node count of the list's shape, and the same for all its sources: 16 kept node
// labels with per = 8 are two elements. A wrong value would also split the block records in the
// wrong places.
void read_elements_again(const Element_List& list, int per, const Element_Window& window) {
    for (const Element_Source& source : list.sources) {
        if (!source.block) {
            if (!source.nodes.empty()) window(source.nodes.data(), source.nodes.size() / static_cast<std::size_t>(per));
            continue;
        }
        element_windows(*source.block, nullptr, per,
                        [&](const std::int32_t* nodes, std::size_t count, std::int32_t, std::int32_t) {
                            window(nodes, count);
                        });
    }
}

// Like read_elements_again for lists of several shapes: the node count is worked out anew for each
// source, and the shape is passed on because the stride of `nodes` depends on it.
void read_shaped_elements_again(const Element_List& list, Element_Shape own, const Shaped_Element_Window& window) {
    for (const Element_Source& source : list.sources) {
        const Element_Shape shape = source.shape == Element_Shape::other ? own : source.shape;
        const int per = shape_nodes(shape);
        if (!source.block) {
            if (!source.nodes.empty())
                window(shape, source.nodes.data(), source.nodes.size() / static_cast<std::size_t>(per));
            continue;
        }
        element_windows(*source.block, nullptr, per,
                        [&](const std::int32_t* nodes, std::size_t count, std::int32_t, std::int32_t) {
                            window(shape, nodes, count);
                        });
    }
}

}  // namespace a2m
