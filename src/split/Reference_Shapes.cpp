/*
 * Builds a table that says, for each element shape it knows, how the shape is cut into one child
 * per corner and how its centre is weighted from its nodes. An entry starts as a short row of
 * edges, faces and corner coordinates; make turns the row into a Reference_Shape, deriving the
 * face midsides, each corner's neighbours, the children's points and last the centre weights.
 * reference_shape looks up the finished entries, and face_weights gives the matching weights for
 * the centre of a face.
 */
#include "split/Reference_Shapes.hpp"

#include <utility>
#include <vector>

namespace a2m::split {

namespace {

// The hand-written part of a shape, from which make derives the rest. The order of edges and faces
// matters: their positions here become the edge and face numbers used in the children and by the
// callers.
struct Shape_Text {
    Element_Shape shape;
    bool solid;
    int corners;
    int nodes;
    std::vector<std::array<int, 3>> edges;  // a, b, midside node (-1 when none)
    std::vector<std::vector<int>> faces;    // corners, cyclic, normal out
    // Local coordinates of the corners only, with z = 0 for plane shapes. They serve to tell which
    // way round a corner's neighbours lie.
    std::vector<std::array<double, 3>> reference;
};

// Abaqus's node order: corners first, then the midside nodes edge by edge.
const Shape_Text& text_of(Element_Shape shape) {
    static const Shape_Text texts[] = {
        {Element_Shape::triangle3, false, 3, 3, {{0, 1, -1}, {1, 2, -1}, {2, 0, -1}}, {}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {Element_Shape::triangle6, false, 3, 6, {{0, 1, 3}, {1, 2, 4}, {2, 0, 5}}, {}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {Element_Shape::quadrilateral4,
         false,
         4,
         4,
         {{0, 1, -1}, {1, 2, -1}, {2, 3, -1}, {3, 0, -1}},
         {},
         {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}},
        {Element_Shape::quadrilateral8,
         false,
         4,
         8,
         {{0, 1, 4}, {1, 2, 5}, {2, 3, 6}, {3, 0, 7}},
         {},
         {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}},
        {Element_Shape::tetrahedron4,
         true,
         4,
         4,
         {{0, 1, -1}, {1, 2, -1}, {2, 0, -1}, {0, 3, -1}, {1, 3, -1}, {2, 3, -1}},
         {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}},
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {Element_Shape::tetrahedron10,
         true,
         4,
         10,
         {{0, 1, 4}, {1, 2, 5}, {2, 0, 6}, {0, 3, 7}, {1, 3, 8}, {2, 3, 9}},
         {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}},
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {Element_Shape::wedge6,
         true,
         6,
         6,
         {{0, 1, -1}, {1, 2, -1}, {2, 0, -1}, {3, 4, -1}, {4, 5, -1}, {5, 3, -1}, {0, 3, -1}, {1, 4, -1}, {2, 5, -1}},
         {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}},
         {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}}},
        {Element_Shape::wedge15,
         true,
         6,
         15,
         {{0, 1, 6}, {1, 2, 7}, {2, 0, 8}, {3, 4, 9}, {4, 5, 10}, {5, 3, 11}, {0, 3, 12}, {1, 4, 13}, {2, 5, 14}},
         {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}},
         {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}}},
        {Element_Shape::hexahedron8,
         true,
         8,
         8,
         {{0, 1, -1},
          {1, 2, -1},
          {2, 3, -1},
          {3, 0, -1},
          {4, 5, -1},
          {5, 6, -1},
          {6, 7, -1},
          {7, 4, -1},
          {0, 4, -1},
          {1, 5, -1},
          {2, 6, -1},
          {3, 7, -1}},
         {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}},
         {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}},
        {Element_Shape::hexahedron20,
         true,
         8,
         20,
         {{0, 1, 8},
          {1, 2, 9},
          {2, 3, 10},
          {3, 0, 11},
          {4, 5, 12},
          {5, 6, 13},
          {6, 7, 14},
          {7, 4, 15},
          {0, 4, 16},
          {1, 5, 17},
          {2, 6, 18},
          {3, 7, 19}},
         {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}},
         {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}},
    };
    for (const auto& text : texts)
        if (text.shape == shape) return text;
    // A shape without a row would get the three-node triangle's data; reference_shape only asks
    // for shapes that have one.
    return texts[0];
}

using Vec = std::array<double, 3>;

Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The determinant of a, b, c: positive when they form a right-handed set, negative when two of
// them are exchanged.
double triple(const Vec& a, const Vec& b, const Vec& c) {
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// The centre weights: the shape functions at the centre.
void set_centre_weights(Reference_Shape& s) {
    // Both helpers take their ranges from s.corners and s.nodes, so make has to set these first.
    // In each case the weights add up to 1, which keeps the centre of equal values equal: for the
    // 20-node hexahedron, 8 * -0.25 + 12 * 0.25 = 1.
    auto corners = [&](double w) {
        for (int k = 0; k < s.corners; ++k) s.centre_weight[static_cast<std::size_t>(k)] = w;
    };
    auto midsides = [&](double w) {
        for (int k = s.corners; k < s.nodes; ++k) s.centre_weight[static_cast<std::size_t>(k)] = w;
    };
    switch (s.shape) {
    case Element_Shape::triangle3: corners(1.0 / 3); break;
    case Element_Shape::triangle6: corners(-1.0 / 9), midsides(4.0 / 9); break;
    case Element_Shape::quadrilateral4: corners(0.25); break;
    case Element_Shape::quadrilateral8: corners(-0.25), midsides(0.5); break;
    case Element_Shape::tetrahedron4: corners(0.25); break;
    case Element_Shape::tetrahedron10: corners(-0.125), midsides(0.25); break;
    case Element_Shape::wedge6: corners(1.0 / 6); break;
    case Element_Shape::wedge15:
        // Triangle midsides 2/9, midsides of the edges across 1/3.
        corners(-2.0 / 9), midsides(2.0 / 9);
        // Overwrites the 2/9 just set for nodes 12 to 14, the midsides of the edges that join the
        // two triangles. The sum is 6 * -2/9 + 6 * 2/9 + 3 * 1/3 = 1.
        for (int k = 12; k < 15; ++k) s.centre_weight[static_cast<std::size_t>(k)] = 1.0 / 3;
        break;
    case Element_Shape::hexahedron8: corners(0.125); break;
    case Element_Shape::hexahedron20: corners(-0.25), midsides(0.25); break;
    case Element_Shape::other: break;
    }
}

Reference_Shape make(Element_Shape shape) {
    const Shape_Text& text = text_of(shape);
    Reference_Shape s;
    s.shape = shape;
    s.solid = text.solid;
    s.corners = text.corners;
    s.nodes = text.nodes;
    // Midside nodes are what makes a shape quadratic; New_Node_Keys then counts no edge uses for
    // it, as its edges already have a node in the middle.
    s.quadratic = text.nodes > text.corners;
    s.edge_count = static_cast<int>(text.edges.size());
    for (std::size_t e = 0; e < text.edges.size(); ++e)
        s.edges[e] = {static_cast<std::uint8_t>(text.edges[e][0]), static_cast<std::uint8_t>(text.edges[e][1]),
                      static_cast<std::int8_t>(text.edges[e][2])};
    // Finds an edge whichever way round it is named, because a face may run along it against its
    // listed direction.
    auto edge_of = [&](int a, int b) {
        for (int e = 0; e < s.edge_count; ++e) {
            const auto& edge = s.edges[static_cast<std::size_t>(e)];
            if ((edge.a == a && edge.b == b) || (edge.a == b && edge.b == a)) return e;
        }
        return -1;
    };
    s.face_count = static_cast<int>(text.faces.size());
    for (std::size_t f = 0; f < text.faces.size(); ++f) {
        auto& face = s.faces[f];
        face.corners = static_cast<std::uint8_t>(text.faces[f].size());
        for (std::size_t k = 0; k < text.faces[f].size(); ++k) {
            int a = text.faces[f][k], b = text.faces[f][(k + 1) % text.faces[f].size()];
            face.corner[k] = static_cast<std::uint8_t>(a);
            // The result of edge_of is used unchecked, so each pair of successive face corners
            // must be in the edge list. In the 20-node hexahedron, face {0, 3, 2, 1} starts with
            // the pair 0, 3, which matches edge {3, 0, 11} and gives midside 11.
            face.midside[k] = s.edges[static_cast<std::size_t>(edge_of(a, b))].midside;
        }
    }
    for (std::size_t k = 0; k < text.reference.size(); ++k) s.reference[k] = text.reference[k];
    // Finds the face that holds corner v and its neighbours a and b by counting how many of its
    // corners are among the three. Two faces of a solid share at most two corners, so a count of 3
    // picks out one face.
    auto face_of = [&](int v, int a, int b) {
        for (int f = 0; f < s.face_count; ++f) {
            const auto& face = s.faces[static_cast<std::size_t>(f)];
            int found = 0;
            for (int k = 0; k < face.corners; ++k) {
                int c = face.corner[static_cast<std::size_t>(k)];
                found += c == v || c == a || c == b;
            }
            if (found == 3) return f;
        }
        return -1;
    };

    // One child per corner, through the corner's edges: a hexahedron of
    // the corner, its three edge midpoints, the three faces between them
    // and the centre; a quadrilateral of the corner, its two edge
    // midpoints and the centre.
    s.children = s.corners;
    // A solid gives hexahedra and a plane shape quadrilaterals, whatever shape is being split.
    s.child_nodes = s.solid ? 8 : 4;
    for (int v = 0; v < s.corners; ++v) {
        // Room for three edges at a corner, which is what each solid in the table has; a shape
        // with more would overrun it. A plane shape has two, and its third slot stays 0 without
        // meaning.
        std::uint8_t found[3] = {};
        std::uint8_t found_edges[3] = {};
        int n = 0;
        for (int e = 0; e < s.edge_count; ++e) {
            const auto& edge = s.edges[static_cast<std::size_t>(e)];
            if (edge.a == v || edge.b == v) {
                // Takes the far end of the edge, and the next line its number, so that slot n of
                // both arrays speaks of the same edge.
                found[n] = edge.a == v ? edge.b : edge.a;
                found_edges[n++] = static_cast<std::uint8_t>(e);
            }
        }
        const Vec& at = s.reference[static_cast<std::size_t>(v)];
        const Vec da = minus(s.reference[found[0]], at), db = minus(s.reference[found[1]], at);
        // The sign tells whether the neighbours, taken in edge order, turn counter-clockwise
        // (right-handed for a solid). At corner 1 of the triangle they are 0 and 2, so da = (-1,
        // 0), db = (-1, 1) and turn = -1: they are exchanged to 2 and 0.
        const double turn = s.solid ? triple(da, db, minus(s.reference[found[2]], at)) : da[0] * db[1] - da[1] * db[0];
        if (turn < 0) {
            // Exchanging two neighbours flips the sign. The edges go with them, or the child would
            // take its midpoints in the wrong order.
            std::swap(found[0], found[1]);
            std::swap(found_edges[0], found_edges[1]);
        }
        auto& neighbours = s.neighbours[static_cast<std::size_t>(v)];
        auto& edges = s.neighbour_edges[static_cast<std::size_t>(v)];
        for (int k = 0; k < 3; ++k)
            neighbours[static_cast<std::size_t>(k)] = found[k], edges[static_cast<std::size_t>(k)] = found_edges[k];
        auto& child = s.child[static_cast<std::size_t>(v)];
        const Point_Ref corner{Point_Ref::corner, static_cast<std::uint8_t>(v)};
        const Point_Ref centre{Point_Ref::centre, 0};
        auto edge = [&](int k) { return Point_Ref{Point_Ref::edge, found_edges[k]}; };
        if (!s.solid) {
            // Goes round the child counter-clockwise, from the corner along the first edge,
            // through the centre and back by the second.
            child[0] = corner, child[1] = edge(0), child[2] = centre, child[3] = edge(1);
            // Plane shapes list no faces, so face_of would find none for them.
            continue;
        }
        auto face = [&](int k, int l) {
            return Point_Ref{Point_Ref::face, static_cast<std::uint8_t>(face_of(v, found[k], found[l]))};
        };
        // The first four points form one side of the child and the next four lie opposite them in
        // the same order, shifted along the third edge. For corner 0 of a hexahedron the
        // neighbours are 1, 3 and 4, so face(0, 1) is the face with corners 0, 1 and 3, which is
        // face 0.
        child[0] = corner, child[1] = edge(0), child[2] = face(0, 1), child[3] = edge(1);
        child[4] = edge(2), child[5] = face(0, 2), child[6] = centre, child[7] = face(1, 2);
    }
    set_centre_weights(s);
    return s;
}

}  // namespace

// Gives null for a shape without an entry, such as Element_Shape::other. The table is built on the
// first call and stays for the rest of the program, so callers may keep the pointer.
const Reference_Shape* reference_shape(Element_Shape shape) {
    static const Reference_Shape shapes[] = {
        make(Element_Shape::triangle3),      make(Element_Shape::triangle6),    make(Element_Shape::quadrilateral4),
        make(Element_Shape::quadrilateral8), make(Element_Shape::tetrahedron4), make(Element_Shape::tetrahedron10),
        make(Element_Shape::wedge6),         make(Element_Shape::wedge15),      make(Element_Shape::hexahedron8),
        make(Element_Shape::hexahedron20),
    };
    for (const auto& s : shapes)
        if (s.shape == shape) return &s;
    return nullptr;
}

// Gives the weight of each corner and of each midside node at a face's centre; a corner count
// other than 3 is taken as 4. They agree with the plane shapes' centre weights and add up to 1: 3
// * (-1/9 + 4/9) for a triangle, 4 * (-0.25 + 0.5) for a quadrilateral.
Face_Weights face_weights(int corners, bool midsides) {
    if (corners == 3) return midsides ? Face_Weights{-1.0 / 9, 4.0 / 9} : Face_Weights{1.0 / 3, 0};
    return midsides ? Face_Weights{-0.25, 0.5} : Face_Weights{0.25, 0};
}

}  // namespace a2m::split
