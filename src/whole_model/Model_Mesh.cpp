/*
 * Lays out the whole mesh: how often each piece is used, where its nodes and elements stand, and
 * which labels and nodes are a problem. plan_mesh must come first, as it settles whether the mesh
 * is solid, which decides what converted_elements returns, and sizes the tables kept by piece. The
 * label maps are built next, and the search for missing nodes looks labels up in them. Problems
 * gather in the mesh as a count with the first case; those found by piece are multiplied by the
 * piece's uses, while nodes off the plane are counted segment by segment.
 */
#include "whole_model/Model_Mesh.hpp"

#include <algorithm>
#include <atomic>

#include "base/Parallel.hpp"
#include "deck/Keyword_Line.hpp"
#include "whole_model/Model_Building.hpp"

namespace a2m {

// The answer hangs on mesh.solid, so positions and element maps obtained through it hold only
// while that flag stays as plan_mesh left it.
const Element_List& converted_elements(const Model_Mesh& mesh, const Mesh_Piece& piece) {
    return mesh.solid ? piece.hexahedra : piece.quadrilaterals;
}

namespace {

// Keeps the text of the first call that brings cases; later calls only raise the count.
void add_cases(Problem_Cases& cases, std::int64_t count, const std::string& first) {
    if (count == 0) return;
    if (cases.count == 0) cases.first = first;
    cases.count += count;
}

// Parallel over [0, count): body(begin, end, part).
template <typename Body>
void in_parts(std::size_t count, Body&& body) {
    // The callers below size their vectors by part with this same threshold and worker count.
    // Change it in all of them together, or `part` could index past the end of those vectors.
    unsigned parts = count < 65536 ? 1u : parallel::worker_count();
    parallel::run(parts, [&](unsigned part) {
        body(parallel::share_begin(count, part, parts), parallel::share_begin(count, part + 1, parts), part);
    });
}

// Whether every label of [lowest, highest] stands in the map.
bool covers(const Label_Map& map, std::int32_t lowest, std::int32_t highest) {
    // A quick test that can only confirm: a map with gaps gives false even if it holds all the
    // labels that are used, and the caller then has to look them up one by one.
    return map.consecutive() && lowest >= map.lowest() && highest <= map.highest();
}

}  // namespace

// Looks labels up in the piece's own nodes and, for a mesh given inside an instance, in the nodes
// of the instance's part as well. It keeps pointers into mesh.node_maps, so the mesh must outlive
// it and the maps must be built before labels are sought.
Node_Lookup node_lookup(const Model& model, const Model_Mesh& mesh, int piece) {
    Node_Lookup lookup;
    const std::size_t p = static_cast<std::size_t>(piece);
    lookup.own = &mesh.node_maps[p];
    const int part = mesh.part_of[p];
    if (part >= 0) {
        lookup.part = &mesh.node_maps[static_cast<std::size_t>(part)];
        // place() in plan_mesh puts an instance's own nodes right after its part's, so within the
        // instance they are offset by this count.
        lookup.part_nodes = static_cast<std::int32_t>(model.pieces[static_cast<std::size_t>(part)].node_labels.size());
    }
    return lookup;
}

// Works from counts alone and builds no label map. The steps depend on each other: the uses of
// each piece decide whether the mesh is solid, and that decides which elements are left out and
// how long the element segments are.
Model_Mesh plan_mesh(const Model& model) {
    Model_Mesh mesh;
    const std::size_t pieces = model.pieces.size();
    mesh.multiplicity.assign(pieces, 0);
    for (const auto& instance : model.instances) {
        if (instance.part >= 0) ++mesh.multiplicity[static_cast<std::size_t>(instance.part)];
        if (instance.own >= 0) ++mesh.multiplicity[static_cast<std::size_t>(instance.own)];
    }
    // The assembly's own mesh stands once in the model, whether or not there are instances.
    mesh.multiplicity[static_cast<std::size_t>(model.assembly)] = 1;

    // One used piece with hexahedra makes the whole mesh solid, and the quadrilaterals of all used
    // pieces are then left out. This has to be settled before the first call of
    // converted_elements.
    for (std::size_t p = 0; p < pieces; ++p)
        if (mesh.multiplicity[p] > 0 && !model.pieces[p].hexahedra.labels.empty()) mesh.solid = true;

    // Elements left out, over the model.
    for (std::size_t p = 0; p < pieces; ++p) {
        const auto& piece = model.pieces[p];
        const std::int64_t times = mesh.multiplicity[p];
        if (times == 0) continue;
        for (const auto& type : piece.left_out) {
            // Types that differ only in case are counted as one, under the spelling met first.
            // Four elements of a type in a part used three times add 12.
            auto same = std::find_if(mesh.left_out.begin(), mesh.left_out.end(), [&](const Left_Out_Type& t) {
                return upper_case(t.type) == upper_case(type.type);
            });
            if (same == mesh.left_out.end()) mesh.left_out.push_back({type.type, type.count * times, {}});
            else same->count += type.count * times;
        }
        if (mesh.solid) mesh.quadrilaterals_left_out += static_cast<std::int64_t>(piece.quadrilaterals.size()) * times;
    }

    mesh.node_maps.resize(pieces);
    mesh.element_maps.resize(pieces);
    mesh.node_repeats.resize(pieces);
    mesh.element_repeats.resize(pieces);
    mesh.nodes_mapped.assign(pieces, 0);
    mesh.elements_mapped.assign(pieces, 0);
    mesh.part_of.assign(pieces, -1);
    // Ties a mesh given inside an instance to that instance's part, so that its elements can name
    // the part's nodes. It stays -1 for other pieces and where the instance has no part.
    for (const auto& instance : model.instances)
        if (instance.own >= 0) mesh.part_of[static_cast<std::size_t>(instance.own)] = instance.part;

    // The order: instances as their lines stand, each its part's nodes and
    // then its own; the assembly's last.
    std::size_t node_at = 0, element_at = 0;
    // Appends one node and one element segment at the running positions and moves these on. Both
    // segments of an instance get the same instance_first: if the first instance has 100 nodes
    // from its part and 20 of its own, its segments start at 0 and 100 with instance_first 0, and
    // the next instance starts at 120.
    auto place = [&](int piece, const Transform* placement, std::size_t instance_first, int instance) {
        const auto& p = model.pieces[static_cast<std::size_t>(piece)];
        mesh.node_segments.push_back({piece, placement, node_at, p.node_labels.size(), instance});
        node_at += p.node_labels.size();
        std::size_t elements = converted_elements(mesh, p).size();
        mesh.element_segments.push_back({piece, element_at, elements, instance_first, instance});
        element_at += elements;
    };
    for (std::size_t i = 0; i < model.instances.size(); ++i) {
        const auto& instance = model.instances[i];
        std::size_t instance_first = node_at;
        // Null stands for no placement, which spares find_nodes_off_plane the transform. Otherwise
        // it points into model.instances, so the model must outlive the mesh and its instances
        // must stay in place.
        const Transform* placement = instance.placement.is_identity() ? nullptr : &instance.placement;
        if (instance.part >= 0) place(instance.part, placement, instance_first, static_cast<int>(i));
        if (instance.own >= 0) place(instance.own, placement, instance_first, static_cast<int>(i));
    }
    place(model.assembly, nullptr, node_at, -1);
    mesh.node_count = node_at;
    mesh.element_count = element_at;

    return mesh;
}

// Builds the piece's node map once; later calls return at once. It touches only the entries of
// this piece and leaves the repeats for map_labels to add to the model's totals.
void map_node_labels(const Model& model, Model_Mesh& mesh, int piece) {
    const std::size_t p = static_cast<std::size_t>(piece);
    if (mesh.nodes_mapped[p]) return;
    mesh.node_repeats[p] = mesh.node_maps[p].build(model.pieces[p].node_labels);
    mesh.nodes_mapped[p] = 1;
}

// As for nodes, but the labels come from converted_elements, so mesh.solid must be settled before.
void map_element_labels(const Model& model, Model_Mesh& mesh, int piece) {
    const std::size_t p = static_cast<std::size_t>(piece);
    if (mesh.elements_mapped[p]) return;
    mesh.element_repeats[p] = mesh.element_maps[p].build(converted_elements(mesh, model.pieces[p]).labels);
    mesh.elements_mapped[p] = 1;
}

void map_labels(const Model& model, Model_Mesh& mesh) {
    const std::size_t pieces = model.pieces.size();
    for (std::size_t p = 0; p < pieces; ++p) {
        const auto& piece = model.pieces[p];
        const std::int64_t times = mesh.multiplicity[p];
        // Maps are built even for pieces that the model does not use, as number_materials marks
        // element-set blocks without asking for the piece's uses. Only the reports below pass such
        // pieces over.
        map_node_labels(model, mesh, static_cast<int>(p));
        map_element_labels(model, mesh, static_cast<int>(p));
        const Label_Map::Repeats& node_repeats = mesh.node_repeats[p];
        const Label_Map::Repeats& element_repeats = mesh.element_repeats[p];
        if (times == 0) continue;
        // Counted over the model: two repeats in a part with three instances make six cases.
        if (node_repeats.count > 0)
            add_cases(mesh.repeated_node_labels, node_repeats.count * times,
                      "node " + std::to_string(piece.node_labels[static_cast<std::size_t>(node_repeats.first)]) +
                          " of " + piece_title(model, static_cast<int>(p)));
        if (element_repeats.count > 0)
            add_cases(mesh.repeated_element_labels, element_repeats.count * times,
                      "element " +
                          std::to_string(
                              converted_elements(mesh, piece).labels[static_cast<std::size_t>(element_repeats.first)]) +
                          " of " + piece_title(model, static_cast<int>(p)));
    }
}

void find_missing_nodes(const Model& model, Model_Mesh& mesh) {
    const std::size_t pieces = model.pieces.size();
    // Element nodes that name no node: the elements are read again, unless
    // the labels they name all stand in a map without gaps.
    const int per = mesh.nodes_per_element();
    for (std::size_t p = 0; p < pieces; ++p) {
        if (mesh.multiplicity[p] == 0) continue;
        const auto& elements = converted_elements(mesh, model.pieces[p]);
        if (elements.size() == 0) continue;
        const Node_Lookup lookup = node_lookup(model, mesh, static_cast<int>(p));
        // One of the two maps has to cover the whole range by itself. If the labels are spread
        // over the own nodes and the part's, the elements are scanned.
        if (covers(*lookup.own, elements.lowest_node, elements.highest_node) ||
            (lookup.part && covers(*lookup.part, elements.lowest_node, elements.highest_node)))
            continue;
        std::int64_t count = 0;
        std::size_t first = SIZE_MAX;  // the element of the first missing node
        std::int32_t first_label = 0;
        std::size_t before = 0;  // elements of the windows before
        // Takes one window of elements, each with nodes_each node labels in a row, and adds its
        // missing nodes to the totals. Windows must come in the order of the elements, as `before`
        // turns a place in the window into one in the piece.
        auto scan = [&](const std::int32_t* nodes, std::size_t size, int nodes_each) {
            const std::size_t total = size * static_cast<std::size_t>(nodes_each);
            // Must choose the same number of parts as in_parts does for this total.
            unsigned parts = total < 65536 ? 1u : parallel::worker_count();
            std::vector<std::int64_t> missing(parts, 0);
            std::vector<std::size_t> first_missing(parts, SIZE_MAX);
            std::vector<std::int32_t> first_missing_label(parts, 0);
            in_parts(total, [&](std::size_t begin, std::size_t end, unsigned part) {
                for (std::size_t i = begin; i < end; ++i)
                    if (lookup.find(nodes[i]) < 0 && missing[part]++ == 0) {
                        first_missing[part] = i;
                        first_missing_label[part] = nodes[i];
                    }
            });
            for (unsigned part = 0; part < parts; ++part) {
                count += missing[part];
                if (first == SIZE_MAX && first_missing[part] != SIZE_MAX) {
                    // From node to element: with 8 nodes each, entry 19 belongs to element 19 / 8
                    // = 2 of the window, counted from 0.
                    first = before + first_missing[part] / static_cast<std::size_t>(nodes_each);
                    first_label = first_missing_label[part];
                }
            }
            before += size;
        };
        // Without shapes, every element has `per` nodes. With them the number differs between
        // windows, so it is taken from each window's shape; a wrong number would name the wrong
        // element in the report.
        const bool shaped = std::any_of(elements.sources.begin(), elements.sources.end(),
                                        [](const Element_Source& s) { return s.shape != Element_Shape::other; });
        if (!shaped)
            read_elements_again(elements, per,
                                [&](const std::int32_t* nodes, std::size_t size) { scan(nodes, size, per); });
        else
            read_shaped_elements_again(elements, mesh.solid ? Element_Shape::hexahedron8 : Element_Shape::quadrilateral4,
                                       [&](Element_Shape shape, const std::int32_t* nodes, std::size_t size) {
                                           scan(nodes, size, shape_nodes(shape));
                                       });
        if (count > 0) {
            // Each mention counts: a missing node named by four elements of a part used twice
            // makes eight cases.
            add_cases(mesh.missing_nodes, count * mesh.multiplicity[p],
                      "node " + std::to_string(first_label) + " of element " + std::to_string(elements.labels[first]) +
                          " of " + piece_title(model, static_cast<int>(p)));
        }
    }
}

void find_nodes_off_plane(const Model& model, Model_Mesh& mesh) {
    // A plane mesh keeps x and y: nodes standing off the plane are a problem.
    if (!mesh.solid) {
        // Goes by segment, since each instance has its own placement and one part can lie in the
        // plane in one instance and off it in another. The counts therefore need no multiplying by
        // the piece's uses.
        for (const auto& segment : mesh.node_segments) {
            const auto& piece = model.pieces[static_cast<std::size_t>(segment.piece)];
            // Nodes at z = 0 stay there unless the placement turns them or
            // moves them in z.
            const bool moves_z =
                segment.placement && (segment.placement->rotates || segment.placement->translation[2] != 0.0);
            // Spares reading the coordinates again where z is known to be 0 for all nodes.
            if (segment.count == 0 || (!piece.nodes_off_plane && !moves_z)) continue;
            std::int64_t count = 0;
            std::size_t first = SIZE_MAX;
            std::size_t before = 0;  // nodes of the windows before
            read_nodes_again(piece, [&](const double* xyz, std::size_t size) {
                // The same choice of parts as in in_parts, which indexes these vectors.
                unsigned parts = size < 65536 ? 1u : parallel::worker_count();
                std::vector<std::int64_t> off(parts, 0);
                std::vector<std::size_t> first_off(parts, SIZE_MAX);
                in_parts(size, [&](std::size_t begin, std::size_t end, unsigned part) {
                    for (std::size_t i = begin; i < end; ++i) {
                        const double* point = &xyz[3 * i];
                        // z is taken after the placement, so a node given off the plane may be
                        // moved onto it. The comparison is exact, without a tolerance.
                        double z = segment.placement ? segment.placement->apply(point)[2] : point[2];
                        if (z != 0.0 && off[part]++ == 0) first_off[part] = i;
                    }
                });
                for (unsigned part = 0; part < parts; ++part) {
                    count += off[part];
                    // The index in the window plus the nodes of the windows before gives the index
                    // in node_labels: entry 5 after two windows of 1000 is node 2005.
                    if (first == SIZE_MAX && first_off[part] != SIZE_MAX) first = before + first_off[part];
                }
                before += size;
            });
            if (count > 0)
                add_cases(mesh.nodes_off_plane, count,
                          "node " + std::to_string(piece.node_labels[first]) + " of " +
                              (segment.instance >= 0
                                   ? "instance " + model.instances[static_cast<std::size_t>(segment.instance)].name
                                   : piece_title(model, segment.piece)));
        }
    }
}

// Runs all steps in the order they need: the searches read the segments and uses from plan_mesh,
// and find_missing_nodes also needs the node maps from map_labels.
Model_Mesh lay_out_mesh(const Model& model) {
    Model_Mesh mesh = plan_mesh(model);
    map_labels(model, mesh);
    find_missing_nodes(model, mesh);
    find_nodes_off_plane(model, mesh);
    return mesh;
}

}  // namespace a2m
