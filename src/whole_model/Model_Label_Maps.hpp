// The label maps of a whole-model run (--map): for each record of the node
// file its instance (empty for the assembly's own nodes), its part (empty
// for a mesh given inside an instance or the assembly's) and its label in
// that mesh; for each record of the element file its instance, its label,
// the TYPE of its *Element block and its parent (empty: no element is
// split).
#pragma once

#include <string_view>

#include "whole_model/Mesh_Refinement.hpp"
#include "whole_model/Model.hpp"
#include "whole_model/Model_Mesh.hpp"

namespace a2m {

// With a refinement (elements split), the new nodes follow with their
// position only, and each element's children carry its label, as their
// parent's when it was split.
void write_model_label_maps(const Model& model, const Model_Mesh& mesh, std::string_view node_path,
                            std::string_view elem_path, const Mesh_Refinement* refinement = nullptr);

}  // namespace a2m
