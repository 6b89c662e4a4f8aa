// The measures and the validity of single elements. The unit square and
// cube, the sheared and tapered elements, the warped quadrilateral and the
// corner-negative dart are worked out by hand (their sums are in the
// comments); the others are VTK 9.1's vtkMeshQuality values for the same
// points (python3-vtk9), written out.
#include <gtest/gtest.h>

#include <string>

#include "check/Element_Validity.hpp"
#include "check/Hex_Measures.hpp"
#include "check/Quad_Measures.hpp"

namespace {

using a2m::check::Validity;
using a2m::check::Vector3;

void expect_near(double actual, double expected, const std::string& what) {
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

struct Quad_Case {
    const char* name;
    Vector3 p[4];
    bool plane;
    double scaled_jacobian, jacobian, edge_ratio, aspect_ratio, skew, warpage, area;
    Validity validity;
};

TEST(Quad_Measures, HandComputedAndVtkValues) {
    const Quad_Case cases[] = {
        // Every corner area 1 over sides of 1; aspect 0.5 * 1 * 4 / (1 + 1).
        {"unit square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, 1, 1, 1, 1, 0, 1, 1, Validity::valid},
        // A parallelogram of area 1, sides 1 and sqrt(1.25): 1 / sqrt(1.25);
        // aspect 0.5 * sqrt(1.25) * (2 + 2 sqrt(1.25)) / 2; axes (2, 0) and
        // (1, 2): skew 1 / sqrt(5).
        {"sheared",
         {{0, 0, 0}, {1, 0, 0}, {1.5, 1, 0}, {0.5, 1, 0}},
         true,
         0.8944271909999159,
         1,
         1.118033988749895,
         1.1840169943749475,
         0.4472135954999579,
         1,
         1,
         Validity::valid},
        // Corner areas 2, 2, 1, 1 over sides 2, sqrt(1.25), 1, sqrt(1.25);
        // aspect 0.5 * 2 * (3 + 2 sqrt(1.25)) / (2 + 1); area (2 + 1) / 2.
        {"tapered",
         {{0, 0, 0}, {2, 0, 0}, {1.5, 1, 0}, {0.5, 1, 0}},
         true,
         0.8944271909999159,
         1,
         2,
         1.74535599249993,
         0,
         1,
         1.5,
         Validity::valid},
        // Node 3 lifted by 0.5: opposite corner normals (0, -h, 1) and
        // (-h, 0, 1) meet at cos = 1 / (1 + h^2) = 0.8, cubed 0.512.
        {"warped",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, 0}},
         false,
         0.9428090415820632,
         0.9428090415820635,
         1.118033988749895,
         1.0590169943749475,
         0.058823529411764705,
         0.512,
         1.0606601717798214,
         Validity::valid},
        // Corners 3 and 4 swapped (a bow tie): no normal at the centre, so
        // every signed area is 0; the x-y determinant is -eta / 4.
        {"corners swapped",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
         true,
         0,
         0,
         1.4142135623730951,
         1.7071067811865475,
         0,
         -1,
         0,
         Validity::invalid},
        // Clockwise: the measures take the element's own normal and see a
        // square; the x-y map is negative everywhere.
        {"clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, true, 1, 1, 1, 1, 0, 1, 1, Validity::invalid},
        // Corner 3 pulled in to (0.45, 0.45): its area is
        // (-0.55)(0.55) - (0.45)(-0.45) = -0.1, over sides of sqrt(0.505):
        // -0.1 / 0.505. The corner determinants 0.25, 0.1125, -0.025, 0.1125
        // give 0.0331 at the nearest Gauss point: valid.
        {"corner-negative dart",
         {{0, 0, 0}, {1, 0, 0}, {0.45, 0.45, 0}, {0, 1, 0}},
         true,
         -0.19801980198019803,
         -0.1,
         1.4071950894605836,
         1.9007039113084387,
         0.6632016632016632,
         -1,
         0.45,
         Validity::corner_negative},
        // Corners 3 and 4 at one point: measured as the triangle of the first
        // three; the determinant is 0 at those two corners only.
        {"collapsed",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}},
         true,
         0.816496580927726,
         1,
         1e30,
         2.414213562373095,
         0.4472135954999579,
         1e-30,
         0.5,
         Validity::corner_negative},
    };
    for (const auto& c : cases) {
        const a2m::check::Quad_Measures m = a2m::check::quad_measures(c.p);
        const std::string name = c.name;
        expect_near(m.scaled_jacobian, c.scaled_jacobian, name + ": scaled Jacobian");
        expect_near(m.jacobian, c.jacobian, name + ": Jacobian");
        expect_near(m.edge_ratio, c.edge_ratio, name + ": edge ratio");
        expect_near(m.aspect_ratio, c.aspect_ratio, name + ": aspect ratio");
        expect_near(m.skew, c.skew, name + ": skew");
        expect_near(m.warpage, c.warpage, name + ": warpage");
        expect_near(m.area, c.area, name + ": area");
        EXPECT_EQ(a2m::check::quad_validity(c.p, c.plane), c.validity) << name;
    }
}

struct Hex_Case {
    const char* name;
    Vector3 p[8];
    double scaled_jacobian, jacobian, edge_ratio, max_aspect_frobenius, volume;
    Validity validity;
};

constexpr Vector3 c0{0, 0, 0}, c1{1, 0, 0}, c2{1, 1, 0}, c3{0, 1, 0}, c4{0, 0, 1}, c5{1, 0, 1}, c6{1, 1, 1}, c7{0, 1, 1};

TEST(Hex_Measures, HandComputedAndVtkValues) {
    const Hex_Case cases[] = {
        {"unit cube", {c0, c1, c2, c3, c4, c5, c6, c7}, 1, 1, 1, 1, 1, Validity::valid},
        // x + 0.5 z: every corner has edges (1, 0, 0), (0, 1, 0), (0.5, 0, 1):
        // determinant 1 over 1 * 1 * sqrt(1.25); Frobenius
        // sqrt(3.25 * 3.25) / 1 / 3. The edge ratio is 1: VTK 9.1 takes the
        // longest edge among the first six only, and the slanted ones are
        // not among them.
        {"sheared",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0, 1}, {1.5, 0, 1}, {1.5, 1, 1}, {0.5, 1, 1}},
         0.8944271909999159,
         1,
         1,
         1.0833333333333333,
         1,
         Validity::valid},
        // A frustum: bottom 2 x 2, top 1 x 1, height 1.
        {"tapered",
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0.5, 0.5, 1}, {1.5, 0.5, 1}, {1.5, 1.5, 1}, {0.5, 1.5, 1}},
         0.8164965809277261,
         1,
         2,
         1.3096861371251427,
         2.25,
         Validity::valid},
        // Nodes 7 and 8 swapped: two corners negative, and a third of 1e30
        // for the Frobenius measure of a corner that is not positive.
        {"corner swapped",
         {c0, c1, c2, c3, c4, c5, c7, c6},
         -0.5,
         -1,
         1.4142135623730951,
         3.333333333333333e+29,
         0.5,
         Validity::invalid},
        // Inverted inside: every corner positive, two Gauss points not.
        {"inverted inside",
         {{0, 0, 0}, {0.4, 0.2, 0.7}, {0.5, 0.1, 0.8}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0.7, 1.8, 0.7}, {-0.3, 0.7, 1.1}},
         0.11621274525999402,
         0.030000000000000016,
         10.677078252031308,
         26.704784485243394,
         0.32712500000000005,
         Validity::invalid},
        // Nodes 7 and 8 at one point: an edge of length 0 gives 1e30 for the
        // scaled Jacobian and the edge ratio; the two corners' determinants
        // are 0.
        {"collapsed", {c0, c1, c2, c3, c4, c5, c6, c6}, 1e30, 0, 1e30, 3.333333333333333e+29, 0.75, Validity::corner_negative},
    };
    for (const auto& c : cases) {
        const a2m::check::Hex_Measures m = a2m::check::hex_measures(c.p);
        const std::string name = c.name;
        expect_near(m.scaled_jacobian, c.scaled_jacobian, name + ": scaled Jacobian");
        expect_near(m.jacobian, c.jacobian, name + ": Jacobian");
        expect_near(m.edge_ratio, c.edge_ratio, name + ": edge ratio");
        expect_near(m.max_aspect_frobenius, c.max_aspect_frobenius, name + ": max aspect Frobenius");
        expect_near(m.volume, c.volume, name + ": volume");
        EXPECT_EQ(a2m::check::hex_validity(c.p), c.validity) << name;
    }
}

}  // namespace
