// A hook of the whole-model conversion for a mesh written other than as the
// model holds it (its elements split into Morvex's shapes): the conversion
// lays out the model and numbers its materials, then the refinement builds
// the mesh and writes both files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/Run_Context.hpp"
#include "record/Record_File.hpp"
#include "whole_model/Model.hpp"
#include "whole_model/Model_Materials.hpp"
#include "whole_model/Model_Mesh.hpp"

namespace a2m {

class Mesh_Refinement {
public:
    virtual ~Mesh_Refinement() = default;
    // Builds the mesh of the model's converted elements; afterwards the
    // material counts are those of the elements written. The model, mesh
    // and materials outlive the refinement's use.
    virtual void prepare(const Model& model, const Model_Mesh& mesh, Material_Numbers& materials) = 0;
    virtual std::size_t node_count() const = 0;
    virtual std::size_t element_count() const = 0;
    // Notes on the nodes (after their count) and on the elements (after the
    // model's notes on left-out elements).
    virtual void say_node_notes(const Run_Context& run) const = 0;
    virtual void say_element_notes(const Run_Context& run) const = 0;
    // The records of the node file and of the element file, after what the
    // file holds.
    virtual void write_nodes(record::Record_File& file) const = 0;
    virtual void write_elements(record::Record_File& file) const = 0;
    // The records of the element file (0-based) that element e of the
    // whole model's order (0-based, as without the refinement) gives:
    // first_child(e) to first_child(e + 1) - 1; and whether it was split
    // (or is written as it stands, or left out when it gives none).
    virtual std::uint64_t first_child(std::size_t element) const = 0;
    virtual bool splits(std::size_t element) const = 0;
    // The element of the whole model's order that record `child` (0-based)
    // of the element file comes from.
    virtual std::size_t parent_of(std::uint64_t child) const = 0;
};

}  // namespace a2m
