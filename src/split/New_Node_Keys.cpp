#include "split/New_Node_Keys.hpp"

#include <atomic>
#include <bit>
#include <climits>
#include <new>
#include <tuple>

#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"
#include "split/Reference_Shapes.hpp"

namespace a2m::split {

namespace {

// Below this many split elements the work runs on one thread.
constexpr std::size_t parallel_elements = 16384;

unsigned parts_for(std::size_t elements) { return elements < parallel_elements ? 1u : parallel::worker_count(); }

// Parallel over [0, count): body(begin, end, part), in `parts` even shares.
template <typename Body>
void in_parts(std::size_t count, unsigned parts, Body&& body) {
    parallel::run(parts, [&](unsigned part) {
        body(parallel::share_begin(count, part, parts), parallel::share_begin(count, part + 1, parts), part);
    });
}

int edge_uses(const Reference_Shape& shape) { return shape.quadratic ? 0 : shape.edge_count; }

// A use of a key met at its lowest node: the key's other node numbers,
// the split element and its edge or face.
struct Edge_Use {
    std::uint32_t other;
    std::uint32_t element;
    std::uint32_t k;
    bool operator<(const Edge_Use& u) const { return std::tie(other, element, k) < std::tie(u.other, u.element, u.k); }
    bool same_key(const Edge_Use& u) const { return other == u.other; }
};
struct Face_Use {
    std::array<std::uint32_t, 3> other;
    std::uint32_t element;
    std::uint32_t k;
    std::uint32_t edges;  // the uses of the element's edges before its faces
    bool operator<(const Face_Use& u) const { return std::tie(other, element, k) < std::tie(u.other, u.element, u.k); }
    bool same_key(const Face_Use& u) const { return other == u.other; }
};

// An element at the lowest node of some of its keys: the element in the
// low 32 bits; above, bit k for its edge k and bit 12 + f for its face f.
std::uint64_t incident_entry(std::uint32_t element, std::uint32_t uses) { return std::uint64_t{uses} << 32 | element; }

// For each node from `begin` to `end` (0-based), the uses of the keys whose
// lowest node it is, sorted: on_edges(uses, count) for each edge key and
// on_faces(uses, count) for each face key, the element that creates it
// first.
class Key_Walk {
public:
    Key_Walk(const Split_Elements& input, const std::vector<std::uint64_t>& at, const std::uint64_t* incident)
        : input_(input), at_(at), incident_(incident) {}

    template <typename On_Edges, typename On_Faces>
    void walk(std::size_t begin, std::size_t end, On_Edges&& on_edges, On_Faces&& on_faces) {
        const auto& elements = *input_.elements;
        const auto& shapes = *input_.shapes;
        const auto& node_begin = *input_.node_begin;
        const auto& nodes = *input_.nodes;
        // Most meshes have one shape or few: its table is looked up again
        // only when the shape changes.
        Element_Shape last_shape = Element_Shape::other;
        const Reference_Shape* last_table = nullptr;
        for (std::size_t a = begin; a < end; ++a) {
            edges_.clear();
            faces_.clear();
            for (std::uint64_t i = at_[a]; i < at_[a + 1]; ++i) {
                const auto r = static_cast<std::uint32_t>(incident_[i]);
                const auto uses = static_cast<std::uint32_t>(incident_[i] >> 32);
                const std::uint32_t e = elements[r];
                if (shapes[e] != last_shape || !last_table)
                    last_shape = shapes[e], last_table = reference_shape(last_shape);
                const Reference_Shape& shape = *last_table;
                const std::uint32_t* element_nodes = &nodes[node_begin[e]];
                for (std::uint32_t edges = uses & 0xFFFu; edges != 0; edges &= edges - 1) {
                    const auto k = static_cast<std::uint32_t>(std::countr_zero(edges));
                    const Shape_Edge& edge = shape.edges[k];
                    edges_.push_back({std::max(element_nodes[edge.a], element_nodes[edge.b]), r, k});
                }
                const auto before = static_cast<std::uint32_t>(edge_uses(shape));
                for (std::uint32_t faces = uses >> 12; faces != 0; faces &= faces - 1) {
                    const auto f = static_cast<std::uint32_t>(std::countr_zero(faces));
                    const Shape_Face& face = shape.faces[f];
                    Face_Key key;
                    key[3] = no_node;
                    for (int k = 0; k < face.corners; ++k)
                        key[static_cast<std::size_t>(k)] = element_nodes[face.corner[static_cast<std::size_t>(k)]];
                    sort_few(key.data(), face.corners);
                    faces_.push_back({{key[1], key[2], key[3]}, r, f, before});
                }
            }
            groups(edges_, on_edges);
            groups(faces_, on_faces);
        }
    }

private:
    template <typename Use, typename On_Key>
    static void groups(std::vector<Use>& uses, On_Key& on_key) {
        std::sort(uses.begin(), uses.end());
        for (std::size_t first = 0, last = 0; first < uses.size(); first = last) {
            for (last = first + 1; last < uses.size() && uses[last].same_key(uses[first]);) ++last;
            on_key(&uses[first], last - first);
        }
    }

    const Split_Elements& input_;
    const std::vector<std::uint64_t>& at_;
    const std::uint64_t* incident_;
    std::vector<Edge_Use> edges_;
    std::vector<Face_Use> faces_;
};

// The lowest nodes of element r's keys, each once, with the uses whose
// lowest node it is: on_node(node, uses).
template <typename On_Node>
void for_each_lowest(const Split_Elements& input, std::size_t r, On_Node&& on_node) {
    const std::uint32_t e = (*input.elements)[r];
    const Reference_Shape& shape = *reference_shape((*input.shapes)[e]);
    const std::uint32_t* nodes = &(*input.nodes)[(*input.node_begin)[e]];
    std::uint32_t lowest[18], uses[18];
    int count = 0;
    auto add = [&](std::uint32_t n, std::uint32_t use) {
        const int at = static_cast<int>(std::find(lowest, lowest + count, n) - lowest);
        if (at == count) lowest[count] = n, uses[count++] = 0;
        uses[at] |= use;
    };
    for (int k = 0; k < edge_uses(shape); ++k) {
        const Shape_Edge& edge = shape.edges[static_cast<std::size_t>(k)];
        add(std::min(nodes[edge.a], nodes[edge.b]), 1u << k);
    }
    for (int f = 0; f < shape.face_count; ++f) {
        const Shape_Face& face = shape.faces[static_cast<std::size_t>(f)];
        std::uint32_t low = no_node;
        for (int k = 0; k < face.corners; ++k) low = std::min(low, nodes[face.corner[static_cast<std::size_t>(k)]]);
        add(low, 1u << (12 + f));
    }
    for (int k = 0; k < count; ++k) on_node(lowest[k], uses[k]);
}

}  // namespace

void New_Node_Numbers::find(const Split_Elements& input) {
    input_ = input;
    const auto& elements = *input.elements;
    const auto& shapes = *input.shapes;
    const std::size_t splits = elements.size();
    auto shape_of = [&](std::size_t r) -> const Reference_Shape& { return *reference_shape(shapes[elements[r]]); };

    use_begin_.assign(splits + 1, 0);
    for (std::size_t r = 0; r < splits; ++r) {
        const Reference_Shape& shape = shape_of(r);
        use_begin_[r + 1] = use_begin_[r] + static_cast<std::uint64_t>(edge_uses(shape) + shape.face_count);
    }
    numbers_ = std::make_unique_for_overwrite<std::uint32_t[]>(use_begin_.back());

    // The elements at the lowest nodes of their keys, in no fixed order
    // within a node.
    const unsigned element_parts = parts_for(splits);
    at_.assign(input.node_count + 1, 0);
    in_parts(splits, element_parts, [&](std::size_t begin, std::size_t end, unsigned) {
        for (std::size_t r = begin; r < end; ++r)
            for_each_lowest(input, r, [&](std::uint32_t n, std::uint32_t) {
                std::atomic_ref<std::uint64_t>(at_[n + 1]).fetch_add(1, std::memory_order_relaxed);
            });
    });
    for (std::size_t n = 0; n < input.node_count; ++n) at_[n + 1] += at_[n];
    incident_ = std::make_unique_for_overwrite<std::uint64_t[]>(at_.back());
    {
        std::vector<std::uint64_t> next(at_.begin(), at_.end() - 1);
        in_parts(splits, element_parts, [&](std::size_t begin, std::size_t end, unsigned) {
            for (std::size_t r = begin; r < end; ++r)
                for_each_lowest(input, r, [&](std::uint32_t n, std::uint32_t uses) {
                    incident_[std::atomic_ref<std::uint64_t>(next[n]).fetch_add(1, std::memory_order_relaxed)] =
                        incident_entry(static_cast<std::uint32_t>(r), uses);
                });
        });
    }

    // First, which uses create their node: those of the first element that
    // names the key (the uses are sorted by element).
    walk_keys(
        [&](const Edge_Use* uses, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i)
                numbers_[use_begin_[uses[i].element] + uses[i].k] = uses[i].element == uses[0].element;
        },
        [&](const Face_Use* uses, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i)
                numbers_[use_begin_[uses[i].element] + uses[i].edges + uses[i].k] = uses[i].element == uses[0].element;
        });

    // Then how many each element creates, and the numbers before it.
    created_.assign(splits, 0);
    edges_before_.assign(splits + 1, 0);
    faces_before_.assign(splits + 1, 0);
    std::vector<std::uint64_t> part_edges(element_parts + 1, 0), part_faces(element_parts + 1, 0);
    in_parts(splits, element_parts, [&](std::size_t begin, std::size_t end, unsigned part) {
        std::uint64_t edges = 0, faces = 0;
        for (std::size_t r = begin; r < end; ++r) {
            const Reference_Shape& shape = shape_of(r);
            const std::uint32_t* flags = &numbers_[use_begin_[r]];
            std::uint32_t mask = 0;
            for (int k = 0; k < edge_uses(shape); ++k)
                if (flags[k]) mask |= 1u << k;
            for (int f = 0; f < shape.face_count; ++f)
                if (flags[edge_uses(shape) + f]) mask |= 1u << (12 + f);
            created_[r] = mask;
            edges += static_cast<std::uint64_t>(std::popcount(mask & 0xFFFu));
            faces += static_cast<std::uint64_t>(std::popcount(mask >> 12));
        }
        part_edges[part + 1] = edges;
        part_faces[part + 1] = faces;
    });
    for (unsigned part = 0; part < element_parts; ++part) {
        part_edges[part + 1] += part_edges[part];
        part_faces[part + 1] += part_faces[part];
    }
    if (part_edges.back() >= std::uint64_t{INT32_MAX} || part_faces.back() >= std::uint64_t{INT32_MAX})
        Runtime_Error("The split model has too many nodes for the node file", "splitting the model", 1);
    in_parts(splits, element_parts, [&](std::size_t begin, std::size_t end, unsigned part) {
        auto edges = static_cast<std::uint32_t>(part_edges[part]), faces = static_cast<std::uint32_t>(part_faces[part]);
        for (std::size_t r = begin; r < end; ++r) {
            edges_before_[r] = edges;
            faces_before_[r] = faces;
            edges += static_cast<std::uint32_t>(std::popcount(created_[r] & 0xFFFu));
            faces += static_cast<std::uint32_t>(std::popcount(created_[r] >> 12));
        }
    });
    edges_before_[splits] = static_cast<std::uint32_t>(part_edges.back());
    faces_before_[splits] = static_cast<std::uint32_t>(part_faces.back());
}

void New_Node_Numbers::number() {
    // Every use takes the number of its key: that of the last use of the
    // element that creates it (an element with a repeated corner names a
    // key twice; each such use creates a node, and the key keeps the last).
    auto below = [](std::uint32_t mask, std::uint32_t bit) {
        return static_cast<std::uint32_t>(std::popcount(mask & ((1u << bit) - 1)));
    };
    auto last_of_creator = [](const auto* uses, std::size_t count) {
        std::size_t last = 0;
        while (last + 1 < count && uses[last + 1].element == uses[0].element) ++last;
        return uses[last].k;
    };
    walk_keys(
        [&](const Edge_Use* uses, std::size_t count) {
            const std::uint32_t r = uses[0].element;
            const std::uint32_t number = edges_before_[r] + below(created_[r], last_of_creator(uses, count));
            for (std::size_t i = 0; i < count; ++i) numbers_[use_begin_[uses[i].element] + uses[i].k] = number;
        },
        [&](const Face_Use* uses, std::size_t count) {
            const std::uint32_t r = uses[0].element;
            const std::uint32_t number = faces_before_[r] + below(created_[r] >> 12, last_of_creator(uses, count));
            for (std::size_t i = 0; i < count; ++i)
                numbers_[use_begin_[uses[i].element] + uses[i].edges + uses[i].k] = number;
        });
    at_ = {};
    incident_.reset();
}

// The keys are taken up node by node, the nodes in many stretches of about
// the same number of elements, which the threads take one after another so
// that they stay busy to the end.
template <typename On_Edges, typename On_Faces>
void New_Node_Numbers::walk_keys(On_Edges&& on_edges, On_Faces&& on_faces) {
    const std::size_t node_count = input_.node_count;
    const unsigned threads = parts_for(input_.elements->size());
    const std::size_t stretches = std::size_t{threads} * 16;
    std::vector<std::size_t> stretch_nodes(stretches + 1, node_count);
    stretch_nodes[0] = 0;
    for (std::size_t stretch = 1, n = 0; stretch < stretches; ++stretch) {
        const std::uint64_t wanted = at_.back() / stretches * stretch;
        while (n < node_count && at_[n] < wanted) ++n;
        stretch_nodes[stretch] = n;
    }
    // A thread that cannot have room for the uses of a node tells the
    // caller, who fails as any table that cannot be had does.
    std::atomic<bool> out_of_memory{false};
    std::atomic<std::size_t> next_stretch{0};
    parallel::run(threads, [&](unsigned) {
        try {
            Key_Walk walk(input_, at_, incident_.get());
            for (std::size_t stretch = next_stretch++; stretch < stretches; stretch = next_stretch++)
                walk.walk(stretch_nodes[stretch], stretch_nodes[stretch + 1], on_edges, on_faces);
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        }
    });
    if (out_of_memory) throw std::bad_alloc();
}

}  // namespace a2m::split
