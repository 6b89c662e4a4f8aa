// The views of the converted mesh that the options ask for: a picture
// (--preview) and a VTK unstructured grid (--vtu), both made from the node
// and element files as written, after the element stage has closed them.
#pragma once

#include <string_view>

namespace a2m {

// Does nothing when neither view is asked for. A view that cannot be written
// ends the run with a report (status 2); the mesh files are complete then.
void write_mesh_views(std::string_view deck_name, std::string_view node_path, std::string_view elem_path);

}  // namespace a2m
