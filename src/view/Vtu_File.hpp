// The converted mesh as a VTK XML unstructured grid (.vtu) in the raw
// appended encoding: points as Float64 (x, y, z; z 0 for plane node
// records), cells as VTK_QUAD (9) or VTK_HEXAHEDRON (12) with Int32
// connectivity and offsets, and the cell data "material" (Int32). Every
// array is preceded by its byte count as a UInt64 (header_type); the data
// holds them in the reverse order of their tags. Elements
// that name a node without a node record are left out. With the elements'
// quality, the cell data also holds each measure (Float64) and "valid"
// (UInt8, 1 for a valid element).
#pragma once

#include <string_view>

#include "view/Mesh_Readback.hpp"
#include "view/View_Quality.hpp"

namespace a2m {

// Writes the grid to the file at `path` through a new file that replaces it
// when complete. Failure ends the run with a report (status 2).
// The files are read in steps as the VTK file is written: the mesh is not
// held (but for the list of the elements written, one number each).
void write_vtu_file(std::string_view path, const Mesh_Files& files, const View_Quality* quality = nullptr);

}  // namespace a2m
