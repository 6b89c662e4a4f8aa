// The conversion of the whole model (--whole-model): every part, instance
// and element block of the deck and its include files, with sets, sections
// and materials, in place of the first node and element blocks.
#pragma once

#include <functional>
#include <string_view>

#include "console/Mesh_Names.hpp"
#include "console/Run_Context.hpp"

namespace a2m {

class Mesh_Refinement;

// Called when both files are written and the material table is printed,
// with the names of the model's elements and instances.
using After_Files = std::function<void(const Mesh_Names& names)>;

// Reads the run's deck, prints the node and element stages with
// their notes and the material table, and writes both files. With a
// refinement, the model keeps continuum elements of every shape and the
// refinement builds the mesh and composes both files.
// How the node and element blocks are read: once, writing the records on
// the way, for a large deck that suits it (the most), or twice, first to
// build the model and then to write each file. Tests set it (through the
// program's test entry) to try either way on any deck; the program never
// does.
enum class Whole_Model_Reading { by_size, once, twice };
inline Whole_Model_Reading& whole_model_reading() {
    static Whole_Model_Reading reading = Whole_Model_Reading::by_size;
    return reading;
}

void convert_whole_model(const Run_Context& run, std::string_view node_path, std::string_view elem_path,
                         const After_Files& after_files = {}, Mesh_Refinement* refinement = nullptr);

}  // namespace a2m
