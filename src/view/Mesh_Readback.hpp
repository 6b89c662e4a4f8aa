// The converted mesh as the solver will read it: the node and element files
// read back after the stages have closed them. Records have fixed sizes
// (40 or 60 characters and CR LF per node, 50 or 90 per element), so the
// files are read in parallel, each thread its own share of records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "view/Mesh_Records.hpp"

namespace a2m {

struct View_Mesh {
    int coordinates = 0;              // per node record: 2, 3, or 0 when the file holds none
    std::vector<double> xyz;          // x, y, z of every node record (z 0 for plane records)
    int nodes_per_element = 0;        // per element record: 4, 8, or 0 when the file holds none
    std::vector<std::int32_t> nodes;  // node numbers as written (1 is the first node record)
    std::vector<std::int32_t> material;

    std::size_t node_count() const { return xyz.size() / 3; }
    std::size_t element_count() const { return material.size(); }
    const std::int32_t* element(std::size_t e) const {
        return nodes.data() + e * static_cast<std::size_t>(nodes_per_element);
    }
    // True when every node number of element e names a node record.
    bool element_is_complete(std::size_t e) const;
};

// Reads both files. A file whose first record has none of the sizes above
// holds no record for this purpose. A file that cannot be opened or read
// ends the run with a report (status 2). A field that cannot be read gives
// 0 (a node number 0 names no node).
View_Mesh read_back_mesh(std::string_view node_path, std::string_view elem_path);

// The mesh files open for reading records by position: for views that
// stream the files instead of holding the whole mesh. Reads may run on
// several threads at once.
class Mesh_Files : public Mesh_Records {
public:
    // Opens both files; one that cannot be opened or read ends the run with
    // a report (status 2).
    Mesh_Files(std::string_view node_path, std::string_view elem_path);
    ~Mesh_Files() override;
    Mesh_Files(const Mesh_Files&) = delete;
    Mesh_Files& operator=(const Mesh_Files&) = delete;

    int coordinates() const override { return coordinates_; }
    std::size_t node_count() const override { return node_count_; }
    int nodes_per_element() const override { return nodes_per_element_; }
    std::size_t element_count() const override { return element_count_; }

    bool read_nodes(std::size_t first, std::size_t last, double* xyz, std::string& failure) const override;
    bool read_elements(std::size_t first, std::size_t last, std::int32_t* nodes, std::int32_t* material,
                       std::string& failure) const override;

private:
    struct Source;
    bool read_records(const Source& source, std::size_t first, std::size_t last, char* bytes, std::string& failure) const;
    Source* node_file_;
    Source* elem_file_;
    int coordinates_ = 0, nodes_per_element_ = 0;
    std::size_t node_count_ = 0, element_count_ = 0;
};

// One 20-character exponent field and one integer field of `width`
// characters; 0 when the field holds no number.
double read_exponent_field(const char* field);
std::int32_t read_integer_field(const char* field, int width);

}  // namespace a2m
