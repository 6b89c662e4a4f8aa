/*
 * Runs the whole conversion in one fixed sequence: the deck is loaded once, the node stage and
 * then the element stage read it, and it is released before the closing pause.
 */
#include "Tool_Abaqus2Morvex.hpp"

#include "Console_Lines.hpp"
#include "Deck_Store.hpp"
#include "Element_Extraction.hpp"
#include "Fixed_Text.hpp"
#include "Input_File_Acquisition.hpp"
#include "Node_Extraction.hpp"
#include "Record_Units.hpp"
#include "Welcome.hpp"

void Tool_Abaqus2Morvex() {
    Welcome();
    say("    Reading inp file....");
    Input_Names names = Acquire_Input_File();

    Deck_Store deck;
    deck.load(fixed_text::trimmed(names.inp_file_name));
    Node_Stage_Result nodes = Extract_Nodes(deck, Output_Path(names, ".node"));
    // Needs the node count that the previous stage returns, so the two stages cannot be swapped.
    Extract_Elements(deck, nodes.num_node, Output_Path(names, ".elem"));
    deck.release();

    say(" ");
    say("    Congratulations, the conversion is complete!");
    say(" ");
    say("    Press any key to exit Abaqus2Morvex.");
    record::read_console_line("waiting for Enter at the closing pause");
}
