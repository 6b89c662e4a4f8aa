/*
 * Converts a whole deck into a node file and an element file of fixed-size records, with the
 * console's stages, notes and material table around the writing. The work is done by convert,
 * which loads the deck and then takes one of two ways: a large deck that suits it has its mesh
 * blocks read once with the records written at the same time, and otherwise the model is built
 * first and the blocks are read again for writing. Both ways end in report_and_write, which runs a
 * pair of closures, nodes before elements. An element record names its nodes by their place in the
 * node file, so the order and the offsets of the mesh segments tie the two files together.
 */
#include "whole_model/Whole_Model_Conversion.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <climits>
#include <new>
#include <string>

#include "base/Parallel.hpp"
#include "base/Progress_Line.hpp"
#include "base/Runtime_Error.hpp"
#include "console/Warning_Message.hpp"
#include "console/Console_Lines.hpp"
#include "console/Run_Context.hpp"
#include "deck/Deck_Reading.hpp"
#include "deck/Run_File_Check.hpp"
#include "whole_model/Model_Building.hpp"
#include "whole_model/Model_Label_Maps.hpp"
#include "whole_model/Model_Materials.hpp"
#include "whole_model/Mesh_Refinement.hpp"
#include "whole_model/Model_Mesh.hpp"
#include "whole_model/Model_Pass.hpp"
#include "record/Record_Fields.hpp"
#include "record/Record_File.hpp"
#include "record/Replacement_File.hpp"

namespace a2m {

namespace {

// Width of each integer in an element record. The record size is worked out from it both in
// write_element_file and in convert_reading_once, and the two must agree with what
// write_integer_field writes.
constexpr int field_width = 10;

// Counts above the 32-bit range are shown as the largest value instead of wrapping: 3000000000
// becomes 2147483647. Lower values pass unchanged.
std::int32_t console_count(std::int64_t count) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX));
}

// Exactly 1 takes the first wording and any other count, 0 included, the second: "1 node has", "0
// nodes have". The verb belongs to the wording passed in, so callers give it in both forms.
std::string plural(std::int64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// An output file written into a new file beside it, which takes its place
// only when every record is written: a run that fails on the way leaves the
// earlier file as it was, and no new file. Where the path cannot be replaced
// so (a device, a link), the path itself is written from its start.
//
// `then_empty`, given with the node file, is the element file: once the node
// file changed, a run that ends before the element file is complete empties
// it (record::empty_if_run_ends).
class Output_File {
public:
    // Tries the replacement first. On success file_ writes through the handle that replacement_
    // opened; otherwise the path itself is opened, and finish later tells the two cases apart by
    // replacement_.is_open().
    explicit Output_File(std::string_view path, std::string_view then_empty = {})
        : path_(path), then_empty_(then_empty) {
        if (replacement_.open(path)) {
            file_.adopt(replacement_.file(), path);
            return;
        }
        // Registered before the open, because opening the path from its start already changes the
        // node file, and from then on an older element file would no longer belong to it.
        if (!then_empty_.empty()) record::empty_if_run_ends(then_empty_);
        file_.open(path, record::Record_File::Start::replace);
    }
    record::Record_File& records() { return file_; }
    // A file that received no record is left empty, so that nothing of an
    // earlier run stays in it.
    void finish() {
        if (!replacement_.is_open()) {
            file_.close();
            record::keep_element_file(path_);
            return;
        }
        // The adopted handle is given up before commit, so that file_ has no more part in a file
        // that replacement_ is about to move into place. The count of bytes written is still asked
        // of file_ after the release.
        file_.release();
        replacement_.commit(file_.written(), then_empty_);
    }

private:
    // Both paths are kept as copies, since the views given to the constructor need not last until
    // finish.
    std::string path_;
    std::string then_empty_;
    // Declared before file_, so that file_ is destroyed first, while the object whose handle it
    // may have adopted still exists.
    record::Replacement_File replacement_;
    record::Record_File file_;
};

// The records of each piece are composed window by window as its blocks
// are read again.
void write_node_file(std::string_view path, std::string_view elem_path, const Model& model, const Model_Mesh& mesh,
                     const Mesh_Refinement* refinement) {
    const int columns = mesh.coordinates();
    // Fields of equal width for the coordinates, then two bytes for CR and LF. The lambda below
    // must fill exactly this many bytes a record, and convert_reading_once uses the same sum for
    // its node_bytes.
    const std::size_t record_size = static_cast<std::size_t>(columns) * record::exponent_field_width + 2;
    progress::Stage writing("Writing the node file", refinement ? refinement->node_count() : mesh.node_count,
                            progress::Unit::records);
    Output_File output(path, elem_path);
    record::Record_File& file = output.records();
    // A refined mesh has its own nodes and writes them itself; the segments of the unrefined mesh
    // are not used then.
    if (refinement) {
        refinement->write_nodes(file);
        output.finish();
        return;
    }
    // The records follow each other in segment order without gaps. write_element_file counts on
    // this when it adds a segment's node_offset to a node's row, so skipping or reordering nodes
    // here would make elements point at other nodes.
    for (const auto& segment : mesh.node_segments) {
        if (segment.count == 0) continue;
        read_nodes_again(model.pieces[static_cast<std::size_t>(segment.piece)], [&](const double* xyz, std::size_t count) {
            // The callback composes the records from first up to, but not including, last into
            // out. It depends on nothing but its own range and the window's coordinates, so a part
            // of a window can be composed without the parts before it.
            file.write_fixed_records(count, record_size, [&](std::size_t first, std::size_t last, char* out) {
                for (; first < last; ++first) {
                    // The window holds three coordinates a node even when two are written, hence
                    // the step of 3 and not of columns: node 5 begins at xyz[15].
                    const double* point = &xyz[3 * first];
                    std::array<double, 3> placed{point[0], point[1], point[2]};
                    // The placement works on all three coordinates before a plane model drops z,
                    // because a rotation can carry z into x or y. Without a placement the
                    // coordinates are written as read.
                    if (segment.placement) placed = segment.placement->apply(point);
                    for (int c = 0; c < columns; ++c)
                        out = record::write_exponent_field(out, placed[static_cast<std::size_t>(c)]);
                    *out++ = '\r';
                    *out++ = '\n';
                }
            });
        });
    }
    output.finish();
}

// Writes one record an element: its node numbers, then its material number. Rows are read again in
// the order in which the materials were numbered, so a plain running index joins the two.
void write_element_file(std::string_view path, const Model& model, const Model_Mesh& mesh,
                        const Material_Numbers& materials, const Mesh_Refinement* refinement) {
    const int per = mesh.nodes_per_element();
    // One field more than the nodes, for the material, and two bytes for CR LF: 4 nodes give 5 *
    // 10 + 2 = 52 bytes, 8 nodes give 9 * 10 + 2 = 92.
    const std::size_t record_size = static_cast<std::size_t>(per + 1) * field_width + 2;
    progress::Stage writing("Writing the element file", refinement ? refinement->element_count() : mesh.element_count,
                            progress::Unit::records);
    Output_File output(path);
    record::Record_File& file = output.records();
    if (refinement) {
        refinement->write_elements(file);
        output.finish();
        return;
    }
    // Counted by index because of_segment asks for the segment's place in the list, not for the
    // segment.
    for (std::size_t s = 0; s < mesh.element_segments.size(); ++s) {
        const auto& segment = mesh.element_segments[s];
        if (segment.count == 0) continue;
        const auto& numbers = materials.of_segment(mesh, s);
        // Finds the row of a node label within the nodes this piece uses. The same label may stand
        // for different nodes in different pieces, so the lookup is made anew for each segment.
        const Node_Lookup lookup = node_lookup(model, mesh, segment.piece);
        const auto& elements = converted_elements(mesh, model.pieces[static_cast<std::size_t>(segment.piece)]);
        std::size_t before = 0;  // elements of the windows before
        read_elements_again(elements, per, [&](const std::int32_t* nodes, std::size_t count) {
            file.write_fixed_records(count, record_size, [&](std::size_t first, std::size_t last, char* out) {
                for (; first < last; ++first) {
                    const std::int32_t* labels = &nodes[first * static_cast<std::size_t>(per)];
                    for (int k = 0; k < per; ++k) {
                        const std::int32_t at = lookup.find(labels[k]);
                        // Node numbers in the file start at 1: row 4 of a segment whose
                        // node_offset is 100 gives 105. A label that is not found has a negative
                        // row and is written as 0. The sum is taken in 64 bits so that it cannot
                        // wrap before it is limited to the 32-bit range.
                        std::int64_t number = at < 0 ? 0 : static_cast<std::int64_t>(segment.node_offset) + at + 1;
                        out = record::write_integer_field(
                            out, static_cast<std::int32_t>(std::min<std::int64_t>(number, INT32_MAX)), field_width);
                    }
                    // The index first starts again at 0 in each window, while numbers runs through
                    // the whole segment: after a window of 1000 elements, element 5 of the next
                    // takes numbers[1005].
                    out = record::write_integer_field(out, numbers[before + first], field_width);
                    *out++ = '\r';
                    *out++ = '\n';
                }
            });
            // Moved on only after the window is written, since the callback above reads this
            // variable by reference while it composes records.
            before += count;
        });
    }
    output.finish();
}

// Notes what the mesh leaves out or finds amiss in labels. every_continuum is true when a
// refinement is given and changes the wording, because a refined mesh drops elements with missing
// nodes where the plain one writes those nodes as 0. Counts of zero in the single tallies say
// nothing.
void say_element_notes(const Run_Context& run, const Model_Mesh& mesh, bool every_continuum) {
    for (const auto& type : mesh.left_out)
        run.note(plural(type.count, "element", "elements") + " of type " + (type.type.empty() ? "(none)" : type.type) +
                 (every_continuum ? " left out: not a continuum element that splits into quadrilaterals or hexahedra"
                                  : " left out: Morvex holds 4-node quadrilaterals and 8-node hexahedra only"));
    if (mesh.quadrilaterals_left_out > 0)
        run.note(every_continuum ? plural(mesh.quadrilaterals_left_out, "plane element", "plane elements") +
                                       " left out: the model has solid elements, so its mesh is solid"
                                 : plural(mesh.quadrilaterals_left_out, "quadrilateral", "quadrilaterals") +
                                       " left out: the model has hexahedra, so its mesh is solid");
    // The sentence is put together from parts that must agree in number: 1 gives "1 element node
    // names no node and is written as 0", 2 gives "2 element nodes name no node and are written as
    // 0".
    if (mesh.missing_nodes.count > 0)
        run.note(plural(mesh.missing_nodes.count, "element node names", "element nodes name") + " no node and " +
                 (every_continuum ? std::string("their elements are left out")
                                  : std::string(mesh.missing_nodes.count == 1 ? "is" : "are") + " written as 0") +
                 " (the first: " + mesh.missing_nodes.first + ")");
    if (mesh.repeated_node_labels.count > 0)
        run.note(plural(mesh.repeated_node_labels.count, "node label is", "node labels are") +
                 " defined again; the first definition counts (the first: " + mesh.repeated_node_labels.first + ")");
    if (mesh.repeated_element_labels.count > 0)
        run.note(plural(mesh.repeated_element_labels.count, "element label is", "element labels are") +
                 " defined again; the first definition counts (the first: " + mesh.repeated_element_labels.first + ")");
}

// The names of the model's records: element labels after their
// instance's name, and the instance of each node record.
class Model_Names : public Mesh_Names {
public:
    // Keeps references and a pointer, no copies, so the names may be asked for only while the
    // model, the mesh and the refinement live.
    Model_Names(const Model& model, const Model_Mesh& mesh, const Mesh_Refinement* refinement)
        : model_(model), mesh_(mesh), refinement_(refinement) {}

    // Takes a record counted from 0 and gives the label the deck uses, such as "Part-1.17", or
    // "17" where the instance has no name. A record outside every segment is named by its place
    // counted from 1.
    std::string element(std::size_t record) const override {
        // A split element's children are named by it.
        if (refinement_) record = refinement_->parent_of(record);
        const auto& segments = mesh_.element_segments;
        // Finds the first segment that starts after the record; the one before it is the
        // candidate. With segments starting at 0 and 100, record 120 leads to the second, row 20.
        // This needs the segments in rising order of first.
        auto at = std::upper_bound(segments.begin(), segments.end(), record,
                                   [](std::size_t r, const Element_Segment& s) { return r < s.first; });
        // No segment starts at or before the record, which also covers an empty list; stepping
        // back from begin would not be allowed.
        if (at == segments.begin()) return "at record " + std::to_string(record + 1);
        const Element_Segment& segment = *--at;
        if (record >= segment.first + segment.count) return "at record " + std::to_string(record + 1);
        const Mesh_Piece& piece = model_.pieces[static_cast<std::size_t>(segment.piece)];
        const std::string label = std::to_string(converted_elements(mesh_, piece).labels[record - segment.first]);
        // The segment's node_offset is itself a node record, so the instance is found through the
        // node segments.
        const std::string instance = node_instance(segment.node_offset);
        return instance.empty() ? label : instance + "." + label;
    }

    // Searches as element does, but steps further back where needed and returns an empty name when
    // the nodes belong to no instance.
    std::string node_instance(std::size_t record) const override {
        const auto& segments = mesh_.node_segments;
        auto at = std::upper_bound(segments.begin(), segments.end(), record,
                                   [](std::size_t r, const Node_Segment& s) { return r < s.first; });
        while (at != segments.begin()) {
            const Node_Segment& segment = *--at;
            // An empty segment can share its start with the record without holding it, so it must
            // not give its instance's name; the search goes on to the segment before.
            if (segment.count == 0 && segment.first == record) continue;
            if (segment.instance < 0) return {};
            return model_.instances[static_cast<std::size_t>(segment.instance)].name;
        }
        return {};
    }

private:
    const Model& model_;
    const Model_Mesh& mesh_;
    const Mesh_Refinement* refinement_;
};

// Declared ahead because convert_whole_model stands between the two unnamed namespaces and calls
// it; the definition further down is the same function.
void convert(const Run_Context& run, std::string_view node_path, std::string_view elem_path,
             const After_Files& after_files, Mesh_Refinement* refinement);

}  // namespace

void convert_whole_model(const Run_Context& run, std::string_view node_path, std::string_view elem_path,
                         const After_Files& after_files, Mesh_Refinement* refinement) {
    // The model's tables grow with the deck; memory that cannot be had ends
    // the run as a table that cannot be allocated does.
    try {
        convert(run, node_path, elem_path, after_files, refinement);
    } catch (const std::bad_alloc&) {
        Runtime_Error("Error allocating memory for the whole model: Cannot allocate memory", "building the whole model",
                      1);
    }
}

namespace {

// How both files are written once the notes before each are out.
struct File_Writing {
    // Each is called once by report_and_write, nodes first. The closures put here capture the
    // caller's variables by reference, so they must run before that caller returns.
    std::function<void()> nodes, elements;
};

// The stages' lines, the notes and the material table of a model laid
// out, around the writing of both files.
void report_and_write(const Run_Context& run, std::string_view node_path, std::string_view elem_path,
                      const After_Files& after_files, Mesh_Refinement* refinement, const Model& model,
                      const Model_Mesh& mesh, const Material_Numbers& materials, const File_Writing& writing) {
    // Chosen by the same rule as where the materials were numbered. Here it settles only the
    // wording of notes and headings, which would be wrong if the two choices differed.
    const auto source =
        run.options.materials == Materials_Mode::elsets ? Material_Source::elset_blocks : Material_Source::sections;
    const std::size_t node_count = refinement ? refinement->node_count() : mesh.node_count;
    const std::size_t element_count = refinement ? refinement->element_count() : mesh.element_count;

    for (const auto& note : model.reading_notes) run.note(note);
    if (!model.reading_info.empty()) run.progress("    Info :: " + model.reading_info);
    const std::int32_t num_dim = mesh.solid ? 3 : 2;
    const std::int32_t num_node = console_count(static_cast<std::int64_t>(node_count));
    run.progress_count("    Dimension: ", num_dim);
    // Stands before writing.nodes(), so that a mesh without nodes is reported before the node file
    // is written or put in its place.
    if (node_count == 0) {
        run.problem("    Error :: no legal nodes found in Abaqus *.inp file!");
    }
    run.progress_count("    Number of nodes: ", num_node);
    if (refinement) refinement->say_node_notes(run);
    else if (mesh.nodes_off_plane.count > 0)
        run.note(plural(mesh.nodes_off_plane.count, "node has", "nodes have") +
                 " a z other than 0 in a plane model; the node file keeps x and y (the first: " +
                 mesh.nodes_off_plane.first + ")");
    run.progress("    Saving node file to *.node....");
    // Must come before writing.elements(): the node file's completion is tied to the element
    // file's path, so that an old element file is not left beside new nodes.
    writing.nodes();

    run.progress("    Extracting element nodes....");
    say_element_notes(run, mesh, refinement != nullptr);
    if (refinement) refinement->say_element_notes(run);
    if (element_count == 0) {
        run.problem("    Error :: no legal elements found in Abaqus *.inp file!");
    }
    run.progress_count("    Number of elements: ", console_count(static_cast<std::int64_t>(element_count)));
    // Widened before multiplying, since 3 times a large node count can exceed 32 bits; the node
    // count used is the limited one shown above.
    run.progress_count("    Number of DOFs: ", static_cast<std::int64_t>(num_dim) * num_node);
    if (materials.unknown_sets.count > 0)
        run.note(plural(materials.unknown_sets.count, "section names an element set", "sections name element sets") +
                 " that the deck does not define (the first: " + materials.unknown_sets.first + ")");
    if (materials.unknown_materials.count > 0)
        run.note(plural(materials.unknown_materials.count, "section names a material", "sections name materials") +
                 " that the deck does not define (the first: " + materials.unknown_materials.first + ")");
    if (materials.without.count > 0)
        run.note(plural(materials.without.count, "element has", "elements have") + " no material (" +
                 (source == Material_Source::sections ? "no section covers it" : "no element set names it") +
                 "; written as 0; the first: " + materials.without.first + ")");
    run.progress("    Saving elem file to *.elem....");
    writing.elements();
    if (run.options.label_maps) {
        run.progress("    Saving label maps to *.node.map and *.elem.map....");
        write_model_label_maps(model, mesh, node_path, elem_path, refinement);
    }

    run.progress(source == Material_Source::sections ? "    Materials (from sections):"
                                                     : "    Materials (from element sets):");
    // The picture's legend names each material as this table does.
    for (std::size_t k = 0; k < materials.names.size(); ++k)
        run.materials.set(static_cast<std::int32_t>(k + 1), materials.names[k]);
    // Material numbers start at 1, because 0 marks an element without a material. So names is
    // indexed by the number less one and counts by the number itself: names[0] goes with
    // counts[1].
    for (std::size_t k = 0; k < materials.names.size(); ++k) {
        std::string line = "    Material";
        record::append_integer_field(line, static_cast<std::int32_t>(k + 1), 11);
        line += "  elements:";
        record::append_integer_field(line, console_count(materials.counts[k + 1]), 11);
        run.progress(line.append("  ").append(materials.names[k]));
    }
    // The callback may be unset. The names object is a temporary over this call's model and mesh,
    // so the callback must not keep it.
    if (after_files) after_files(Model_Names(model, mesh, refinement));
}

// Node and element data of at least this many bytes are read once, their
// records written on the way. Smaller ones, whose second reading comes
// from the system's cache at little cost, are read twice (to build the
// model, and to write each file in its stage): their node file stands in
// place before the element file is written, as with the first blocks.
constexpr std::uint64_t one_reading_bytes = std::uint64_t{64} << 20;

// A forced setting decides before size does, but even a forced single reading needs a deck that
// can be built unread. Otherwise the bytes of the node and element data are added up: 40 MiB of
// nodes with 30 MiB of elements reach the limit of 64 MiB together, though neither does alone.
bool read_once(const Deck_Text& deck) {
    if (whole_model_reading() == Whole_Model_Reading::twice || !model_can_be_built_unread(deck)) return false;
    if (whole_model_reading() == Whole_Model_Reading::once) return true;
    std::uint64_t bytes = 0;
    for (const auto& block : deck.blocks())
        if (block.line.is("NODE") || block.line.is("ELEMENT"))
            for (const auto& range : block.data) bytes += range.end - range.begin;
    return bytes >= one_reading_bytes;
}

// The conversion by one reading of the mesh blocks (Model_Pass); false,
// with nothing written and nothing said, when the deck turns out not to
// suit it.
bool convert_reading_once(const Run_Context& run, const Deck_Text& deck, std::string_view node_path,
                          std::string_view elem_path, const After_Files& after_files) {
    Model model = build_model_unread(deck);
    Model_Mesh mesh = plan_mesh(model);
    record::Replacement_File node_file, elem_file;
    // Both files must be replaceable, since records are written before it is known whether the
    // plan holds. A path that cannot be replaced sends the deck the general way.
    if (!node_file.open(node_path) || !elem_file.open(elem_path)) return false;
    // Node labels are predicted only where elements may come before their nodes; in an ordered
    // deck the nodes have been read by the time elements need them.
    const bool nodes_expected = !mesh_blocks_in_order(model, mesh);
    if (nodes_expected) expect_node_labels(model, mesh);
    expect_element_labels(model, mesh);
    const auto source =
        run.options.materials == Materials_Mode::elsets ? Material_Source::elset_blocks : Material_Source::sections;
    // An element's record ends with its material number, so the numbering must be finished before
    // the reading starts. It therefore works on the expected element labels, which read_mesh_once
    // then checks.
    const Material_Numbers materials = number_materials(model, mesh, source);
    const Model_Pass pass = read_mesh_once(model, mesh, materials, node_file.file(), elem_file.file(), nodes_expected);
    // Leaves before either file is committed and before anything is said, so convert can start
    // over with build_model as if this way had not been tried.
    if (!pass.as_planned) return false;
    map_labels(model, mesh);
    // Follows from the counts, as the records were written at planned offsets and not through a
    // file that counts its bytes. It must match the layout of write_node_file: columns times the
    // field width, plus 2.
    const std::uint64_t node_bytes = static_cast<std::uint64_t>(mesh.node_count) *
                                     (static_cast<std::uint64_t>(mesh.coordinates()) * record::exponent_field_width + 2);
    // Same layout as in write_element_file: a million elements of 8 nodes make 92000000 bytes. The
    // factors are widened first so the product is taken in 64 bits.
    const std::uint64_t element_bytes = static_cast<std::uint64_t>(mesh.element_count) *
                                        (static_cast<std::uint64_t>(mesh.nodes_per_element() + 1) * field_width + 2);
    File_Writing writing;
    writing.nodes = [&] {
        // A failed write is kept until this stage and raised here, so that the lines and notes
        // before it appear in the same order as when the file is written in its stage.
        if (pass.node_write_failed)
            Runtime_Error("Cannot write file '" + std::string(node_path) + "': " + pass.node_write_reason,
                          "writing a file");
        node_file.commit(node_bytes, elem_path);
    };
    writing.elements = [&] {
        if (pass.element_write_failed)
            Runtime_Error("Cannot write file '" + std::string(elem_path) + "': " + pass.element_write_reason,
                          "writing a file");
        elem_file.commit(element_bytes);
    };
    report_and_write(run, node_path, elem_path, after_files, nullptr, model, mesh, materials, writing);
    return true;
}

// Loads the deck, tries the single reading where it applies, and otherwise builds the model, lays
// out the mesh and numbers the materials before reporting and writing.
void convert(const Run_Context& run, std::string_view node_path, std::string_view elem_path,
             const After_Files& after_files, Mesh_Refinement* refinement) {
    run.progress("    ");
    run.progress("    Extracting node coordinates....");
    Deck_Text deck;
    deck.load(run.deck_path);
    // Compares the run's paths while no output has been opened yet; later, an output could already
    // have been changed.
    check_deck_run_files(run, deck.file_paths(), node_path, elem_path);
    // A refinement rules out the single reading, as that way writes the deck's own elements
    // directly. When convert_reading_once returns false, the general way below starts from the
    // same loaded deck.
    if (!refinement && read_once(deck) && convert_reading_once(run, deck, node_path, elem_path, after_files)) return;
    // The model keeps where the deck's blocks stand: the files are read
    // again for the nodes and elements when they are written.
    Model model = build_model(deck, refinement != nullptr);
    Model_Mesh mesh = lay_out_mesh(model);
    const auto source =
        run.options.materials == Materials_Mode::elsets ? Material_Source::elset_blocks : Material_Source::sections;
    Material_Numbers materials = number_materials(model, mesh, source);
    // Has to precede report_and_write, which asks the refinement for its node and element counts
    // before anything is written.
    if (refinement) refinement->prepare(model, mesh, materials);
    File_Writing writing;
    writing.nodes = [&] { write_node_file(node_path, elem_path, model, mesh, refinement); };
    writing.elements = [&] { write_element_file(elem_path, model, mesh, materials, refinement); };
    report_and_write(run, node_path, elem_path, after_files, refinement, model, mesh, materials, writing);
}

}  // namespace

}  // namespace a2m
