// Material numbers of the converted elements, in one of two ways: from the
// sections that cover their sets (material k is the k-th "*Material"), or
// from the element-set blocks (block k gives material k).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "whole_model/Model.hpp"
#include "whole_model/Model_Mesh.hpp"

namespace a2m {

enum class Material_Source { sections, elset_blocks };

struct Material_Numbers {
    std::vector<std::string> names;                  // material k has names[k - 1]
    std::vector<std::vector<std::int32_t>> numbers;  // by piece, by converted element; 0 for none
    // By element segment, for the instances that sets of the assembly name:
    // their own numbers; empty for a segment with its piece's numbers.
    std::vector<std::vector<std::int32_t>> segment_numbers;
    const std::vector<std::int32_t>& of_segment(const Model_Mesh& mesh, std::size_t segment) const {
        if (segment < segment_numbers.size() && !segment_numbers[segment].empty()) return segment_numbers[segment];
        return numbers[static_cast<std::size_t>(mesh.element_segments[segment].piece)];
    }
    std::vector<std::int64_t> counts;  // elements of the model by number, 0 included
    Problem_Cases without;             // converted elements without material
    // Sections (counted over the model's pieces) whose set or material the
    // deck does not define.
    Problem_Cases unknown_sets, unknown_materials;
};

Material_Numbers number_materials(const Model& model, const Model_Mesh& mesh, Material_Source source);

}  // namespace a2m
