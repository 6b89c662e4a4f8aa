#include "cli/Tool_Abaqus2Morvex.hpp"

#include "console/Console_Lines.hpp"
#include "deck/Deck_Copy.hpp"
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
    const a2m::Run_Options& options = a2m::run_options();
    if (!options.quiet) Welcome();
    a2m::say_progress("    Reading inp file....");
    Input_Names names = Acquire_Input_File();

    a2m::Remember_Deck_File(fixed_text::trimmed(names.inp_file_name));
    // A deck that must be copied to be read by position is copied beside
    // the outputs.
    a2m::Set_Deck_Copy_Folder(names.work_dir);
    const std::string node_path = Output_Path(names, ".node");
    const std::string elem_path = Output_Path(names, ".elem");
    if (options.whole_model) {
        a2m::Convert_Whole_Model(fixed_text::trimmed(names.inp_file_name), node_path, elem_path);
    } else {
        Deck_Store deck;
        deck.load_outline(fixed_text::trimmed(names.inp_file_name));
        a2m::Remember_Deck_File(deck.read_path());
        Node_Stage_Result nodes = Extract_Nodes(deck, node_path);
        Extract_Elements(deck, nodes.num_node, nodes.numbering, elem_path);
        deck.release();
    }
    a2m::write_mesh_views(fixed_text::trimmed(names.inp_file_name), node_path, elem_path);

    a2m::say_progress(" ");
    a2m::say_progress("    Congratulations, the conversion is complete!");
    a2m::say_progress(" ");
    if (options.batch) return;
    a2m::say_progress("    Press any key to exit Abaqus2Morvex.");
    record::read_console_line("waiting for Enter at the closing pause");
}
