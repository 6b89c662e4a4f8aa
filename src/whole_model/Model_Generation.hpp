// Nodes and elements that keywords make from those the deck gave before
// them: generated along lines (*NGEN) and in rows (*ELGEN), copied
// (*NCOPY, *ELCOPY). The made nodes and elements follow the piece's others,
// their coordinates and node labels kept.
#pragma once

#include <string>

#include "deck/Deck_Reading.hpp"
#include "whole_model/Model.hpp"

namespace a2m {

// Each applies its block to the piece and returns "", or leaves the piece
// as it was and returns why it cannot ("node 5 is not defined before it").
// A data line whose numbers cannot be read ends the run with the run-time
// input error report (status 2).
std::string generate_nodes(const Keyword_Block& block, Mesh_Piece& piece);     // *NGEN
std::string copy_nodes(const Keyword_Block& block, Mesh_Piece& piece);         // *NCOPY
std::string generate_elements(const Keyword_Block& block, Mesh_Piece& piece);  // *ELGEN
std::string copy_elements(const Keyword_Block& block, Mesh_Piece& piece);      // *ELCOPY

// Whether a label is one of the runs.
bool runs_hold(const Label_Runs& runs, std::int32_t label);

}  // namespace a2m
