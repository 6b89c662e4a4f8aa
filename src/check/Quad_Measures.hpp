// The quality measures of a 4-node quadrilateral, as the common mesh
// quality library defines them in the form that VTK 9.1's mesh quality
// filter computes: corners in order around the element, counter-clockwise
// seen from the side its normal points to.
#pragma once

#include "check/Vector3.hpp"

namespace a2m::check {

struct Quad_Measures {
    double scaled_jacobian = 0;  // smallest corner area over its two sides' lengths, 1 for a square
    double jacobian = 0;         // smallest signed corner area (twice a corner triangle's area)
    double edge_ratio = 0;       // longest side over shortest
    double aspect_ratio = 0;     // longest side times the perimeter over 4 times the area, 1 for a square
    double skew = 0;             // |cosine| of the angle between the two axes through the centre
    double warpage = 0;          // the cube of the smallest cosine between opposite corner normals
    double area = 0;             // a quarter of the sum of the signed corner areas
};

Quad_Measures quad_measures(const Vector3 corner[4]);

}  // namespace a2m::check
