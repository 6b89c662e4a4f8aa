// The quality of the elements as the views show it: the measures of the
// mesh check, given by the caller.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace a2m {

// The quality measures of the elements, for the views: none when
// `measures` is empty.
struct View_Quality {
    // Fills values[k] with measure k of complete element e (the first is
    // the scaled Jacobian) and returns whether the element is valid.
    std::function<bool(std::size_t e, double* values)> measures;
    std::vector<std::string> names;  // the measures' cell data arrays
    bool in_file = false;            // the VTK file holds them, and "valid"
};

}  // namespace a2m
