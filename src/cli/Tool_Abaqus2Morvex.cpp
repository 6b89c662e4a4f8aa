#include "cli/Tool_Abaqus2Morvex.hpp"

#include "cli/Process_Run.hpp"
#include "console/Run_Context.hpp"
#include "deck/Deck_Store.hpp"
#include "stages/Element_Extraction.hpp"
#include "deck/Header_Case.hpp"
#include "base/Fixed_Text.hpp"
#include "cli/Input_File_Acquisition.hpp"
#include "cli/Mesh_Check.hpp"
#include "stages/Node_Extraction.hpp"
#include "whole_model/Whole_Model_Conversion.hpp"
#include "record/Record_Units.hpp"
#include "console/Welcome.hpp"

using namespace a2m;

void Tool_Abaqus2Morvex() {
    const a2m::Run_Options& options = a2m::run_options();
    if (!options.quiet) Welcome();
    a2m::Material_Names materials;
    a2m::Run_Context run{options, a2m::deck_problems(), {}, materials};
    run.progress("    Reading inp file....");
    Input_Names names = Acquire_Input_File();

    run.deck_path = fixed_text::trimmed(names.inp_file_name);
    const std::string node_path = Output_Path(names, ".node");
    const std::string elem_path = Output_Path(names, ".elem");
    a2m::Mesh_Check mesh_check(run, node_path, elem_path);
    if (options.whole_model) {
        a2m::Convert_Whole_Model(run, node_path, elem_path,
                                 [&](const a2m::Mesh_Names& names) { mesh_check.print_check(names); });
    } else {
        Deck_Store deck;
        deck.match_headers_in_any_case(options.ignore_case);
        deck.load_outline(run.deck_path);
        Node_Stage_Result nodes = Extract_Nodes(run, deck, node_path);
        Extract_Elements(run, deck, nodes.num_node, nodes.numbering, elem_path);
        if (options.check) mesh_check.print_check(a2m::Element_Line_Names(deck));
        deck.release();
    }
    mesh_check.write_views();

    run.progress(" ");
    run.progress("    Congratulations, the conversion is complete!");
    run.progress(" ");
    if (options.batch) return;
    run.progress("    Press any key to exit Abaqus2Morvex.");
    record::read_console_line("waiting for Enter at the closing pause");
}
