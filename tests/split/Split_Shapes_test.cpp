// The child tables of every shape that splits, on its reference element
// (with straight edges, midside nodes halfway): children with positive
// Jacobians at all corners that fill the parent's known volume or area, and
// the centre weights that sum to one and put the centre where it is.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "split/Reference_Shapes.hpp"
#include "split/Split_Geometry.hpp"

namespace {

using namespace a2m;
using namespace a2m::split;

// Volume of a trilinear hexahedron by 2 x 2 x 2 Gauss points (exact), or
// area of a quadrilateral (exact by the shoelace rule).
double child_measure(bool solid, const Point* p) {
    // A plane child is measured from x and y alone, and the result is signed: corners running
    // anticlockwise count positive, clockwise ones negative.
    if (!solid) {
        double area = 0;
        for (int k = 0; k < 4; ++k) area += p[k][0] * p[(k + 1) % 4][1] - p[(k + 1) % 4][0] * p[k][1];
        return area / 2;
    }
    // The Jacobian determinant of a trilinear hexahedron is at most quadratic in each direction,
    // and two points at -g and g integrate up to cubics. Both points have weight 1, so no weight
    // factor appears in the sum.
    const double g = 1 / std::sqrt(3.0);
    // The signs are the corners' reference coordinates: the four of the lower face in turn, then
    // the four above them. The rows must follow the corner order of the child tables, or the
    // Jacobian below would belong to another element.
    const int sign[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    double volume = 0;
    for (double x : {-g, g})
        for (double y : {-g, g})
            for (double z : {-g, g}) {
                // Row r holds the derivatives of the three coordinates along reference direction
                // r. The sums must start from zero at each Gauss point.
                double d[3][3] = {};
                for (int n = 0; n < 8; ++n)
                    for (int c = 0; c < 3; ++c) {
                        // The shape function of corner n is the product of three factors (1 + sign
                        // * coordinate), divided by 8. Its derivative along x replaces the x
                        // factor by the sign, and the next two rows do the same for y and z.
                        d[0][c] += sign[n][0] * (1 + sign[n][1] * y) * (1 + sign[n][2] * z) / 8 *
                                   p[n][static_cast<std::size_t>(c)];
                        d[1][c] += sign[n][1] * (1 + sign[n][0] * x) * (1 + sign[n][2] * z) / 8 *
                                   p[n][static_cast<std::size_t>(c)];
                        d[2][c] += sign[n][2] * (1 + sign[n][0] * x) * (1 + sign[n][1] * y) / 8 *
                                   p[n][static_cast<std::size_t>(c)];
                    }
                // The determinant keeps its sign, so a child turned inside out takes volume away
                // from the total.
                volume += d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) -
                          d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
                          d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
            }
    return volume;
}

TEST(Split_Shapes, ChildrenFillTheReferenceElementWithPositiveJacobians) {
    const struct {
        Element_Shape shape;
        int children;
        // The triangle has legs of 1, so 0.5; the quadrilateral runs from -1 to 1, so 2 * 2 = 4;
        // the wedge is that triangle over a length of 2, so 0.5 * 2 = 1; the hexahedron gives 2 *
        // 2 * 2 = 8.
        double measure;  // of the reference element
        Point centre;
    } cases[] = {
        {Element_Shape::triangle3, 3, 0.5, {1.0 / 3, 1.0 / 3, 0}},
        {Element_Shape::triangle6, 3, 0.5, {1.0 / 3, 1.0 / 3, 0}},
        {Element_Shape::quadrilateral4, 4, 4, {0, 0, 0}},
        {Element_Shape::quadrilateral8, 4, 4, {0, 0, 0}},
        {Element_Shape::tetrahedron4, 4, 1.0 / 6, {0.25, 0.25, 0.25}},
        {Element_Shape::tetrahedron10, 4, 1.0 / 6, {0.25, 0.25, 0.25}},
        {Element_Shape::wedge6, 6, 1, {1.0 / 3, 1.0 / 3, 0}},
        {Element_Shape::wedge15, 6, 1, {1.0 / 3, 1.0 / 3, 0}},
        {Element_Shape::hexahedron8, 8, 8, {0, 0, 0}},
        {Element_Shape::hexahedron20, 8, 8, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        const Reference_Shape* shape = reference_shape(c.shape);
        // The pointer is read from here on, so a shape without a table has to end the test.
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->children, c.children);
        // The reference nodes: corners, then midsides halfway along their edges.
        std::vector<double> xyz;
        for (int k = 0; k < shape->corners; ++k)
            for (double v : shape->reference[static_cast<std::size_t>(k)]) xyz.push_back(v);
        // This makes room for the midside nodes, three values each; a shape with corners only
        // keeps its size.
        xyz.resize(3 * static_cast<std::size_t>(shape->nodes));
        for (int e = 0; e < shape->edge_count; ++e) {
            const Shape_Edge& edge = shape->edges[static_cast<std::size_t>(e)];
            // A negative midside marks an edge without a node of its own. Such an edge must be
            // skipped, since the number is used as an index just below.
            if (edge.midside < 0) continue;
            for (std::size_t d = 0; d < 3; ++d)
                xyz[3 * static_cast<std::size_t>(edge.midside) + d] =
                    (shape->reference[edge.a][d] + shape->reference[edge.b][d]) / 2;
        }
        std::vector<std::uint32_t> nodes;
        // Node k of the element is simply row k of xyz, counted from 0.
        for (int k = 0; k < shape->nodes; ++k) nodes.push_back(static_cast<std::uint32_t>(k));
        Element_Points points;
        element_points(*shape, nodes.data(), Coordinates{xyz.data()}, points);
        for (std::size_t d = 0; d < 3; ++d) EXPECT_NEAR(points.centre[d], c.centre[d], 1e-15);
        EXPECT_TRUE(corners_positive(*shape, points));
        double total = 0;
        for (int k = 0; k < shape->children; ++k) {
            Point corners[8];
            // The child table holds places among the element's points, not node numbers.
            // child_measure reads four corners of a plane child and eight of a solid one.
            for (int n = 0; n < shape->child_nodes; ++n)
                corners[n] = points[shape->child[static_cast<std::size_t>(k)][static_cast<std::size_t>(n)]];
            // The sum alone could hide an inverted child behind others that overlap, so the sign
            // of each child is checked as well.
            EXPECT_TRUE(child_positive(shape->solid, corners)) << "child " << k;
            total += child_measure(shape->solid, corners);
        }
        EXPECT_NEAR(total, c.measure, 1e-14);
        double weights = 0;
        for (int k = 0; k < shape->nodes; ++k) weights += shape->centre_weight[static_cast<std::size_t>(k)];
        // With a sum of one, moving the whole element moves its centre by the same amount. Single
        // weights may be negative: in the 10-node tetrahedron four corners at -1/8 and six
        // midsides at 1/4 give -0.5 + 1.5 = 1.
        EXPECT_NEAR(weights, 1, 1e-15);
    }
}

// The node count in a name does not settle the shape: S4R is a quadrilateral, while R3D4 and
// SFM3D4R are other. Nor is a suffix always harmless: C3D10M keeps the shape of C3D10, but C3D15V
// is other where C3D15 is a wedge.
TEST(Split_Shapes, TypeNamesGiveTheirShapes) {
    const struct {
        const char* type;
        Element_Shape shape;
    } cases[] = {
        {"C3D4", Element_Shape::tetrahedron4},
        {"C3D4H", Element_Shape::tetrahedron4},
        {"DC3D4", Element_Shape::tetrahedron4},
        {"C3D10", Element_Shape::tetrahedron10},
        {"C3D10M", Element_Shape::tetrahedron10},
        {"AC3D10", Element_Shape::tetrahedron10},
        {"C3D6", Element_Shape::wedge6},
        {"SC6R", Element_Shape::wedge6},
        {"C3D15", Element_Shape::wedge15},
        {"C3D15V", Element_Shape::other},
        {"C3D8R", Element_Shape::hexahedron8},
        {"C3D20R", Element_Shape::hexahedron20},
        {"DC3D20", Element_Shape::hexahedron20},
        {"C3D27", Element_Shape::other},
        {"CPS3", Element_Shape::triangle3},
        {"CPE3", Element_Shape::triangle3},
        {"CAX3", Element_Shape::triangle3},
        {"S3R", Element_Shape::triangle3},
        {"M3D3", Element_Shape::triangle3},
        {"STRI3", Element_Shape::triangle3},
        {"CPS6M", Element_Shape::triangle6},
        {"CAX6", Element_Shape::triangle6},
        {"STRI65", Element_Shape::triangle6},
        {"CPS4R", Element_Shape::quadrilateral4},
        {"S4R", Element_Shape::quadrilateral4},
        {"M3D4", Element_Shape::quadrilateral4},
        {"CPE8R", Element_Shape::quadrilateral8},
        {"CAX8", Element_Shape::quadrilateral8},
        {"S8R", Element_Shape::quadrilateral8},
        {"S8R5", Element_Shape::quadrilateral8},
        {"S9R5", Element_Shape::other},
        {"M3D9", Element_Shape::other},
        {"R3D4", Element_Shape::other},
        {"R3D3", Element_Shape::other},
        {"R2D2", Element_Shape::other},
        {"RAX2", Element_Shape::other},
        {"SFM3D4R", Element_Shape::other},
        {"SFM3D3", Element_Shape::other},
        {"B31", Element_Shape::other},
        {"SPRINGA", Element_Shape::other},
        {"T3D2", Element_Shape::other},
        {"MASS", Element_Shape::other},
    };
    for (const auto& c : cases) EXPECT_EQ(continuum_shape(c.type), c.shape) << c.type;
}

}  // namespace
