#include "view/Mesh_Views.hpp"

#include <cstdint>
#include <string>

#include "base/Runtime_Error.hpp"
#include "view/Mesh_Readback.hpp"
#include "view/Picture.hpp"
#include "view/Png_File.hpp"
#include "view/Vtu_File.hpp"

namespace a2m {

namespace {

// The encoder handles pictures whose bytes an int can count.
constexpr std::uint64_t max_picture_pixels = 100'000'000;

}  // namespace

void write_mesh_views(const Run_Context& run, std::string_view node_path, std::string_view elem_path) {
    const Run_Options& options = run.options;
    if (options.preview_path.empty() && options.vtu_path.empty()) return;
    if (!options.preview_path.empty()) {
        if (!png_writer_available()) report_no_png_writer(options.preview_path);
        const auto pixels = static_cast<std::uint64_t>(options.preview_width) * static_cast<std::uint64_t>(options.preview_height);
        if (pixels > max_picture_pixels)
            Runtime_Error("Cannot write the picture '" + options.preview_path + "': " + std::to_string(options.preview_width) +
                              "x" + std::to_string(options.preview_height) + " pixels are more than " +
                              std::to_string(max_picture_pixels) + " pixels",
                          "writing the picture");
    }

    // The deck's file name without its folders names the picture.
    const std::string_view deck_name = run.deck_path;
    const std::size_t slash = deck_name.find_last_of("/\\");
    run.materials.deck_name.assign(slash == std::string_view::npos ? deck_name : deck_name.substr(slash + 1));

    const View_Mesh mesh = read_back_mesh(node_path, elem_path);
    if (!options.vtu_path.empty()) {
        run.progress("    Saving VTK file to " + options.vtu_path + "....");
        write_vtu_file(options.vtu_path, mesh);
    }
    if (!options.preview_path.empty()) {
        run.progress("    Saving mesh picture to " + options.preview_path + "....");
        write_png_file(options.preview_path,
                       render_picture(mesh, run.materials, options.preview_width, options.preview_height));
    }
}

}  // namespace a2m
