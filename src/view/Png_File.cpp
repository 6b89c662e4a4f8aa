/*
 * Encodes a picture as PNG in memory and only then opens the output, so an encoding failure ends
 * the run before a file is begun. Which pair of functions is compiled depends on A2M_HAVE_STB;
 * without the encoder, a request to write goes straight to the report that ends the run.
 */
#include "view/Png_File.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "base/Runtime_Error.hpp"
#include "view/View_File.hpp"

#if A2M_HAVE_STB
// The encoder is compiled here, for this file alone, and writes into memory:
// files are written by the program's own record layer.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#endif

namespace a2m {

#if A2M_HAVE_STB

bool png_writer_available() { return true; }

void write_png_file(std::string_view path, const Image& image) {
    std::vector<char> bytes;
    // The lambda captures nothing so that it converts to the plain function pointer the encoder
    // takes; the vector travels through the context argument.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<char>*>(context);
        const char* from = static_cast<const char*>(data);
        out->insert(out->end(), from, from + size);
    };
    // Three components and a stride of width * 3 bytes match the image's unpadded rows.
    if (!stbi_write_png_to_func(append, &bytes, image.width(), image.height(), 3, image.data(), image.width() * 3))
        Runtime_Error("Cannot encode the picture for file '" + std::string(path) + "'", "writing the picture");
    View_File output(path);
    record::Record_File& file = output.records();
    char* out = file.reserve(bytes.size());
    std::memcpy(out, bytes.data(), bytes.size());
    file.commit(bytes.size());
    output.finish();
}

#else

bool png_writer_available() { return false; }

void write_png_file(std::string_view path, const Image&) { report_no_png_writer(path); }

#endif

void report_no_png_writer(std::string_view path) {
    Runtime_Error("Cannot write the picture '" + std::string(path) +
                      "': this build has no PNG encoder (it was built without stb_image_write, Debian's libstb-dev)",
                  "writing the picture");
}

}  // namespace a2m
