/*
 * Gathers the files a run reads and those it writes into one list, each with a wording for it, and
 * hands the list to record::check_run_files.
 */
#include "deck/Run_File_Check.hpp"

#include "record/Run_Files.hpp"

namespace a2m {

void check_deck_run_files(const Run_Context& run, const std::vector<std::string>& inputs, std::string_view node_path,
                          std::string_view elem_path) {
    std::vector<record::Run_File> files;
    // The flag is false for these inputs and true for the files added after them.
    for (std::size_t k = 0; k < inputs.size(); ++k)
        files.push_back({k == 0 ? "the deck" : "the included file", inputs[k], false});
    files.push_back({"the node file", std::string(node_path), true});
    files.push_back({"the element file", std::string(elem_path), true});
    const Run_Options& options = run.options;
    // An empty path means no such view, so it stays out of the check.
    if (!options.vtu_path.empty()) files.push_back({"the VTK file", options.vtu_path, true});
    if (!options.preview_path.empty()) files.push_back({"the picture", options.preview_path, true});
    record::check_run_files(files);
}

}  // namespace a2m
