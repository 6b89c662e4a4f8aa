// The views of the converted mesh that the options ask for: a picture
// (--preview) and a VTK unstructured grid (--vtu), both made from the node
// and element files as written, after the element stage has closed them.
#pragma once

#include <string_view>

#include "console/Run_Context.hpp"
#include "view/Mesh_Readback.hpp"
#include "view/View_Quality.hpp"

namespace a2m {

// Does nothing when neither view is asked for. The picture is named after
// the run's deck and its legend names the run's materials. A view that cannot be written
// ends the run with a report (status 2); the mesh files are complete then.
// Both stream the files; the elements' quality, when asked for, comes from
// `quality`.
void write_mesh_views(const Run_Context& run, std::string_view node_path, std::string_view elem_path,
                      const View_Quality& quality);

}  // namespace a2m
