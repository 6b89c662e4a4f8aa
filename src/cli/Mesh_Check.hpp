// The mesh check of a run (--check) and the elements' measures of its views:
// both from the node coordinates of the files as written, read once and held
// for both, and the element records streamed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/Mesh_Names.hpp"
#include "console/Run_Context.hpp"
#include "deck/Deck_Block.hpp"
#include "deck/Deck_Store.hpp"
#include "check/Element_Quality.hpp"
#include "check/Node_Checks.hpp"
#include "check/Node_Coordinates.hpp"
#include "view/Mesh_Readback.hpp"

namespace a2m {

// The check and the views of a run: the node coordinates read back when the
// first of them needs them, or as soon as the node file is complete.
class Mesh_Check {
public:
    Mesh_Check(const Run_Context& run, std::string node_path, std::string elem_path)
        : run_(run), node_path_(std::move(node_path)), elem_path_(std::move(elem_path)) {}
    ~Mesh_Check();
    Mesh_Check(const Mesh_Check&) = delete;
    Mesh_Check& operator=(const Mesh_Check&) = delete;

    // For the check of a run whose node file is complete now: reads its
    // coordinates and finds its coincident nodes on threads of their own
    // while the run goes on (the element stage leaves processors idle). A
    // failure is reported when the check needs them, as it would have been
    // then.
    void start_reading_nodes();

    // Prints the quality section when the run asks for the check; `names`
    // names the deck's elements and instances.
    void print_check(const Mesh_Names& names);
    // Writes the views that the run asks for.
    void write_views();

private:
    // The node coordinates held, with the element file's count and shape
    // (no element records).
    const check::Mesh_Arrays& nodes();
    // Joins the early reading; false when it ran out of memory (the
    // reading is then done again, on this thread).
    bool finish_early_reading();
    const Run_Context& run_;
    std::string node_path_, elem_path_;
    std::optional<check::Node_Coordinates> coordinates_;
    std::size_t node_count_ = 0;
    int node_columns_ = 0;
    std::optional<check::Mesh_Arrays> nodes_;
    std::thread early_;
    std::string early_failure_;
    bool early_out_of_memory_ = false;
    std::optional<std::vector<check::Coincident_Node>> coincident_;
};

// The names of a default run: the element lines' labels; no instances.
class Element_Line_Names : public Mesh_Names {
public:
    explicit Element_Line_Names(const Deck_Store& deck);
    std::string element(std::size_t record) const override;
    std::string node_instance(std::size_t) const override { return {}; }

private:
    const Deck_Store& deck_;
    Deck_Block block_;
};

}  // namespace a2m
