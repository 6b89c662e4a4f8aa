// The label maps of a default run (--map): where each record of the node
// and element files comes from in the deck. Beside BASE.node and BASE.elem,
// BASE.node.map holds "position,instance,part,label" and BASE.elem.map
// "position,instance,label,type,parent", one row per record in record
// order. A default run reads the first *Node and *Element blocks of a deck
// without parts: instance and part are empty, the label is the first item
// of the line as written, the type the block's TYPE.
#pragma once

#include <string_view>

#include "console/Run_Context.hpp"
#include "deck/Deck_Store.hpp"

namespace a2m {

void write_default_label_maps(const Run_Context& run, const Deck_Store& deck, std::string_view node_path,
                              std::string_view elem_path);

}  // namespace a2m
