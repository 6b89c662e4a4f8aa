// The conversion driver: one run from the banner to the closing pause.
#pragma once

#include <string>

#include "console/Material_Names.hpp"

void Tool_Abaqus2Morvex();

namespace a2m {

// The files of one deck's conversion, known before its stages run.
struct Deck_Outputs {
    std::string deck_path;  // as named or entered, trimmed
    std::string node_path;
    std::string elem_path;
    Material_Names materials;
};

// One deck's section of the console, from "Reading inp file...." to the
// closing lines, without the banner and the closing pause: the deck named
// in run_options().deck. `outputs` is filled once the paths are known.
void convert_deck(Deck_Outputs& outputs);

// The closing pause of an attended run.
void closing_pause();

}  // namespace a2m
