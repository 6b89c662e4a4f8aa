// The records of the mesh files read by position, for views that stream
// them instead of holding the whole mesh: the open files themselves
// (Mesh_Files) or a mesh already held in memory (Held_Mesh_Records). Reads
// may run on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace a2m {

struct View_Mesh;

class Mesh_Records {
public:
    virtual ~Mesh_Records() = default;
    virtual int coordinates() const = 0;
    virtual std::size_t node_count() const = 0;
    virtual int nodes_per_element() const = 0;
    virtual std::size_t element_count() const = 0;

    // Node records [first, last): x, y and z of each (z 0 for plane
    // records). Element records [first, last): their node numbers and
    // materials. False, with the report's text in `failure`, when the file
    // cannot be read.
    virtual bool read_nodes(std::size_t first, std::size_t last, double* xyz, std::string& failure) const = 0;
    virtual bool read_elements(std::size_t first, std::size_t last, std::int32_t* nodes, std::int32_t* material,
                               std::string& failure) const = 0;
};

// A mesh held in memory, read as records; the mesh must outlive it.
class Held_Mesh_Records : public Mesh_Records {
public:
    explicit Held_Mesh_Records(const View_Mesh& mesh) : mesh_(mesh) {}
    int coordinates() const override;
    std::size_t node_count() const override;
    int nodes_per_element() const override;
    std::size_t element_count() const override;
    bool read_nodes(std::size_t first, std::size_t last, double* xyz, std::string& failure) const override;
    bool read_elements(std::size_t first, std::size_t last, std::int32_t* nodes, std::int32_t* material,
                       std::string& failure) const override;

private:
    const View_Mesh& mesh_;
};

}  // namespace a2m
