#include "stages/Element_Extraction.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "deck/Block_Reading.hpp"
#include "deck/Deck_Block.hpp"
#include "stages/Element_Shape_Note.hpp"
#include "stages/Mesh_Table.hpp"
#include "stages/Stage_Shared.hpp"
#include "base/Parallel.hpp"
#include "base/Progress_Line.hpp"
#include "record/Digit_Words.hpp"
#include "record/Plain_Integer_Line.hpp"
#include "record/Record_Fields.hpp"
#include "record/Record_File.hpp"
#include "record/Record_List_Reading.hpp"
#include "record/Record_Units.hpp"
#include "record/Replacement_File.hpp"
#include "base/Runtime_Error.hpp"
#include "text/Tool_chrpak_case.hpp"
#include "text/Tool_chrpak_ch_index.hpp"
#include "text/Tool_chrpak_s_to_i4.hpp"
#include "deck/Header_Case.hpp"
#include "console/Material_Names.hpp"

namespace a2m {

namespace {

// An element line holds the label and up to eight node numbers; more items
// than that are not read.
constexpr int values_per_line = 9;
constexpr int field_width = 10;

std::int32_t leading_integer(std::string_view piece) {
    std::int32_t value = 0, error_flag = 0, used_length = 0;
    Tool_chrpak_s_to_i4(piece, value, error_flag, used_length);
    return value;
}

// The range line "first, last, step": first before the first comma, last
// between the first and the last comma; the step is never read.
Elset_Range read_range_line(std::string_view line) {
    std::int32_t x = Tool_chrpak_ch_index_first(line, ',');
    std::int32_t y = Tool_chrpak_ch_index_last(line, ',');
    Elset_Range range;
    if (x > 1) range.first = leading_integer(line.substr(0, static_cast<std::size_t>(x - 1)));
    if (y - x - 1 > 0)
        range.last = leading_integer(line.substr(static_cast<std::size_t>(x), static_cast<std::size_t>(y - x - 1)));
    return range;
}

bool is_accepted_elset_header(const Deck_Store& deck, std::string_view line) {
    return a2m::is_header(deck, line, "*Elset") && Tool_chrpak_s_indexi(line, "instance") == 0;
}

// Element lines that name a node no node line carries: how many, and the
// first of them. Counted per part of the block, combined in part order.
struct Missing_Nodes {
    std::int64_t lines = 0;
    std::int32_t first_row = -1;
};

// Materials up to this number take their field from a table.
constexpr std::int32_t tabled_materials = 4095;

// The line's values and their count, as the list reading gives them.
Plain_Element_Line plain_element_values(const char* p, const char* end) {
    Plain_Element_Line line;
    record::Integer_Digits items[values_per_line];
    int count = 0;
    line.end = record::scan_plain_integer_line(p, end, items, values_per_line, count);
    if (line.end == nullptr || line.end - p > static_cast<std::ptrdiff_t>(Deck_Store::line_length)) return {};
    for (int k = 0; k < count; ++k) line.values[k] = items[k].value;
    line.count = count;
    return line;
}

template <int columns>
Plain_Element_Line read_plain_element_columns(const char* p, const char* end, std::int32_t identity_nodes,
                                              const record::Integer_Field_Table<field_width>& material_fields,
                                              std::int32_t material, char* out) {
    if (identity_nodes <= 0) return plain_element_values(p, end);
    // Each node number in range is its own record position. Written
    // without leading zeros, its digits are its field's: its field is
    // written as soon as it is read, the copy of its digits running into
    // the fields after it (written afterwards) and over its line's end when
    // the stretch of lines has room after it. Fewer digits than the largest
    // power of ten within the node count need no value to be in range. When
    // a number turns out otherwise, or the line, its values are read again
    // for compose, which writes the record again.
    const std::uint64_t nodes = static_cast<std::uint64_t>(identity_nodes);
    bool direct = true;
    int count = 0;
    const char* line_end = record::scan_plain_integer_line<false>(
        p, end, values_per_line, count, [&](int place, const record::Integer_Digits& item) {
            if (place == 0 || place > columns) return;
            direct &= record::write_node_number_field<field_width>(out + (place - 1) * field_width, item, end, nodes);
        });
    if (line_end == nullptr || line_end - p > static_cast<std::ptrdiff_t>(Deck_Store::line_length)) return {};
    if (!direct || count != columns + 1) return plain_element_values(p, end);
    Plain_Element_Line line;
    line.end = line_end;
    char* field = material_fields.write(out + columns * field_width, material);
    field[0] = '\r';
    field[1] = '\n';
    line.written = true;
    return line;
}

}  // namespace

Plain_Element_Line read_plain_element_line(const char* p, const char* end, int columns, std::int32_t identity_nodes,
                                           const record::Integer_Field_Table<10>& material_fields,
                                           std::int32_t material, char* out) {
    if (columns == 8) return read_plain_element_columns<8>(p, end, identity_nodes, material_fields, material, out);
    if (columns == 4) return read_plain_element_columns<4>(p, end, identity_nodes, material_fields, material, out);
    return {};
}

std::vector<Elset_Range> read_elset_ranges(const Deck_Store& deck) {
    std::vector<Elset_Range> ranges;
    for (const char* header = a2m::find_header_line(deck, "*Elset"); header != nullptr;
         header = a2m::find_header_line(deck, "*Elset", header + 1)) {
        auto cursor = deck.at(header);
        if (!is_accepted_elset_header(deck, cursor.line())) continue;
        auto range_line = cursor;
        range_line.next();
        // A header on the deck's last line has no range: it still takes its
        // material number, and marks nothing.
        ranges.push_back(range_line.at_end() ? Elset_Range{} : read_range_line(range_line.line()));
    }
    return ranges;
}

std::vector<std::string> read_elset_names(const Deck_Store& deck) {
    std::vector<std::string> names;
    auto trimmed = [](std::string_view text) {
        const auto first = text.find_first_not_of(" \t\r\"");
        if (first == std::string_view::npos) return std::string_view{};
        return text.substr(first, text.find_last_not_of(" \t\r\"") - first + 1);
    };
    for (const char* header = a2m::find_header_line(deck, "*Elset"); header != nullptr;
         header = a2m::find_header_line(deck, "*Elset", header + 1)) {
        std::string_view line = deck.at(header).line();
        if (!is_accepted_elset_header(deck, line)) continue;
        std::string& name = names.emplace_back();
        // The parameters after the keyword: "elset=NAME" among them.
        for (std::size_t comma = line.find(','); comma != std::string_view::npos;) {
            const std::size_t next = line.find(',', comma + 1);
            std::string_view parameter =
                line.substr(comma + 1, next == std::string_view::npos ? std::string_view::npos : next - comma - 1);
            const std::size_t equals = parameter.find('=');
            if (equals != std::string_view::npos) {
                std::string key(trimmed(parameter.substr(0, equals)));
                for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
                if (key == "elset") {
                    name.assign(trimmed(parameter.substr(equals + 1)));
                    break;
                }
            }
            comma = next;
        }
    }
    return names;
}

void number_elset_materials(const std::vector<Elset_Range>& ranges, std::int32_t* elem_mat, std::int32_t num_elem) {
    // Ranges are clipped to the elements that exist. Marking them in order is
    // direct; when they overlap heavily, they are marked from the last one
    // back instead, each element only once, skipping marked runs.
    std::uint64_t work = 0;
    for (const auto& range : ranges) {
        std::int64_t first = std::max<std::int64_t>(range.first, 1);
        std::int64_t last = std::min<std::int64_t>(range.last, num_elem);
        if (first <= last) work += static_cast<std::uint64_t>(last - first + 1);
    }
    if (work <= 4 * static_cast<std::uint64_t>(num_elem) + 1'000'000) {
        for (std::size_t k = 0; k < ranges.size(); ++k) {
            std::int64_t first = std::max<std::int64_t>(ranges[k].first, 1);
            std::int64_t last = std::min<std::int64_t>(ranges[k].last, num_elem);
            for (std::int64_t e = first; e <= last; ++e) elem_mat[e - 1] = static_cast<std::int32_t>(k + 1);
        }
        return;
    }
    // next_unmarked[e] leads to the first unmarked element at or after e
    // (num_elem + 1 when none), with path halving.
    std::vector<std::int32_t> next_unmarked(static_cast<std::size_t>(num_elem) + 2);
    for (std::size_t e = 0; e < next_unmarked.size(); ++e) next_unmarked[e] = static_cast<std::int32_t>(e);
    auto find = [&](std::int32_t e) {
        while (next_unmarked[static_cast<std::size_t>(e)] != e) {
            auto& link = next_unmarked[static_cast<std::size_t>(e)];
            link = next_unmarked[static_cast<std::size_t>(link)];
            e = link;
        }
        return e;
    };
    for (std::size_t k = ranges.size(); k-- > 0;) {
        std::int64_t first = std::max<std::int64_t>(ranges[k].first, 1);
        std::int64_t last = std::min<std::int64_t>(ranges[k].last, num_elem);
        if (first > last) continue;
        for (std::int32_t e = find(static_cast<std::int32_t>(first)); e <= last; e = find(e)) {
            elem_mat[e - 1] = static_cast<std::int32_t>(k + 1);
            next_unmarked[static_cast<std::size_t>(e)] = e + 1;
        }
    }
}

void extract_elements(const Run_Context& run, const Deck_Store& deck, std::int32_t num_node, const Label_Map& numbering,
                      std::string_view elem_path, std::int32_t node_dim) {
    run.progress("    Extracting element nodes....");
    Deck_Block block = find_deck_block(deck, "*Element");
    Block_Count_Shape shape = outline_shape(block, true);
    a2m::report_illegal_lines(run, deck, block, shape);
    const std::int32_t num_dim = shape.num_dim;
    const std::int32_t num_elem = block.records;
    if (num_elem == 0)
        a2m::report_missing_block(run, "    Error :: no legal elements found in Abaqus *.inp file!", deck, "*Element");
    run.progress_count("    Number of elements: ", num_elem);

    // Only the node numbers that the element file shows are kept: four for a
    // plane mesh, eight for a solid one. Each label that the line gives is
    // turned into its node's record position (0 when no node line has it).
    // The block is read twice: once to check every line before the file is
    // opened, once to write it.
    const int columns = num_dim == 2 ? 4 : num_dim == 3 ? 8 : 0;
    const std::uint32_t node_count = static_cast<std::uint32_t>(num_node);
    auto to_positions = [&](const std::int32_t wanted, std::int32_t* kept) {
        const int given = std::max(0, std::min(columns, static_cast<int>(wanted) - 1));
        // A place that the line does not give names no node: 0, and the
        // line is one that names a missing node.
        for (int c = given; c < columns; ++c) kept[c] = 0;
        const bool all_given = given == columns;
        // Labels 1 to num_node in order (nearly every deck): each label
        // is its own position, and only the range is checked.
        bool all_found = true;
        if (numbering.is_identity()) {
            for (int c = 0; c < given; ++c) all_found &= static_cast<std::uint32_t>(kept[c]) - 1u < node_count;
            if (all_found) return all_given;
        }
        all_found = true;
        for (int c = 0; c < given; ++c) {
            kept[c] = numbering.find(kept[c]) + 1;
            all_found &= kept[c] != 0;
        }
        return all_found && all_given;
    };
    std::vector<Missing_Nodes> missing(parallel::worker_count());
    const std::size_t record_size = static_cast<std::size_t>(columns + 1) * field_width + 2;
    // The lines that name a missing node, the further blocks and the
    // materials are reported after the element lines were read.
    auto report_after_reading = [&] {
        if (num_dim == 2 || num_dim == 3) run.progress_count("    Number of DOFs: ", std::int64_t{num_dim} * num_node);
        note_element_shape(run, deck, block, num_dim, node_dim);
        a2m::note_further_blocks(run, deck, count_further_blocks(deck, block, "*Element"), "*Element", "element",
                                 "elements");

        // The parts of the windows see rows in increasing order: the first
        // missing row of the block is the smallest of the parts' first rows.
        Missing_Nodes all;
        for (const auto& part : missing) {
            if (part.lines > 0 && (all.lines == 0 || part.first_row < all.first_row)) all.first_row = part.first_row;
            all.lines += part.lines;
        }
        if (all.lines > 0) {
            const std::string error_line = "    Error :: " + std::to_string(all.lines) +
                                           (all.lines == 1 ? " element line refers" : " element lines refer") +
                                           " to nodes that no *Node line defines, the first: \"" +
                                           block_line(deck, block, all.first_row) + "\"";
            run.problem(error_line);
            a2m::place_in_report(run, error_line, deck, block, all.first_row, false);
        }
    };
    auto name_materials = [&] {
        // The picture's legend and the report name each material by its
        // element set.
        if ((!run.options.preview_path.empty() || !run.options.report_path.empty()) && !run.options.whole_model) {
            const std::vector<std::string> names = read_elset_names(deck);
            for (std::size_t k = 0; k < names.size(); ++k)
                run.materials.set(static_cast<std::int32_t>(k + 1), names[k]);
        }
    };

    progress::Stage writing("Writing the element file", static_cast<std::uint64_t>(block.records),
                            progress::Unit::records);
    // The block is read once, into a new file that replaces the element file
    // only when every line was read. The materials are numbered first, as
    // every record carries its element's; when their table cannot be had
    // here, the reading below reports it in its place.
    record::Replacement_File replacement;
    std::unique_ptr<std::int32_t[], decltype(&std::free)> materials(nullptr, &std::free);
    if (columns > 0 && block.run != nullptr) {
        materials.reset(static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(num_elem), sizeof(std::int32_t))));
        if (materials && replacement.open(elem_path)) {
            const std::vector<Elset_Range> ranges = read_elset_ranges(deck);
            number_elset_materials(ranges, materials.get(), num_elem);
            const std::int32_t* material = materials.get();
            const record::Integer_Field_Table<field_width> material_fields(
                static_cast<std::int32_t>(std::min<std::size_t>(ranges.size(), tabled_materials)));
            const std::int32_t identity_nodes = numbering.is_identity() ? static_cast<std::int32_t>(node_count) : 0;
            auto compose = [&](unsigned worker, std::int64_t row, const std::int32_t* values, std::int32_t wanted,
                               char* out) {
                std::int32_t kept[values_per_line - 1];
                std::copy(values + 1, values + 1 + columns, kept);
                if (!to_positions(wanted, kept) && missing[worker].lines++ == 0)
                    missing[worker].first_row = static_cast<std::int32_t>(row);
                for (int c = 0; c < columns; ++c) out = record::write_integer_field(out, kept[c], field_width);
                out = record::write_integer_field(out, material[row], field_width);
                out[0] = '\r';
                out[1] = '\n';
            };
            // Lines of the common shape: straight from their digits, or by
            // compose with the values they give.
            auto fast_line = [&](unsigned worker, std::int64_t row, const char* p, const char* end,
                                 char* out) -> const char* {
                const Plain_Element_Line line =
                    read_plain_element_line(p, end, columns, identity_nodes, material_fields, material[row], out);
                if (line.end != nullptr && !line.written) compose(worker, row, line.values, line.count, out);
                return line.end;
            };
            const Block_Writing writing =
                write_block_records<std::int32_t, values_per_line>(deck, block, "*Element", replacement.file(),
                                                                   record_size, fast_line, compose);
            report_after_reading();
            name_materials();
            run.progress("    Saving elem file to *.elem....");
            if (writing.write_failed)
                Runtime_Error("Cannot write file '" + std::string(elem_path) + "': " + writing.write_reason,
                              "writing a file");
            replacement.commit(static_cast<std::uint64_t>(num_elem) * record_size);
            return;
        }
        materials.reset();
    }

    // Otherwise the block is read twice: once to check every line before the
    // file is opened, once to write it.
    read_block_lines<std::int32_t, values_per_line>(
        deck, block, columns, "*Element",
        [&](unsigned part, std::int32_t row, const std::int32_t*, std::int32_t wanted, std::int32_t* kept) {
            if (!to_positions(wanted, kept) && missing[part].lines++ == 0) missing[part].first_row = row;
        },
        [](std::int64_t, std::int64_t, const std::int32_t*) {});
    report_after_reading();

    Mesh_Table<std::int32_t> elem_mat(static_cast<std::size_t>(num_elem), "allocating the element materials");
    number_elset_materials(read_elset_ranges(deck), elem_mat.data(), num_elem);
    name_materials();

    run.progress("    Saving elem file to *.elem....");
    record::Record_File file;
    file.open(elem_path, record::Record_File::Start::replace);
    if (columns > 0) {
        read_block_lines<std::int32_t, values_per_line>(
            deck, block, columns, "*Element",
            [&](unsigned, std::int32_t, const std::int32_t*, std::int32_t wanted, std::int32_t* kept) {
                to_positions(wanted, kept);
            },
            [&](std::int64_t first_row, std::int64_t rows, const std::int32_t* table) {
                file.write_fixed_records(
                    static_cast<std::size_t>(rows), record_size, [&](std::size_t first, std::size_t last, char* out) {
                        for (std::size_t i = first; i < last; ++i) {
                            const std::int32_t* row = &table[i * static_cast<std::size_t>(columns)];
                            for (int c = 0; c < columns; ++c)
                                out = record::write_integer_field(out, row[c], field_width);
                            out = record::write_integer_field(out, elem_mat[static_cast<std::size_t>(first_row) + i],
                                                              field_width);
                            *out++ = '\r';
                            *out++ = '\n';
                        }
                    });
            });
    }
    file.close();
    record::keep_element_file(elem_path);
}

}  // namespace a2m
