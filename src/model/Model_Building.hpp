// Building the model from the keyword blocks of a deck: parts, instances
// and their placements, nodes and elements (large blocks read in parallel),
// element sets, sections and materials.
#pragma once

#include "model/Deck_Reading.hpp"
#include "model/Model.hpp"

namespace a2m {

// A data line whose numbers cannot be read ends the run with the run-time
// input error report, naming the line (status 2).
Model build_model(const Deck_Text& deck);

}  // namespace a2m
