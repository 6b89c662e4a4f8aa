// Which elements split: a region of elements that share nodes splits as a
// whole when it holds any element that Morvex does not hold as it stands,
// so that the split mesh stays conforming; a region of only 8-node
// hexahedra or only 4-node quadrilaterals stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "whole_model/Element_Types.hpp"

namespace a2m::split {

// The elements to decide on: element e has the shape shapes[e] and the
// nodes nodes[begin[e]] to nodes[begin[e + 1] - 1] (numbers below
// `node_count`); those with `taken[e]` false stand in no region.
struct Region_Input {
    const std::vector<Element_Shape>* shapes = nullptr;
    const std::vector<std::uint64_t>* begin = nullptr;
    const std::vector<std::uint32_t>* nodes = nullptr;
    const std::vector<std::uint8_t>* taken = nullptr;
    std::size_t node_count = 0;
};

// For each element, whether it splits (false for those not taken).
std::vector<std::uint8_t> elements_to_split(const Region_Input& input);

}  // namespace a2m::split
