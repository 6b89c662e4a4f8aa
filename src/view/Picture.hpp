// The picture of a converted mesh. A plane mesh (four nodes per element) is
// drawn in the x-y plane, its quadrilaterals filled in their material's
// colour, fitted to the picture with equal scales on both axes. A solid mesh
// (eight nodes) shows the outer faces of its hexahedra in an isometric view
// (looking along -1, -1, -1 with z upwards), flat-shaded by a fixed light,
// hidden faces removed by a depth buffer; so are quadrilaterals whose node
// records hold z values that differ (shells). Element sides are drawn while
// elements are large enough on the picture for them to stay apart. A legend
// on the right names the deck, the node and element counts, and every
// material with its colour and element count.
#pragma once

#include "console/Material_Names.hpp"
#include "view/Mesh_Readback.hpp"
#include "view/Mesh_Records.hpp"
#include "view/Raster.hpp"
#include "view/View_Quality.hpp"

namespace a2m {

inline constexpr Rgb picture_background{255, 255, 255};
inline constexpr Rgb picture_ink{20, 20, 20};
inline constexpr Rgb element_side_colour{40, 40, 40};

// Elements whose mean area on the picture is below this many square pixels
// are drawn without their sides.
inline constexpr double smallest_area_with_sides = 36.0;

// The colour scale of the scaled Jacobian (from 0 and less to 1, the
// colours at 0, 1/4, 1/2, 3/4 and 1, blended between), and invalid elements'
// colour.
inline constexpr Rgb quality_scale[5] = {{68, 1, 84}, {59, 82, 139}, {33, 144, 140}, {93, 201, 99}, {253, 231, 37}};
inline constexpr Rgb invalid_colour{228, 26, 28};
Rgb quality_colour(double scaled_jacobian);

// With `quality`, elements are coloured by their scaled Jacobian (invalid
// ones in invalid_colour) and the legend shows the scale in place of the
// materials.
// The mesh files are streamed: the picture holds the outer faces of a solid
// and their nodes, the nodes' places on the picture for a plane mesh, the
// nodes' coordinates for quadrilaterals in space, and one stretch of the
// elements at a time.
Image render_picture(const Mesh_Records& records, const Material_Names& names, int width, int height,
                     const View_Quality* quality = nullptr);
Image render_picture(const View_Mesh& mesh, const Material_Names& names, int width, int height,
                     const View_Quality* quality = nullptr);

}  // namespace a2m
