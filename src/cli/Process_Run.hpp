// The one run of the process: the options that the command line sets and
// the deck's problems, whose presence gives the exit status. Only the
// process entry and the driver reach them; the stages are handed a
// Run_Context.
#pragma once

#include "console/Run_Options.hpp"
#include "console/Run_Status.hpp"

namespace a2m {

// Set once by the command line before the driver starts.
Run_Options& run_options();
Deck_Problems& deck_problems();

}  // namespace a2m
