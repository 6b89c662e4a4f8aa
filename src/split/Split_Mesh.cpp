/*
 * Turns the elements of a model into hexahedra or quadrilaterals and writes the resulting nodes
 * and elements as fixed-size records. prepare comes first: it reads nodes and elements into flat
 * arrays, settles the state of each element, and counts children and new nodes. finish then
 * numbers the new nodes and checks the corner determinants; the writers and the element notes call
 * it when they need it. Nodes are written as model nodes, edge midpoints, face centres and element
 * centres, and write_elements derives its node numbers from that same order.
 */
#include "split/Split_Mesh.hpp"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <new>
#include <thread>

#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"
#include "console/Console_Lines.hpp"
#include "record/Record_Fields.hpp"
#include "record/Record_File.hpp"
#include "split/Split_Regions.hpp"
#include "whole_model/Model_Building.hpp"

namespace a2m::split {

namespace {

// Ten digits are just enough for INT32_MAX, 2147483647, the largest value field_number lets
// through; such a field leaves no blank before it.
constexpr int field_width = 10;

// Parallel over [0, count): body(begin, end, part), in parts of `parts`.
template <typename Body>
void in_parts(std::size_t count, unsigned parts, Body&& body) {
    // The end of a part and the begin of the next come from the same call, so the parts meet
    // without gap or overlap.
    parallel::run(parts, [&](unsigned part) {
        body(parallel::share_begin(count, part, parts), parallel::share_begin(count, part + 1, parts), part);
    });
}
// Small counts run as one part, where starting threads would not pay. Callers that keep an array
// per part must size it with the same value they pass to in_parts.
unsigned parts_for(std::size_t count) { return count < 16384 ? 1u : parallel::worker_count(); }

std::string plural(std::int64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string shape_name(Element_Shape shape, std::int64_t count) {
    switch (shape) {
    case Element_Shape::triangle3: return plural(count, "3-node triangle", "3-node triangles");
    case Element_Shape::triangle6: return plural(count, "6-node triangle", "6-node triangles");
    case Element_Shape::quadrilateral4: return plural(count, "4-node quadrilateral", "4-node quadrilaterals");
    case Element_Shape::quadrilateral8: return plural(count, "8-node quadrilateral", "8-node quadrilaterals");
    case Element_Shape::tetrahedron4: return plural(count, "4-node tetrahedron", "4-node tetrahedra");
    case Element_Shape::tetrahedron10: return plural(count, "10-node tetrahedron", "10-node tetrahedra");
    case Element_Shape::wedge6: return plural(count, "6-node wedge", "6-node wedges");
    case Element_Shape::wedge15: return plural(count, "15-node wedge", "15-node wedges");
    case Element_Shape::hexahedron8: return plural(count, "8-node hexahedron", "8-node hexahedra");
    case Element_Shape::hexahedron20: return plural(count, "20-node hexahedron", "20-node hexahedra");
    case Element_Shape::other: break;
    }
    return plural(count, "element", "elements");
}

// A note that is no problem of the deck.
void say_fact(std::string_view text) { say(std::string("    Note :: ").append(text)); }

std::int32_t field_number(std::uint64_t number) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(number, INT32_MAX));
}

// Writes columns fields and a line end, and returns the position behind them. The size has to
// match record_size in write_node_records.
char* write_point(char* out, const Point& p, int columns) {
    for (int c = 0; c < columns; ++c) out = record::write_exponent_field(out, p[static_cast<std::size_t>(c)]);
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

}  // namespace

// The last range that begins at or before e holds it. With ranges beginning at 0 and 100, element
// 100 gives the second range and label 0 of its piece. This relies on ranges_ being filled in
// increasing order of first.
std::string Split_Mesh::element_title(std::size_t e) const {
    auto range = std::upper_bound(ranges_.begin(), ranges_.end(), e,
                                  [](std::size_t at, const Element_Range& r) { return at < r.first; }) -
                 1;
    const auto& piece = model_->pieces[static_cast<std::size_t>(range->piece)];
    const auto& labels = converted_elements(*mesh_, piece).labels;
    return "element " + std::to_string(labels[e - range->first]) + " of " + piece_title(*model_, range->piece);
}

// Elements that are left out have no children, so their begin equals the next one's, and
// upper_bound steps past them. With begins 0, 8, 8, 9, child 8 belongs to element 2, not to the
// empty element 1.
std::size_t Split_Mesh::parent_of(std::uint64_t child) const {
    return static_cast<std::size_t>(std::upper_bound(child_begin_.begin(), child_begin_.end(), child) -
                                    child_begin_.begin()) -
           1;
}

void Split_Mesh::gather_nodes(const Model& model, const Model_Mesh& mesh) {
    model_nodes_ = mesh.node_count;
    // Node indices are kept in 32 bits and no_node is a reserved value, so the count has to stay
    // below it.
    if (model_nodes_ >= no_node) Runtime_Error("The model has too many nodes to be split", "splitting the model", 1);
    xyz_.resize(3 * model_nodes_);
    for (const auto& segment : mesh.node_segments) {
        if (segment.count == 0) continue;
        std::size_t before = 0;
        read_nodes_again(model.pieces[static_cast<std::size_t>(segment.piece)], [&](const double* xyz, std::size_t count) {
            // The nodes of a segment may arrive in several windows; before counts those already
            // stored, so each window lands behind the last one.
            double* to = &xyz_[3 * (segment.first + before)];
            in_parts(count, parts_for(count), [&](std::size_t begin, std::size_t end, unsigned) {
                for (std::size_t i = begin; i < end; ++i) {
                    const double* point = &xyz[3 * i];
                    std::array<double, 3> placed{point[0], point[1], point[2]};
                    // A segment with a placement has its points moved by it here, so xyz_ holds
                    // all nodes in one common frame.
                    if (segment.placement) placed = segment.placement->apply(point);
                    std::copy(placed.begin(), placed.end(), &to[3 * i]);
                }
            });
            before += count;
        });
    }
}

// Appends the elements of each segment to the flat tables. Element e has its nodes at
// node_begin_[e] up to node_begin_[e + 1], as indices into xyz_ counted from 0. An element with a
// node that cannot be found stays in the tables but is marked, so that indices still match the
// labels of its piece.
void Split_Mesh::gather_elements(const Model& model, const Model_Mesh& mesh, const Material_Numbers& materials) {
    // Room for every element at once (and for the nodes of the smallest
    // shape), so that the tables are not moved as they grow.
    std::size_t elements = 0;
    for (const auto& segment : mesh.element_segments) elements += segment.count;
    shapes_.reserve(elements);
    materials_.reserve(elements);
    state_.reserve(elements);
    node_begin_.reserve(elements + 1);
    nodes_.reserve(elements * (solid_ ? 4 : 3));
    node_begin_.push_back(0);
    for (std::size_t s = 0; s < mesh.element_segments.size(); ++s) {
        const auto& segment = mesh.element_segments[s];
        // An empty segment gets no range; otherwise two ranges would begin at the same element.
        if (segment.count == 0) continue;
        const auto& piece = model.pieces[static_cast<std::size_t>(segment.piece)];
        const auto& numbers = materials.of_segment(mesh, s);
        const Node_Lookup lookup = node_lookup(model, mesh, segment.piece);
        ranges_.push_back({shapes_.size(), segment.piece});
        std::size_t before = 0;  // elements of the piece in the windows before
        read_shaped_elements_again(
            converted_elements(mesh, piece), solid_ ? Element_Shape::hexahedron8 : Element_Shape::quadrilateral4,
            [&](Element_Shape shape, const std::int32_t* labels, std::size_t count) {
                const std::size_t per = static_cast<std::size_t>(shape_nodes(shape));
                const std::size_t first = shapes_.size();
                const std::uint64_t first_node = node_begin_.back();
                // The tables grow before the parallel loop starts; inside it each part writes only
                // to the slots of its own elements, and nothing is moved.
                shapes_.resize(first + count, shape);
                materials_.resize(first + count);
                state_.resize(first + count, kept);
                node_begin_.resize(first + count + 1);
                nodes_.resize(first_node + count * per);
                in_parts(count, parts_for(count), [&](std::size_t begin, std::size_t end, unsigned) {
                    for (std::size_t i = begin; i < end; ++i) {
                        const std::size_t e = first + i;
                        // Only the end of the element is written, as its begin is the end of the
                        // one before. With first_node 100 and 8 nodes each, element i = 2 ends at
                        // 124.
                        node_begin_[e + 1] = first_node + (i + 1) * per;
                        materials_[e] = numbers[before + i];
                        for (std::size_t k = 0; k < per; ++k) {
                            const std::int32_t at = lookup.find(labels[i * per + k]);
                            // The index 0 stored below is a mere filler and a valid node, so later
                            // steps must look at the state before they use the nodes.
                            if (at < 0) state_[e] = missing_node;
                            nodes_[first_node + i * per + k] =
                                at < 0 ? 0
                                       : static_cast<std::uint32_t>(segment.node_offset + static_cast<std::size_t>(at));
                        }
                    }
                });
                before += count;
            });
    }
    // split_elements_ and centre_ hold element indices and ranks in 32 bits, which this limit
    // keeps in range.
    if (shapes_.size() >= no_node)
        Runtime_Error("The model has too many elements to be split", "splitting the model", 1);
    for (auto state : state_) missing_node_elements_ += state == missing_node;
}

// Brings a plane model into x-y if its elements lie in one common plane, by turning every node. If
// they do not, elements with a z other than 0 are marked off_plane and left out, while those
// already in x-y stay. A model whose elements all have z equal to 0 is not touched.
void Split_Mesh::flatten_plane_model() {
    const std::size_t count = shapes_.size();
    const Coordinates xyz{xyz_.data()};
    // The test for 0 is exact; the tolerance below serves only to decide whether the elements
    // share a plane.
    auto off_xy = [&](std::size_t e) {
        for (std::uint64_t k = node_begin_[e]; k < node_begin_[e + 1]; ++k)
            if (xyz_[3 * std::size_t{nodes_[k]} + 2] != 0.0) return true;
        return false;
    };
    bool any_off = false;
    for (std::size_t e = 0; e < count && !any_off; ++e) any_off = state_[e] == kept && off_xy(e);
    if (!any_off) return;

    // The plane of the first element with an area, against the diagonal of
    // the model's bounding box.
    Point low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (std::size_t n = 0; n < model_nodes_; ++n)
        for (std::size_t c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], xyz_[3 * n + c]);
            high[c] = std::max(high[c], xyz_[3 * n + c]);
        }
    const double diagonal = std::sqrt((high[0] - low[0]) * (high[0] - low[0]) +
                                      (high[1] - low[1]) * (high[1] - low[1]) + (high[2] - low[2]) * (high[2] - low[2]));
    std::optional<Point> normal;
    Point origin{};
    // Stops at the first element that yields a normal and takes its first corner as origin. If
    // none does, flat starts as false and the elements off x-y are marked instead.
    for (std::size_t e = 0; e < count && !normal; ++e) {
        if (state_[e] != kept) continue;
        const Reference_Shape& shape = *reference_shape(shapes_[e]);
        Point corners[4];
        for (int k = 0; k < shape.corners; ++k)
            corners[k] = xyz.at(nodes_[node_begin_[e] + static_cast<std::size_t>(k)]);
        normal = polygon_normal(corners, shape.corners);
        origin = corners[0];
    }
    bool flat = normal.has_value();
    // Relative to the size of the model: a diagonal of 1000 allows a deviation of 1e-6.
    const double tolerance = 1e-9 * diagonal;
    for (std::size_t e = 0; e < count && flat; ++e) {
        if (state_[e] != kept) continue;
        for (std::uint64_t k = node_begin_[e]; k < node_begin_[e + 1] && flat; ++k) {
            const Point p = xyz.at(nodes_[k]);
            const Point& n = *normal;
            flat = std::abs(n[0] * (p[0] - origin[0]) + n[1] * (p[1] - origin[1]) + n[2] * (p[2] - origin[2])) <=
                   tolerance;
        }
    }
    if (flat) {
        const Rotation turn = turn_onto_z(*normal);
        // Nodes that no element uses are turned as well, so the whole node list stays consistent.
        // A small z left by rounding does no harm, since plane records and determinants use x and
        // y only.
        in_parts(model_nodes_, parts_for(model_nodes_), [&](std::size_t begin, std::size_t end, unsigned) {
            for (std::size_t n = begin; n < end; ++n) {
                const Point p = apply(turn, {xyz_[3 * n], xyz_[3 * n + 1], xyz_[3 * n + 2]});
                std::copy(p.begin(), p.end(), &xyz_[3 * n]);
            }
        });
        turned_ = true;
        return;
    }
    for (std::size_t e = 0; e < count; ++e)
        if (state_[e] == kept && off_xy(e)) {
            state_[e] = off_plane;
            if (off_plane_elements_++ == 0) first_off_plane_ = e;
        }
}

// Counts the new nodes by kind: one centre for each split element, and the edge and face points
// that keys_ finds. Their numbers are given later, by keys_.number in finish.
void Split_Mesh::number_new_nodes() {
    centre_nodes_ = split_elements_.size();
    keys_.find({&split_elements_, &shapes_, &node_begin_, &nodes_, model_nodes_});
    edge_nodes_ = keys_.edge_nodes();
    face_nodes_ = keys_.face_nodes();
    // Node numbers run from 1 to this sum and must fit a signed 32-bit field.
    if (model_nodes_ + edge_nodes_ + face_nodes_ + centre_nodes_ >= std::size_t{INT32_MAX})
        Runtime_Error("The split model has too many nodes for the node file", "splitting the model", 1);
}

// Adds to the totals instead of setting them, so it may run only once; finish sees to that. Each
// part counts in its own slots, and SIZE_MAX stands for a part that found nothing.
void Split_Mesh::check_quality() const {
    const std::size_t splits = split_elements_.size();
    const unsigned parts = parts_for(splits);
    std::vector<std::int64_t> parents(parts, 0), children(parts, 0);
    std::vector<std::size_t> first_parent(parts, SIZE_MAX), first_child(parts, SIZE_MAX);
    const Coordinates xyz{xyz_.data()};
    in_parts(splits, parts, [&](std::size_t begin, std::size_t end, unsigned part) {
        Element_Points points;
        for (std::size_t r = begin; r < end; ++r) {
            const std::uint32_t e = split_elements_[r];
            const Reference_Shape& shape = *reference_shape(shapes_[e]);
            element_points(shape, &nodes_[node_begin_[e]], xyz, points);
            if (!corners_positive(shape, points)) {
                if (parents[part]++ == 0) first_parent[part] = e;
                // The children of an inverted parent are not tested, so inverted_children_ counts
                // only those whose parent passed at its corners.
                continue;
            }
            for (int c = 0; c < shape.children; ++c) {
                Point corners[8];
                for (int k = 0; k < shape.child_nodes; ++k)
                    corners[k] = points[shape.child[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)]];
                if (!child_positive(shape.solid, corners) && children[part]++ == 0) first_child[part] = e;
            }
        }
    });
    for (unsigned part = 0; part < parts; ++part) {
        inverted_parents_ += parents[part];
        inverted_children_ += children[part];
        // A part goes through its elements in increasing order, so the smallest of the first finds
        // is the first in the model, whatever the number of parts.
        first_inverted_parent_ = std::min(first_inverted_parent_, first_parent[part]);
        first_inverted_child_ = std::min(first_inverted_child_, first_child[part]);
    }
}

// The steps build on each other: node indices need the node count, flattening needs the
// coordinates and element nodes, and the choice of elements to split needs the final states. New
// nodes can be counted only when split_elements_ is complete.
void Split_Mesh::prepare(const Model& model, const Model_Mesh& mesh, Material_Numbers& materials) {
    model_ = &model;
    mesh_ = &mesh;
    solid_ = mesh.solid;
    gather_nodes(model, mesh);
    gather_elements(model, mesh, materials);
    if (!solid_) flatten_plane_model();

    std::vector<std::uint8_t> taken(state_.size());
    // Elements with a missing node or off the plane take no part in the choice of what is split.
    for (std::size_t e = 0; e < state_.size(); ++e) taken[e] = state_[e] == kept;
    const auto splits = elements_to_split({&shapes_, &node_begin_, &nodes_, &taken, model_nodes_});

    // The children of each element and the split elements in order: first
    // counted by part of the elements, then placed.
    const std::size_t count = shapes_.size();
    const unsigned parts = parts_for(count);
    struct Part_Counts {
        std::uint64_t children = 0;
        std::size_t splits = 0;
        std::vector<Shape_Count> shapes;  // in the order the part first has them
    };
    std::vector<Part_Counts> counts(parts);
    in_parts(count, parts, [&](std::size_t begin, std::size_t end, unsigned part) {
        Part_Counts& own = counts[part];
        for (std::size_t e = begin; e < end; ++e) {
            if (!splits[e]) {
                // An element that is kept counts as its own single child; one that is left out has
                // none.
                own.children += state_[e] == kept ? 1 : 0;
                continue;
            }
            state_[e] = split;
            const Reference_Shape& shape = *reference_shape(shapes_[e]);
            own.children += static_cast<std::uint64_t>(shape.children);
            ++own.splits;
            auto same = std::find_if(own.shapes.begin(), own.shapes.end(),
                                     [&](const Shape_Count& c) { return c.shape == shapes_[e]; });
            if (same == own.shapes.end()) same = own.shapes.insert(same, {shapes_[e], 0, 0});
            ++same->parents;
            same->children += shape.children;
        }
    });
    // Running sums give each part its starting place. Parts with 10 and 6 children yield 0, 10 and
    // 16, so the second part begins at child 10.
    std::vector<std::uint64_t> part_children(parts + 1, 0);
    std::vector<std::size_t> part_splits(parts + 1, 0);
    for (unsigned part = 0; part < parts; ++part) {
        part_children[part + 1] = part_children[part] + counts[part].children;
        part_splits[part + 1] = part_splits[part] + counts[part].splits;
        // Merged in the order of the parts, so the shapes appear in split_counts_ as they first
        // occur in the model, independent of the number of threads.
        for (const Shape_Count& c : counts[part].shapes) {
            auto same = std::find_if(split_counts_.begin(), split_counts_.end(),
                                     [&](const Shape_Count& s) { return s.shape == c.shape; });
            if (same == split_counts_.end()) same = split_counts_.insert(same, {c.shape, 0, 0});
            same->parents += c.parents;
            same->children += c.children;
        }
    }
    child_begin_.resize(count + 1);
    child_begin_[0] = 0;
    centre_.resize(count);
    split_elements_.resize(part_splits[parts]);
    // This pass must use the same count and parts as the first one; with other bounds the starting
    // places would not fit the elements.
    in_parts(count, parts, [&](std::size_t begin, std::size_t end, unsigned part) {
        std::uint64_t children = part_children[part];
        std::size_t r = part_splits[part];
        for (std::size_t e = begin; e < end; ++e) {
            if (state_[e] == split) {
                // The rank r among the split elements serves twice: it places the element's centre
                // node, and it is the index by which write_elements asks keys_ for numbers.
                centre_[e] = static_cast<std::uint32_t>(r);
                split_elements_[r++] = static_cast<std::uint32_t>(e);
                children += static_cast<std::uint64_t>(reference_shape(shapes_[e])->children);
            } else {
                centre_[e] = no_node;
                children += state_[e] == kept ? 1 : 0;
            }
            // Each part writes only the entry behind an element; entry 0 was set beforehand, so no
            // two parts write the same slot.
            child_begin_[e + 1] = children;
        }
    });
    number_new_nodes();

    // The material table counts the elements written.
    std::vector<std::vector<std::int64_t>> part_materials(parts);
    in_parts(count, parts, [&](std::size_t begin, std::size_t end, unsigned part) {
        auto& own = part_materials[part];
        // Made in the part itself, with one counter per material; the sums below replace the
        // counts that came in. An element that is left out adds 0 and a split hexahedron adds 8.
        own.assign(materials.counts.size(), 0);
        for (std::size_t e = begin; e < end; ++e)
            own[static_cast<std::size_t>(materials_[e])] +=
                static_cast<std::int64_t>(child_begin_[e + 1] - child_begin_[e]);
    });
    std::fill(materials.counts.begin(), materials.counts.end(), 0);
    for (const auto& own : part_materials)
        for (std::size_t m = 0; m < own.size(); ++m) materials.counts[m] += own[m];
}

void Split_Mesh::say_node_notes(const Run_Context& run) const {
    // A turned model loses nothing by dropping z, so it gets only a fact. When elements are off
    // the plane, this method stays silent and say_element_notes reports them.
    if (turned_) say_fact("the plane model lies in one plane other than x-y; it is turned into the x-y plane");
    else if (off_plane_elements_ == 0 && mesh_->nodes_off_plane.count > 0)
        run.note(plural(mesh_->nodes_off_plane.count, "node has", "nodes have") +
                 " a z other than 0 in a plane model; the node file keeps x and y (the first: " +
                 mesh_->nodes_off_plane.first + ")");
}

// Does its work once; later calls return at once. The flag is set last, so a call that ends in an
// exception does not count as done. There is no lock here: two threads must not enter it together,
// which write_nodes ensures with its own flag.
void Split_Mesh::finish() const {
    if (finished_) return;
    keys_.number();
    check_quality();
    finished_ = true;
}

void Split_Mesh::say_element_notes(const Run_Context& run) const {
    // The counts of inverted elements used below exist only after check_quality has run.
    finish();
    if (off_plane_elements_ > 0)
        run.note(plural(off_plane_elements_, "plane element has", "plane elements have") +
                 " nodes with a z other than 0, off one plane with the others: a 3-D surface, left out (the first: " +
                 element_title(first_off_plane_) + ")");
    for (const auto& count : split_counts_)
        say_fact(shape_name(count.shape, count.parents) + " split into " +
                 plural(count.children, solid_ ? "hexahedron" : "quadrilateral", solid_ ? "hexahedra" : "quadrilaterals"));
    if (inverted_parents_ > 0)
        run.note(plural(inverted_parents_, "element is", "elements are") +
                 " inverted (a Jacobian that is not positive at a corner) and split as " +
                 (inverted_parents_ == 1 ? "it stands" : "they stand") +
                 " (the first: " + element_title(first_inverted_parent_) + ")");
    if (inverted_children_ > 0)
        run.note(plural(inverted_children_, "child of a curved element is", "children of curved elements are") +
                 " inverted (a Jacobian that is not positive at a corner; the first: a child of " +
                 element_title(first_inverted_child_) + ")");
}

void Split_Mesh::write_nodes(record::Record_File& file) const {
    // With the numbering already done, nothing is left to run beside the writing.
    if (finished_) {
        write_node_records(file);
        return;
    }
    // The node file is written on this thread (a failure to write it ends
    // the deck here), the rest is finished on another one beside it. Either
    // is done after the other when no second thread could be started.
    const std::thread::id writer = std::this_thread::get_id();
    // finishing lets just one caller start finish. written needs no atomic, because only the
    // calling thread touches it.
    std::atomic<bool> finishing{false}, out_of_memory{false};
    bool written = false;
    auto finish_beside = [&] {
        if (finishing.exchange(true)) return;
        try {
            finish();
        } catch (const std::bad_alloc&) {
            // Running out of memory is only noted here, so that the exception does not leave a
            // helper thread; it is thrown again below, on the calling thread, after the nodes are
            // written.
            out_of_memory = true;
        }
    };
    parallel::run(2, [&](unsigned) {
        // The thread's identity decides the task, not the part number. If the calling thread gets
        // both parts, it writes in the first and does nothing in the second.
        if (std::this_thread::get_id() != writer) finish_beside();
        else if (!written) write_node_records(file), written = true;
    });
    // These two lines catch up on whatever the parallel run did not start; what is already done is
    // not repeated.
    if (!written) write_node_records(file);
    finish_beside();
    if (out_of_memory) throw std::bad_alloc();
}

// May run at the same time as finish, so it must not depend on the numbers that keys_.number sets;
// the created bits and the counts before each element have to be enough. The order of the four
// groups must match the bases in write_elements.
void Split_Mesh::write_node_records(record::Record_File& file) const {
    const int columns = solid_ ? 3 : 2;
    // Two extra characters hold the carriage return and line feed. Equal sizes let a block of
    // records be formatted without knowing the others.
    const std::size_t record_size = static_cast<std::size_t>(columns) * record::exponent_field_width + 2;
    const Coordinates xyz{xyz_.data()};
    file.write_fixed_records(model_nodes_, record_size, [&](std::size_t first, std::size_t last, char* out) {
        for (; first < last; ++first) out = write_point(out, xyz.at(static_cast<std::uint32_t>(first)), columns);
    });
    const std::size_t splits = split_elements_.size();
    // Edge midpoints and face centres: from the split element that
    // creates the first of a block on.
    auto write_created = [&](const std::vector<std::uint32_t>& before, std::size_t total, bool faces) {
        file.write_fixed_records(total, record_size, [&](std::size_t first, std::size_t last, char* out) {
            std::size_t r =
                static_cast<std::size_t>(std::upper_bound(before.begin(), before.end(), first) - before.begin()) - 1;
            // before[r] is the number of points created ahead of split element r. With 0, 12, 20
            // and first = 15, the search gives r = 1 and at = 12; points 12 to 14 are then passed
            // over and writing begins at 15.
            for (std::size_t at = before[r]; r < splits && at < last; ++r) {
                const std::uint32_t e = split_elements_[r];
                const Reference_Shape& shape = *reference_shape(shapes_[e]);
                const std::uint32_t* nodes = &nodes_[node_begin_[e]];
                // One word holds both sets: bits 0 to 11 for edges, the bits from 12 on for faces.
                // A value of 0x1003 means edges 0 and 1 and face 0.
                const std::uint32_t created = faces ? keys_.created(r) >> 12 : keys_.created(r) & 0xFFFu;
                const int count = faces ? shape.face_count : shape.edge_count;
                for (int k = 0; k < count && at < last; ++k) {
                    if (!(created & (1u << k))) continue;
                    // Counts the created point even when it is passed over, so at stays the index
                    // of the next one.
                    if (at++ < first) continue;
                    const Shape_Edge& edge = shape.edges[static_cast<std::size_t>(k)];
                    out = write_point(out,
                                      faces ? face_centre(shape, k, nodes, xyz)
                                            : edge_midpoint(xyz, nodes[edge.a], nodes[edge.b]),
                                      columns);
                }
            }
        });
    };
    write_created(keys_.edges_before(), edge_nodes_, false);
    write_created(keys_.faces_before(), face_nodes_, true);
    // One centre for each split element in the order of split_elements_, which is why centre_[e]
    // can be added to centre_base as it stands.
    file.write_fixed_records(splits, record_size, [&](std::size_t first, std::size_t last, char* out) {
        for (; first < last; ++first) {
            const std::uint32_t e = split_elements_[first];
            out = write_point(out, element_centre(*reference_shape(shapes_[e]), &nodes_[node_begin_[e]], xyz), columns);
        }
    });
}

void Split_Mesh::write_elements(record::Record_File& file) const {
    finish();
    const int per = solid_ ? 8 : 4;
    // The nodes and the material make per + 1 fields: 9 * 10 + 2 = 92 characters for a hexahedron,
    // 52 for a quadrilateral.
    const std::size_t record_size = static_cast<std::size_t>(per + 1) * field_width + 2;
    // Numbers in the file begin at 1. With 100 model nodes, 40 edge points and 10 face centres,
    // the bases are 101, 141 and 151.
    const std::uint64_t edge_base = model_nodes_ + 1, face_base = edge_base + edge_nodes_,
                        centre_base = face_base + face_nodes_;
    file.write_fixed_records(element_count(), record_size, [&](std::size_t first, std::size_t last, char* out) {
        std::size_t at = first;
        // A block may begin amid the children of an element, so the search finds the parent of its
        // first record.
        for (std::size_t e = parent_of(first); at < last; ++e) {
            const std::uint32_t* nodes = &nodes_[node_begin_[e]];
            const Reference_Shape& shape = *reference_shape(shapes_[e]);
            // The numbers of the element's edge points and face centres,
            // each found once.
            std::uint64_t edge_numbers[12], face_numbers[6];
            if (state_[e] == split) {
                // The list holds the edges without a midside node in edge order, followed by the
                // faces. An edge with a midside node uses that node's number and must not advance
                // the pointer.
                const std::uint32_t* numbers = keys_.numbers(centre_[e]);
                for (int k = 0; k < shape.edge_count; ++k) {
                    const Shape_Edge& edge = shape.edges[static_cast<std::size_t>(k)];
                    edge_numbers[k] = edge.midside >= 0 ? std::uint64_t{nodes[edge.midside]} + 1 : edge_base + *numbers++;
                }
                for (int f = 0; f < shape.face_count; ++f) face_numbers[f] = face_base + *numbers++;
            }
            auto number = [&](Point_Ref ref) -> std::uint64_t {
                switch (ref.kind) {
                case Point_Ref::corner: return std::uint64_t{nodes[ref.index]} + 1;
                case Point_Ref::edge: return edge_numbers[ref.index];
                case Point_Ref::face: return face_numbers[ref.index];
                case Point_Ref::centre: break;
                }
                return centre_base + centre_[e];
            };
            // If the element's children begin at 16 and the block at 19, writing starts with child
            // 3. Elements without children fall through with no record.
            for (std::size_t child = at - child_begin_[e]; at < child_begin_[e + 1] && at < last; ++child, ++at) {
                for (int k = 0; k < per; ++k) {
                    // A kept element is written with its own first per nodes, which is complete
                    // only for 8-node hexahedra and 4-node quadrilaterals.
                    const std::uint64_t n = state_[e] == kept ? std::uint64_t{nodes[k]} + 1
                                                              : number(shape.child[child][static_cast<std::size_t>(k)]);
                    out = record::write_integer_field(out, field_number(n), field_width);
                }
                out = record::write_integer_field(out, materials_[e], field_width);
                *out++ = '\r';
                *out++ = '\n';
            }
        }
    });
}

}  // namespace a2m::split
