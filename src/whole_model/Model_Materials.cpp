/*
 * Gives each converted element a material number, 0 for none, and counts the elements of each
 * number over the model. Numbers are first written by piece, since the instances of a part share
 * them; label runs become element positions through the mesh's element maps, which must be built
 * before. Sections or blocks are applied in the model's order, so a later one overrides an earlier
 * one. With element-set blocks, instances that assembly sets name get numbers of their own in a
 * second pass. The counting comes last, goes over segments and reads through of_segment, which
 * picks the instance's numbers or the piece's.
 */
#include "whole_model/Model_Materials.hpp"

#include <algorithm>
#include <cstdint>

#include "base/Parallel.hpp"
#include "deck/Keyword_Line.hpp"

namespace a2m {

namespace {

// Runs and lists shorter than this are worked through by one thread.
constexpr std::size_t parallel_items = std::size_t{1} << 16;

// Parallel over [0, count): body(begin, end, part) for each of `parts`
// even shares.
template <typename Body>
void in_parts(std::size_t count, unsigned parts, Body&& body) {
    parallel::run(parts, [&](unsigned part) {
        body(parallel::share_begin(count, part, parts), parallel::share_begin(count, part + 1, parts), part);
    });
}

// count_numbers sizes its tallies by this result and hands the same value to in_parts, so that
// each part has a row.
unsigned parts_for(std::size_t count) { return count < parallel_items ? 1u : parallel::worker_count(); }

// Gives `number` to the elements that the runs name, run after run (a
// label that a run names more than once is not possible: its steps are at
// least 1).
void mark(const Label_Runs& runs, const Label_Map& map, std::vector<std::int32_t>& numbers, std::int32_t number) {
    for (const auto& run : runs) {
        const std::int64_t step = run.step;
        // The run's first label in the map's range, on the run's steps.
        std::int64_t first = run.first;
        // Rounds up to a whole step: a run from 2 by 5 in a map that begins at 10 moves by (10 - 2
        // + 4) / 5 * 5 = 10 and starts at 12, not at 10, which the run does not name.
        if (first < map.lowest()) first += (map.lowest() - first + step - 1) / step * step;
        const std::int64_t last = std::min<std::int64_t>(run.last, map.highest());
        // The run lies wholly beside the map's range, or steps over it.
        if (first > last) continue;
        // With first 12, last 30 and step 5 this is 18 / 5 + 1 = 4 labels: 12, 17, 22 and 27.
        const std::size_t labels = static_cast<std::size_t>((last - first) / step + 1);
        if (map.consecutive() && step == 1) {
            // The elements of labels first to last stand together.
            std::int32_t* from = numbers.data() + (first - map.lowest());
            in_parts(labels, parts_for(labels),
                     [&](std::size_t begin, std::size_t end, unsigned) { std::fill(from + begin, from + end, number); });
            continue;
        }
        // Labels are looked up one by one here, as the map has gaps or the run skips some. A label
        // without a converted element is passed over without a report.
        in_parts(labels, parts_for(labels), [&](std::size_t begin, std::size_t end, unsigned) {
            for (std::size_t k = begin; k < end; ++k) {
                const std::int32_t at = map.find(static_cast<std::int32_t>(first + static_cast<std::int64_t>(k) * step));
                if (at >= 0) numbers[static_cast<std::size_t>(at)] = number;
            }
        });
    }
}

// The elements of each number among `numbers` added to `counts` (which has
// room for every number), and the position of the first without a number
// (SIZE_MAX when none) with how many are without.
void count_numbers(const std::vector<std::int32_t>& numbers, std::vector<std::int64_t>& counts,
                   std::size_t& first_without, std::int64_t& without) {
    const unsigned parts = parts_for(numbers.size());
    // Each part counts into its own row, so no thread writes where another does; the rows are
    // added up afterwards. The numbers serve as indices and must be below counts.size().
    std::vector<std::vector<std::int64_t>> part_counts(parts, std::vector<std::int64_t>(counts.size(), 0));
    std::vector<std::size_t> part_first(parts, SIZE_MAX);
    in_parts(numbers.size(), parts, [&](std::size_t begin, std::size_t end, unsigned part) {
        std::vector<std::int64_t>& own = part_counts[part];
        for (std::size_t e = begin; e < end; ++e) {
            ++own[static_cast<std::size_t>(numbers[e])];
            if (numbers[e] == 0 && part_first[part] == SIZE_MAX) part_first[part] = e;
        }
    });
    first_without = SIZE_MAX;
    without = 0;
    for (unsigned part = 0; part < parts; ++part) {
        for (std::size_t k = 0; k < counts.size(); ++k) counts[k] += part_counts[part][k];
        without += part_counts[part][0];
        // The parts cover ascending ranges, so the first part with a hit holds the lowest
        // position.
        if (first_without == SIZE_MAX) first_without = part_first[part];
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
            // Stays 0 when no material has the section's name. Only the model's names are put in
            // upper case here, so section.material must already be; of equal names the first wins.
            std::int32_t number = 0;
            for (std::size_t k = 0; k < model.materials.size(); ++k)
                if (upper_case(model.materials[k]) == section.material) {
                    number = static_cast<std::int32_t>(k + 1);
                    break;
                }
            const auto& piece = model.pieces[static_cast<std::size_t>(section.piece)];
            // A piece that the model does not use is passed over before the checks below, so its
            // sections are not reported as unknown.
            if (mesh.multiplicity[static_cast<std::size_t>(section.piece)] == 0) continue;
            auto set = piece.element_sets.find(section.elset);
            // The section is still applied, with number 0: its elements then count as without
            // material even if an earlier section gave them one.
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
        // Marks the instances that need numbers of their own: writing theirs into the piece's
        // numbers would change the other instances of the same part.
        std::vector<bool> named(model.instances.size(), false);
        for (const auto& block : model.elset_blocks) {
            // The second pass skips the same blocks, so that its running number agrees with the
            // places in names: of A, a skipped block and B, A is 1 and B is 2 in both passes.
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
            // Once filled, these are what of_segment returns for the segment, so they start from 0
            // and not from the piece's numbers.
            numbers.assign(segment.count, 0);
            std::int32_t number = 0;
            for (const auto& block : model.elset_blocks) {
                if (block.names_instance) continue;
                ++number;
                if (block.piece == segment.piece) mark(block.elements, map, numbers, number);
                // An instance can have two segments, its part's and its own. The runs are tried on
                // each, and mark passes over the labels that the segment's map lacks.
                for (const auto& [instance, runs] : block.instance_elements)
                    if (instance == segment.instance) mark(runs, map, numbers, number);
            }
        }
    }

    // Entry 0 is for elements without a material, so material k is counted at index k.
    result.counts.assign(result.names.size() + 1, 0);
    // By segment and not by piece: a part with three instances is counted three times.
    for (std::size_t s = 0; s < mesh.element_segments.size(); ++s) {
        const auto& segment = mesh.element_segments[s];
        const auto& numbers = result.of_segment(mesh, s);
        std::size_t first_without = SIZE_MAX;
        std::int64_t count = 0;
        count_numbers(numbers, result.counts, first_without, count);
        if (first_without != SIZE_MAX) {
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
