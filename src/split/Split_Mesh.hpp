// The whole model's mesh with every continuum element split into 8-node
// hexahedra (a solid model) or 4-node quadrilaterals (a plane model), for
// the whole-model conversion's writer.
//
// The node file holds the model's nodes as the whole model numbers them,
// then the new nodes: edge midpoints, then face centres, then element
// centres, each group in the order of the first element that creates them.
// The element file holds, element by element in the whole model's order,
// its children (one, itself, when its region is not split; none when it is
// left out), each with its parent's material.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "split/New_Node_Keys.hpp"
#include "split/Plane_Turn.hpp"
#include "whole_model/Mesh_Refinement.hpp"

namespace a2m::split {

class Split_Mesh final : public Mesh_Refinement {
public:
    void prepare(const Model& model, const Model_Mesh& mesh, Material_Numbers& materials) override;
    std::size_t node_count() const override { return model_nodes_ + edge_nodes_ + face_nodes_ + centre_nodes_; }
    std::size_t element_count() const override { return child_begin_.empty() ? 0 : child_begin_.back(); }
    void say_node_notes(const Run_Context& run) const override;
    void say_element_notes(const Run_Context& run) const override;
    void write_nodes(record::Record_File& file) const override;
    void write_elements(record::Record_File& file) const override;
    std::uint64_t first_child(std::size_t element) const override { return child_begin_[element]; }
    bool splits(std::size_t element) const override { return state_[element] == split; }

    // The elements written for element e of the whole model's order
    // (0-based, as the element file holds them without splitting): the
    // records child_begin()[e] to child_begin()[e + 1] - 1 (0-based) of the
    // element file. Of size elements + 1.
    const std::vector<std::uint64_t>& child_begin() const { return child_begin_; }
    // The element of the whole model's order that the record `child`
    // (0-based) of the element file comes from.
    std::size_t parent_of(std::uint64_t child) const override;

private:
    enum State : std::uint8_t { kept, split, missing_node, off_plane };

    std::string element_title(std::size_t e) const;
    void gather_nodes(const Model& model, const Model_Mesh& mesh);
    void gather_elements(const Model& model, const Model_Mesh& mesh, const Material_Numbers& materials);
    void flatten_plane_model();
    void number_new_nodes();
    // What the node file does not need is done while it is written: the
    // numbers of the new nodes in the element file and the checks of the
    // Jacobians for the element notes. `finish` does it when it is not done
    // yet (the members it sets are mutable for that).
    void finish() const;
    void check_quality() const;
    void write_node_records(record::Record_File& file) const;

    const Model* model_ = nullptr;
    const Model_Mesh* mesh_ = nullptr;
    bool solid_ = false;
    std::size_t model_nodes_ = 0;
    std::vector<double> xyz_;  // placed, 3 a node

    // Elements in the whole model's order.
    std::vector<Element_Shape> shapes_;
    std::vector<std::uint64_t> node_begin_;  // elements + 1
    std::vector<std::uint32_t> nodes_;       // 0-based node numbers
    std::vector<std::int32_t> materials_;
    std::vector<std::uint8_t> state_;
    std::vector<std::uint64_t> child_begin_;  // elements + 1
    struct Element_Range {
        std::size_t first = 0;
        int piece = 0;
    };
    std::vector<Element_Range> ranges_;  // the pieces the elements come from

    // New nodes: the split elements (in output order) and their edge
    // midpoints and face centres.
    std::vector<std::uint32_t> centre_;  // by element: its number among the split ones
    std::vector<std::uint32_t> split_elements_;
    mutable New_Node_Numbers keys_;
    mutable bool finished_ = false;
    std::size_t edge_nodes_ = 0, face_nodes_ = 0, centre_nodes_ = 0;

    // Notes.
    bool turned_ = false;
    std::int64_t off_plane_elements_ = 0, missing_node_elements_ = 0;
    std::size_t first_off_plane_ = SIZE_MAX;
    struct Shape_Count {
        Element_Shape shape;
        std::int64_t parents = 0, children = 0;
    };
    std::vector<Shape_Count> split_counts_;
    mutable std::int64_t inverted_parents_ = 0, inverted_children_ = 0;
    mutable std::size_t first_inverted_parent_ = SIZE_MAX, first_inverted_child_ = SIZE_MAX;
};

}  // namespace a2m::split
