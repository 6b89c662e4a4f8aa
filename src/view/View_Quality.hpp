// The quality of the elements as the views show it: the measures of the
// mesh check, given by the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace a2m {

// The quality measures of the elements, for the views: none when
// `measures` is empty.
struct View_Quality {
    // Fills values[k] with measure k of the complete element whose node
    // numbers (1 the first node record) are `nodes`, as the element record
    // being read gives them (the first measure is the scaled Jacobian), and
    // returns whether the element is valid. May be called from several
    // threads at once.
    std::function<bool(const std::int32_t* nodes, double* values)> measures;
    std::vector<std::string> names;  // the measures' cell data arrays
    bool in_file = false;            // the VTK file holds them, and "valid"
};

}  // namespace a2m
