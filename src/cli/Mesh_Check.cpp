#include "cli/Mesh_Check.hpp"

#include <algorithm>
#include <atomic>
#include <vector>

#include "base/Fixed_Text.hpp"
#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"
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

// The element records of the mesh files, read where they stand.
class File_Records : public check::Element_Records {
public:
    explicit File_Records(const Mesh_Files& files) : files_(files) {}
    bool read(std::size_t first, std::size_t last, std::int32_t* nodes, std::string& failure) const override {
        std::vector<std::int32_t> material(last - first);
        return files_.read_elements(first, last, nodes, material.data(), failure);
    }

private:
    const Mesh_Files& files_;
};

// The coordinates of every node record, read on every worker.
std::vector<double> read_coordinates(const Mesh_Files& files) {
    const std::size_t count = files.node_count();
    std::vector<double> xyz(count * 3);
    constexpr std::size_t block = 65536;
    const std::size_t blocks = (count + block - 1) / block;
    const auto parts =
        static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(parallel::worker_count(), blocks)));
    std::atomic<std::size_t> next{0};
    std::vector<std::string> failures(parts);
    parallel::run(parts, [&](unsigned part) {
        for (std::size_t b = next.fetch_add(1); b < blocks; b = next.fetch_add(1)) {
            const std::size_t first = b * block, last = std::min(count, first + block);
            if (!files.read_nodes(first, last, xyz.data() + first * 3, failures[part])) {
                next.store(blocks);
                return;
            }
        }
    });
    for (const std::string& failure : failures)
        if (!failure.empty()) Runtime_Error(failure, "reading the mesh back");
    return xyz;
}

}  // namespace

const View_Mesh& Mesh_Check::mesh() {
    if (!mesh_) mesh_ = read_back_mesh(node_path_, elem_path_);
    return *mesh_;
}

void Mesh_Check::print_check(const Mesh_Names& names) {
    if (!run_.options.check) return;
    if (mesh_) {
        check::print_quality_section(run_, arrays_of(*mesh_), names);
        return;
    }
    // The coordinates held (the elements name them in any order), the
    // element records streamed.
    const Mesh_Files files(node_path_, elem_path_);
    const std::vector<double> xyz = read_coordinates(files);
    check::Mesh_Arrays nodes;
    nodes.xyz = xyz.data();
    nodes.nodes = files.node_count();
    nodes.plane = files.coordinates() != 3;
    nodes.per_element = files.nodes_per_element();
    nodes.elements = files.element_count();
    check::print_quality_section(run_, nodes, File_Records(files), names);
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
