#include "whole_model/Model_Materials.hpp"

#include <algorithm>

#include "deck/Keyword_Line.hpp"

namespace a2m {

namespace {

void mark(const Label_Runs& runs, const Label_Map& map, std::vector<std::int32_t>& numbers, std::int32_t number) {
    for (const auto& run : runs)
        for (std::int64_t label = std::max(run.first, map.lowest()), last = std::min(run.last, map.highest());
             label <= last; label += run.step) {
            std::int32_t at = map.find(static_cast<std::int32_t>(label));
            if (at >= 0) numbers[static_cast<std::size_t>(at)] = number;
        }
}

}  // namespace

Material_Numbers number_materials(const Model& model, const Model_Mesh& mesh, Material_Source source) {
    Material_Numbers result;
    const std::size_t pieces = model.pieces.size();
    result.numbers.resize(pieces);
    for (std::size_t p = 0; p < pieces; ++p)
        result.numbers[p].assign(converted_elements(mesh, model.pieces[p]).size(), 0);

    if (source == Material_Source::sections) {
        result.names = model.materials;
        for (const auto& section : model.sections) {
            std::int32_t number = 0;
            for (std::size_t k = 0; k < model.materials.size(); ++k)
                if (upper_case(model.materials[k]) == section.material) {
                    number = static_cast<std::int32_t>(k + 1);
                    break;
                }
            const auto& piece = model.pieces[static_cast<std::size_t>(section.piece)];
            if (mesh.multiplicity[static_cast<std::size_t>(section.piece)] == 0) continue;
            auto set = piece.element_sets.find(section.elset);
            if (number == 0) {
                if (result.unknown_materials.count++ == 0)
                    result.unknown_materials.first =
                        "material " + section.material + " of " + piece_title(model, section.piece);
            }
            if (set == piece.element_sets.end()) {
                if (result.unknown_sets.count++ == 0)
                    result.unknown_sets.first = "set " + section.elset + " of " + piece_title(model, section.piece);
                continue;
            }
            mark(set->second, mesh.element_maps[static_cast<std::size_t>(section.piece)],
                 result.numbers[static_cast<std::size_t>(section.piece)], number);
        }
    } else {
        std::vector<bool> named(model.instances.size(), false);
        for (const auto& block : model.elset_blocks) {
            if (block.names_instance) continue;
            result.names.push_back(block.name);
            mark(block.elements, mesh.element_maps[static_cast<std::size_t>(block.piece)],
                 result.numbers[static_cast<std::size_t>(block.piece)], static_cast<std::int32_t>(result.names.size()));
            for (const auto& [instance, runs] : block.instance_elements)
                named[static_cast<std::size_t>(instance)] = true;
        }
        // The elements of an instance that sets of the assembly name: all
        // blocks again in their order, the later overriding the earlier.
        result.segment_numbers.resize(mesh.element_segments.size());
        for (std::size_t s = 0; s < mesh.element_segments.size(); ++s) {
            const auto& segment = mesh.element_segments[s];
            if (segment.instance < 0 || !named[static_cast<std::size_t>(segment.instance)] || segment.count == 0)
                continue;
            const auto& map = mesh.element_maps[static_cast<std::size_t>(segment.piece)];
            auto& numbers = result.segment_numbers[s];
            numbers.assign(segment.count, 0);
            std::int32_t number = 0;
            for (const auto& block : model.elset_blocks) {
                if (block.names_instance) continue;
                ++number;
                if (block.piece == segment.piece) mark(block.elements, map, numbers, number);
                for (const auto& [instance, runs] : block.instance_elements)
                    if (instance == segment.instance) mark(runs, map, numbers, number);
            }
        }
    }

    result.counts.assign(result.names.size() + 1, 0);
    for (std::size_t s = 0; s < mesh.element_segments.size(); ++s) {
        const auto& segment = mesh.element_segments[s];
        const auto& numbers = result.of_segment(mesh, s);
        std::size_t first_without = SIZE_MAX;
        for (std::size_t e = 0; e < numbers.size(); ++e) {
            ++result.counts[static_cast<std::size_t>(numbers[e])];
            if (numbers[e] == 0 && first_without == SIZE_MAX) first_without = e;
        }
        if (first_without != SIZE_MAX) {
            std::int64_t count = std::count(numbers.begin(), numbers.end(), 0);
            if (result.without.count == 0)
                result.without.first =
                    "element " +
                    std::to_string(converted_elements(mesh, model.pieces[static_cast<std::size_t>(segment.piece)])
                                       .labels[first_without]) +
                    " of " + piece_title(model, segment.piece);
            result.without.count += count;
        }
    }
    return result;
}

}  // namespace a2m
