// The check of a run's files before anything is written, for both modes:
// the deck and the files it includes against the node and element files
// and the views that the options ask for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/Run_Context.hpp"

namespace a2m {

// `inputs`: the deck first, then the files it includes (whole model).
// Ends the run with a run-time error report as record::check_run_files does.
void check_deck_run_files(const Run_Context& run, const std::vector<std::string>& inputs, std::string_view node_path,
                          std::string_view elem_path);

}  // namespace a2m
