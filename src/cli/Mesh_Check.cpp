#include "cli/Mesh_Check.hpp"

#include "base/Fixed_Text.hpp"
#include "check/Quality_Section.hpp"
#include "deck/Deck_Block.hpp"
#include "view/Mesh_Views.hpp"

namespace a2m {

namespace {

check::Mesh_Arrays arrays_of(const View_Mesh& mesh) {
    check::Mesh_Arrays arrays;
    arrays.xyz = mesh.xyz.data();
    arrays.nodes = mesh.node_count();
    arrays.plane = mesh.coordinates != 3;
    arrays.element_nodes = mesh.nodes.data();
    arrays.per_element = mesh.nodes_per_element;
    arrays.elements = mesh.element_count();
    return arrays;
}

}  // namespace

const View_Mesh& Mesh_Check::mesh() {
    if (!mesh_) mesh_ = read_back_mesh(node_path_, elem_path_);
    return *mesh_;
}

void Mesh_Check::print_check(const Mesh_Names& names) {
    if (!run_.options.check) return;
    check::print_quality_section(run_, arrays_of(mesh()), names);
}

void Mesh_Check::write_views() {
    const Run_Options& options = run_.options;
    if (options.preview_path.empty() && options.vtu_path.empty()) return;
    View_Quality quality;
    if (options.check || options.preview_colours == Picture_Colours::quality) {
        // The measures need the coordinates of any node: the mesh is read.
        const check::Mesh_Arrays arrays = arrays_of(mesh());
        quality.measures = [arrays](std::size_t e, double* values) {
            const check::Element_Quality q = check::element_quality(arrays, e);
            for (int k = 0; k < check::most_measures; ++k) values[k] = q.value[k];
            return q.validity != check::Validity::invalid;
        };
        for (const check::Measure_Info& info : check::measures_of(arrays.per_element))
            quality.names.emplace_back(info.array_name);
        quality.in_file = options.check;
    }
    write_mesh_views(run_, node_path_, elem_path_, quality);
}

Element_Line_Names::Element_Line_Names(const Deck_Store& deck)
    : deck_(deck), block_(find_deck_block(deck, "*Element")) {}

std::string Element_Line_Names::element(std::size_t record) const {
    const std::string line = block_line(deck_, block_, static_cast<std::int32_t>(record));
    const std::size_t comma = line.find(',');
    const std::string label(fixed_text::trimmed(comma == std::string::npos ? std::string_view(line)
                                                                           : std::string_view(line).substr(0, comma)));
    return label.empty() ? "on line " + std::to_string(record + 1) + " of the block" : label;
}

}  // namespace a2m
