#include "cli/Tool_Abaqus2Morvex.hpp"

#include "console/Console_Lines.hpp"
#include "deck/Deck_Store.hpp"
#include "stages/Element_Extraction.hpp"
#include "deck/Header_Case.hpp"
#include "base/Fixed_Text.hpp"
#include "cli/Input_File_Acquisition.hpp"
#include "view/Mesh_Views.hpp"
#include "stages/Node_Extraction.hpp"
#include "whole_model/Whole_Model_Conversion.hpp"
#include "record/Record_Units.hpp"
#include "console/Welcome.hpp"

using namespace a2m;

void Tool_Abaqus2Morvex() {
    if (!a2m::run_options().quiet) Welcome();
    a2m::Deck_Outputs outputs;
    a2m::Convert_Deck(outputs);
    a2m::Closing_Pause();
}

namespace a2m {

void Convert_Deck(Deck_Outputs& outputs) {
    const a2m::Run_Options& options = a2m::run_options();
    a2m::say_progress("    Reading inp file....");
    Input_Names names = Acquire_Input_File();

    a2m::Remember_Deck_File(fixed_text::trimmed(names.inp_file_name));
    outputs.node_path = Output_Path(names, ".node");
    outputs.elem_path = Output_Path(names, ".elem");
    const std::string& node_path = outputs.node_path;
    const std::string& elem_path = outputs.elem_path;
    if (options.whole_model) {
        a2m::Convert_Whole_Model(fixed_text::trimmed(names.inp_file_name), node_path, elem_path);
    } else {
        Deck_Store deck;
        deck.load_outline(fixed_text::trimmed(names.inp_file_name));
        Node_Stage_Result nodes = Extract_Nodes(deck, node_path);
        Extract_Elements(deck, nodes.num_node, nodes.numbering, elem_path);
        deck.release();
    }
    a2m::write_mesh_views(fixed_text::trimmed(names.inp_file_name), node_path, elem_path);

    a2m::say_progress(" ");
    a2m::say_progress("    Congratulations, the conversion is complete!");
    a2m::say_progress(" ");
}

void Closing_Pause() {
    if (run_options().batch) return;
    a2m::say_progress("    Press any key to exit Abaqus2Morvex.");
    record::read_console_line("waiting for Enter at the closing pause");
}

}  // namespace a2m
