// The node stage: the first "*Node" block of the deck, its dimension and
// count, and the node file with one record of coordinates per node.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/Run_Context.hpp"
#include "deck/Deck_Store.hpp"
#include "deck/Label_Map.hpp"

namespace a2m {

struct Node_Stage_Result {
    std::int32_t num_dim = 0;
    std::int32_t num_node = 0;
    // Where each node label stands in the node file (0-based), for the
    // element file.
    Label_Map numbering;
};

// Extracts the nodes and writes them to the file at `node_path`. Once the
// node file changed, a run that ends before the element file at
// `elem_path` is complete empties that file (record::empty_if_run_ends).
Node_Stage_Result extract_nodes(const Run_Context& run, const Deck_Store& deck, std::string_view node_path,
                                std::string_view elem_path = {});

}  // namespace a2m
