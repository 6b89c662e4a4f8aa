// Whether an element can be integrated, as a solver sees it: the
// determinant of its isoparametric map at the 2 x 2 (quadrilateral) or
// 2 x 2 x 2 (hexahedron) Gauss points, and at its corners.
#pragma once

#include "check/Vector3.hpp"

namespace a2m::check {

enum class Validity {
    valid,
    corner_negative,  // positive at every Gauss point, not positive at a corner
    invalid,          // not positive at a Gauss point
};

// A quadrilateral of a plane mesh: the signed determinant of its x-y map,
// counter-clockwise positive. With `plane` false (a quadrilateral in space),
// the determinant is the area element's projection on the normal at the
// centre; an element without such a normal is invalid.
Validity quad_validity(const Vector3 corner[4], bool plane);

Validity hex_validity(const Vector3 node[8]);

}  // namespace a2m::check
