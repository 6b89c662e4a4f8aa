// What the command line asks of a run beyond the deck's name. A run that
// names no option keeps these defaults and behaves as the converter always
// has.
#pragma once

#include <string>
#include <vector>

namespace a2m {

enum class Materials_Mode { sections, elsets };
enum class Picture_Colours { material, quality };
enum class Progress_Mode { automatic, on, off };

struct Run_Options {
    // The deck named on the command line (-i DECK or DECK alone); without
    // one, the program asks for it at the prompt.
    bool deck_named = false;
    std::string deck;  // as given; may be blank (-i as the last argument)
    // Every deck named, in the order given; the driver converts them one
    // after another, each in turn as `deck`.
    std::vector<std::string> decks;

    bool batch = false;        // never read standard input: no prompt, no pauses
    bool quiet = false;        // only error lines, notes and reports on the console
    bool ignore_case = false;  // block headers in any letter case
    std::string output_dir;    // empty: the current working directory

    bool whole_model = false;  // every part, instance and block of the deck
    Materials_Mode materials = Materials_Mode::sections;
    bool split = false;  // with whole_model: every continuum element split into Morvex's shapes

    std::string preview_path;  // empty: no picture
    int preview_width = 1200;
    int preview_height = 900;
    std::string vtu_path;  // empty: no VTK file
    Picture_Colours preview_colours = Picture_Colours::material;
    bool check = false;  // the mesh check's section after the element stage

    Progress_Mode progress = Progress_Mode::automatic;  // automatic: on a terminal only
    std::string report_path;                            // empty: no JSON report
    bool label_maps = false;                            // <base>.node.map and <base>.elem.map
};

}  // namespace a2m
