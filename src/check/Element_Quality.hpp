// The measures and the validity of one element of the mesh as written: node
// coordinates and element node numbers as the two files hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "check/Element_Validity.hpp"
#include "check/Node_Coordinates.hpp"

namespace a2m::check {

// The mesh files' contents: three coordinates per node record (z 0 for
// plane records), `per_element` node numbers per element record (1 names
// the first node record).
struct Mesh_Arrays {
    const double* xyz = nullptr;
    const Node_Coordinates* packed = nullptr;  // the coordinates, when not in xyz
    std::size_t nodes = 0;
    bool plane = true;  // the node records hold x and y only
    const std::int32_t* element_nodes = nullptr;
    int per_element = 0;  // 4 or 8; 0 when the element file holds no record
    std::size_t elements = 0;

    const std::int32_t* element(std::size_t e) const {
        return element_nodes + e * static_cast<std::size_t>(per_element);
    }
    // Coordinate c of node record n (0-based).
    double coordinate(std::size_t n, int c) const {
        return packed != nullptr ? packed->at(n, c) : xyz[n * 3 + static_cast<std::size_t>(c)];
    }
    // Every node number of the element names a node record.
    bool is_complete(std::size_t e) const;
};

// The element records of a mesh file, read by position: `per_element` node
// numbers of each record from `first` to `last` into `nodes`. False, with
// the report's text in `failure`, when they cannot be read. Reads may run
// on several threads at once.
class Element_Records {
public:
    virtual ~Element_Records() = default;
    virtual bool read(std::size_t first, std::size_t last, std::int32_t* nodes, std::string& failure) const = 0;
};

// The element records of Mesh_Arrays.
class Array_Records : public Element_Records {
public:
    explicit Array_Records(const Mesh_Arrays& mesh) : mesh_(mesh) {}
    bool read(std::size_t first, std::size_t last, std::int32_t* nodes, std::string& failure) const override;

private:
    Mesh_Arrays mesh_;
};

// A measure as the section and the VTK file name it, and the range the
// quality library calls acceptable (none where it gives none).
struct Measure_Info {
    const char* array_name;  // the VTK file's cell data array
    const char* title;       // the section's
    bool has_range;
    double low, high;
};

inline constexpr int most_measures = 7;

// The measures of quadrilaterals (per_element 4) or hexahedra (8), in the
// order element_quality gives them.
std::span<const Measure_Info> measures_of(int per_element);

struct Element_Quality {
    double value[most_measures] = {};
    Validity validity = Validity::valid;
};

// Element e, which must be complete.
Element_Quality element_quality(const Mesh_Arrays& mesh, std::size_t e);
// Element e's measures alone, without its validity.
void element_measures(const Mesh_Arrays& mesh, std::size_t e, double (&values)[most_measures]);
// The first measure (the scaled Jacobian) alone, and measure k alone.
double element_measure(const Mesh_Arrays& mesh, std::size_t e, int k);

}  // namespace a2m::check
