// The picture as a PNG file (8-bit RGB), encoded by stb_image_write. A build
// without that library (Debian's libstb-dev) has no encoder: asking it for
// a picture ends the run with a report.
#pragma once

#include <string_view>

#include "view/Raster.hpp"

namespace a2m {

// True when this build can encode pictures.
bool png_writer_available();

// The report of a build without an encoder that is asked for the picture
// `path` (status 2).
[[noreturn]] void report_no_png_writer(std::string_view path);

// Writes the picture to the file at `path` through a new file that replaces
// it when complete. Failure ends the run with the report "Cannot open file ..." or
// "Cannot write file ..." (status 2).
void write_png_file(std::string_view path, const Image& image);

}  // namespace a2m
