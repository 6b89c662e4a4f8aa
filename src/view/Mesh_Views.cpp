/*
 * Writes the requested views one after the other, the VTK file first, each streaming the mesh
 * through its own Mesh_Files.
 */
#include "view/Mesh_Views.hpp"

#include <cstdint>
#include <string>

#include "base/Runtime_Error.hpp"
#include "view/Picture.hpp"
#include "view/Png_File.hpp"
#include "view/Vtu_File.hpp"

namespace a2m {

void write_mesh_views(const Run_Context& run, std::string_view node_path, std::string_view elem_path,
                      const View_Quality& quality) {
    const Run_Options& options = run.options;
    if (options.preview_path.empty() && options.vtu_path.empty()) return;
    // Checked before the VTK file is begun, not after that work is done.
    if (!options.preview_path.empty() && !png_writer_available()) report_no_png_writer(options.preview_path);

    // The deck's file name without its folders names the picture.
    const std::string_view deck_name = run.deck_path;
    // Either kind of slash separates folders; without one the whole path is the name.
    const std::size_t slash = deck_name.find_last_of("/\\");
    run.materials.deck_name.assign(slash == std::string_view::npos ? deck_name : deck_name.substr(slash + 1));

    if (!options.vtu_path.empty()) {
        run.progress("    Saving VTK file to " + options.vtu_path + "....");
        // Local to this block, so the files are closed before the picture opens them again.
        const Mesh_Files files(node_path, elem_path);
        write_vtu_file(options.vtu_path, files, quality.in_file ? &quality : nullptr);
    }
    if (!options.preview_path.empty()) {
        run.progress("    Saving mesh picture to " + options.preview_path + "....");
        // Needs both the option and available measures; otherwise the picture gets a null quality.
        const bool by_quality = options.preview_colours == Picture_Colours::quality && quality.measures;
        const Mesh_Files files(node_path, elem_path);
        write_png_file(options.preview_path, render_picture(files, run.materials, options.preview_width,
                                                            options.preview_height, by_quality ? &quality : nullptr));
    }
}

}  // namespace a2m
