/*
 * Drives one deck from its name to the closing lines. convert_deck settles the paths first, then
 * takes either the whole-model route or the default one, where nodes come before elements, and
 * elements before the check and the label maps. The views are written last on both routes. Paths
 * and material names go back to the caller through Deck_Outputs, which the run context refers to
 * and which must therefore outlive the run.
 */
#include "cli/Tool_Abaqus2Morvex.hpp"

#include "cli/Process_Run.hpp"
#include "console/Run_Context.hpp"
#include "deck/Deck_Copy.hpp"
#include "deck/Deck_Store.hpp"
#include "stages/Element_Extraction.hpp"
#include "stages/Label_Maps.hpp"
#include "deck/Header_Case.hpp"
#include "deck/Run_File_Check.hpp"
#include "base/Fixed_Text.hpp"
#include "cli/Input_File_Acquisition.hpp"
#include "cli/Mesh_Check.hpp"
#include "stages/Node_Extraction.hpp"
#include "split/Split_Mesh.hpp"
#include "whole_model/Whole_Model_Conversion.hpp"
#include "record/Record_Units.hpp"
#include "console/Welcome.hpp"

using namespace a2m;

void Tool_Abaqus2Morvex() {
    if (!a2m::run_options().quiet) Welcome();
    a2m::Deck_Outputs outputs;
    a2m::convert_deck(outputs);
    a2m::closing_pause();
}

namespace a2m {

void convert_deck(Deck_Outputs& outputs) {
    const a2m::Run_Options& options = a2m::run_options();
    a2m::Run_Context run{options, a2m::deck_problems(), {}, outputs.materials};
    run.progress("    Reading inp file....");
    Input_Names names = acquire_input_file();

    run.deck_path = fixed_text::trimmed(names.inp_file_name);
    // The paths go into `outputs` before the stages run, so the caller has them even if a stage
    // throws.
    outputs.deck_path = run.deck_path;
    // A deck that must be copied to be read by position is copied beside
    // the outputs.
    a2m::set_deck_copy_folder(names.work_dir);
    outputs.node_path = output_path(names, ".node");
    outputs.elem_path = output_path(names, ".elem");
    const std::string& node_path = outputs.node_path;
    const std::string& elem_path = outputs.elem_path;
    // It keeps a reference to `run` and so is declared after it, which destroys it first. It
    // copies the paths, so they must be final here.
    a2m::Mesh_Check mesh_check(run, node_path, elem_path);
    if (options.whole_model) {
        // With --split the whole model's elements are split as the files
        // are written.
        a2m::split::Split_Mesh split;
        // The conversion calls back with its own names for the check, and a null split pointer
        // stands for a run without --split.
        a2m::convert_whole_model(
            run, node_path, elem_path, [&](const a2m::Mesh_Names& names) { mesh_check.print_check(names); },
            options.split ? &split : nullptr);
    } else {
        a2m::check_deck_run_files(run, {run.deck_path}, node_path, elem_path);
        Deck_Store deck;
        deck.match_headers_in_any_case(options.ignore_case);
        deck.load_outline(run.deck_path);
        Node_Stage_Result nodes = extract_nodes(run, deck, node_path, elem_path);
        // The node file is complete: the check reads it while the elements
        // are extracted.
        if (options.check) mesh_check.start_reading_nodes();
        // Needs the node stage's count, numbering and dimension, so it cannot run first.
        extract_elements(run, deck, nodes.num_node, nodes.numbering, elem_path, nodes.num_dim);
        if (options.check) mesh_check.print_check(a2m::Element_Line_Names(deck));
        if (options.label_maps) a2m::write_default_label_maps(run, deck, node_path, elem_path);
        // The check's names and the label maps both use the deck, so it is released only after
        // them.
        deck.release();
    }
    mesh_check.write_views();

    run.progress(" ");
    run.progress("    Congratulations, the conversion is complete!");
    run.progress(" ");
}

void closing_pause() {
    const a2m::Run_Options& options = a2m::run_options();
    // A batch run returns before standard input is touched; a quiet run loses only the prompt and
    // still waits.
    if (options.batch) return;
    if (!options.quiet) record::write_list_line(record::unit_stdout, {"    Press any key to exit Abaqus2Morvex."});
    record::read_console_line("waiting for Enter at the closing pause");
}

}  // namespace a2m
