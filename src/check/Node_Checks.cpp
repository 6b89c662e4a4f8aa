#include "check/Node_Checks.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>

#include "base/Parallel.hpp"
#include "check/Key_Sort.hpp"

namespace a2m::check {

namespace {

// The parts of a parallel pass over `count` items.
unsigned parts_for(std::size_t count) {
    return static_cast<unsigned>(
        std::max<std::size_t>(1, std::min<std::size_t>(parallel::worker_count(), count / 16384 + 1)));
}

template <class Each>
void for_each_share(std::size_t count, const Each& each, Part_Runner run_parts = parallel::run) {
    const unsigned parts = parts_for(count);
    run_parts(parts, [&](unsigned part) {
        each(part, parallel::share_begin(count, part, parts), parallel::share_begin(count, part + 1, parts));
    });
}

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// Calls each(part, first, last) for the runs of sorted keys with the same
// bits above the low `bits` that begin in [first, last) of the table: parts
// of even size, moved to the start of a run.
template <class Each>
void for_each_run_share(std::span<const std::uint64_t> keys, int bits, const Each& each) {
    const std::uint64_t high = ~((std::uint64_t{1} << bits) - 1);
    const unsigned parts = parts_for(keys.size());
    std::vector<std::size_t> start(parts + 1, keys.size());
    for (unsigned part = 0; part < parts; ++part) {
        std::size_t s = parallel::share_begin(keys.size(), part, parts);
        while (s > 0 && s < keys.size() && ((keys[s - 1] ^ keys[s]) & high) == 0) ++s;
        start[part] = s;
    }
    for (unsigned part = parts; part-- > 1;) start[part - 1] = std::min(start[part - 1], start[part]);
    parallel::run(parts, [&](unsigned part) { each(part, start[part], start[part + 1]); });
}

template <class Item>
std::vector<Item> joined(std::vector<std::vector<Item>>& parts) {
    std::vector<Item> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

Used_Nodes::Used_Nodes(std::size_t nodes) : nodes_(nodes), words_((nodes + 63) / 64) {}

void Used_Nodes::mark(const std::int32_t* element_nodes, int per_element) {
    for (int k = 0; k < per_element; ++k) {
        const std::int32_t n = element_nodes[k];
        if (n < 1 || static_cast<std::uint64_t>(n) > nodes_) continue;
        const auto bit = static_cast<std::size_t>(n - 1);
        const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
        std::atomic<std::uint64_t>& word = words_[bit / 64];
        // Neighbouring elements share their nodes: most bits are set already.
        if ((word.load(std::memory_order_relaxed) & mask) == 0) word.fetch_or(mask, std::memory_order_relaxed);
    }
}

std::size_t Used_Nodes::unused() const {
    std::size_t used = 0;
    for (const auto& word : words_)
        used += static_cast<std::size_t>(std::popcount(word.load(std::memory_order_relaxed)));
    return nodes_ - used;
}

std::size_t count_unused_nodes(const Mesh_Arrays& mesh) {
    Used_Nodes used(mesh.nodes);
    for_each_share(mesh.elements, [&](unsigned, std::size_t first, std::size_t last) {
        for (std::size_t e = first; e < last; ++e) used.mark(mesh.element(e), mesh.per_element);
    });
    return used.unused();
}

std::vector<Coincident_Node> coincident_nodes(const Mesh_Arrays& mesh, double share, Part_Runner run_parts) {
    std::vector<Coincident_Node> found;
    const std::size_t count = mesh.nodes;
    if (count < 2) return found;
    const double infinity = std::numeric_limits<double>::infinity();
    double low[3] = {infinity, infinity, infinity}, high[3] = {-infinity, -infinity, -infinity};
    {
        std::vector<std::array<double, 6>> boxes(parts_for(count));
        for_each_share(
            count,
            [&](unsigned part, std::size_t first, std::size_t last) {
                std::array<double, 6> box = {infinity, infinity, infinity, -infinity, -infinity, -infinity};
                for (std::size_t n = first; n < last; ++n)
                    for (int c = 0; c < 3; ++c) {
                        const double v = mesh.coordinate(n, c);
                        if (std::isfinite(v)) box[c] = std::min(box[c], v), box[c + 3] = std::max(box[c + 3], v);
                    }
                boxes[part] = box;
            },
            run_parts);
        for (const auto& box : boxes)
            for (int c = 0; c < 3; ++c) low[c] = std::min(low[c], box[c]), high[c] = std::max(high[c], box[c + 3]);
    }
    double diagonal = 0;
    for (int c = 0; c < 3; ++c)
        if (low[c] <= high[c]) diagonal = std::hypot(diagonal, high[c] - low[c]);
    const double tolerance = share * diagonal;
    // Cells of 1024 tolerances (still far smaller than any element): a node
    // needs the next cell along an axis only when it lies within a
    // tolerance of that side, which is rare.
    const double cell = tolerance > 0 ? 1024 * tolerance : 1.0;
    auto hash_cell = [](std::int64_t i, std::int64_t j, std::int64_t k) {
        return mix(static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ULL ^
                   mix(static_cast<std::uint64_t>(j) + 0x632BE59BD9B4E019ULL) ^
                   mix(static_cast<std::uint64_t>(k) * 0x85EBCA77C2B2AE63ULL + 1));
    };
    std::int64_t last_cell[3];
    for (int c = 0; c < 3; ++c) {
        const double q = low[c] <= high[c] ? std::floor((high[c] - low[c]) / cell) : 0;
        last_cell[c] = static_cast<std::int64_t>(std::clamp(q, 0.0, 9.0e18));
    }
    // The cell of a node along an axis and the neighbouring cells that it
    // needs there: the one below when it lies within a tolerance of the
    // cell's lower side, the one above likewise; none below the first cell
    // or above the last (no finite coordinate lies there).
    struct Axis {
        std::int64_t at, from, to;
    };
    // floor(d / cell), by a multiplication where that gives the same: its
    // product and the quotient differ by less than 4e-7 below 2^30, so they
    // have the same floor unless the product lies that close to a whole
    // number, where the division is made.
    const double per_cell = 1.0 / cell;
    auto cell_number = [cell, per_cell](double d) {
        const double t = d * per_cell;
        if (std::fabs(t) < 1073741824.0) {
            const double below = std::floor(t);
            if (t - below > 1.0e-6 && below + 1 - t > 1.0e-6) return below;
        }
        return std::floor(d / cell);
    };
    auto axis_of = [&](std::size_t n, int c) {
        const double v = mesh.coordinate(n, c);
        const double base = low[c] <= high[c] ? low[c] : 0;
        const double q = std::isfinite(v) ? cell_number(v - base) : -1;
        Axis a;
        a.at = static_cast<std::int64_t>(std::clamp(q, -1.0, 9.0e18));
        const double offset = v - base - static_cast<double>(a.at) * cell;
        a.from = a.at - (offset <= tolerance && a.at > 0 ? 1 : 0);
        a.to = a.at + (cell - offset <= tolerance && a.at < last_cell[c] ? 1 : 0);
        return a;
    };
    // The key of a node: its cell's hash above its record position and a
    // bit that says whether it needs a neighbouring cell, so that a node
    // alone in its cell and far from its sides is passed by on its key.
    const int bits = position_bits(count) + 1;
    const std::uint64_t low_mask = (std::uint64_t{1} << bits) - 1;
    auto is_near_side = [](const Axis& x, const Axis& y, const Axis& z) {
        return x.from != x.at || x.to != x.at || y.from != y.at || y.to != y.at || z.from != z.at || z.to != z.at;
    };
    auto key_from = [&](std::size_t n, const Axis& x, const Axis& y, const Axis& z) {
        return position_key(hash_cell(x.at, y.at, z.at), n << 1 | (is_near_side(x, y, z) ? 1 : 0), bits);
    };
    auto key_of = [&](std::size_t n) { return key_from(n, axis_of(n, 0), axis_of(n, 1), axis_of(n, 2)); };
    // The nodes in groups by their keys' top bits, counted first; the nodes
    // near a cell's side then ask for the neighbouring cells they need.
    // Then half of the groups at a time: their keys placed (each part its
    // own nodes, the keys made again in record order), each group's keys
    // sorted and searched within their cells and for the asks of its
    // cells. Four bytes per node at most, instead of a key's eight.
    constexpr int group_bits = 12;
    constexpr std::size_t groups = std::size_t{1} << group_bits, slices = 2, slice_groups = groups / slices;
    auto group_of = [](std::uint64_t key) { return static_cast<std::size_t>(key >> (64 - group_bits)); };
    // A near node's ask: the cell's key bits and the node.
    struct Ask {
        std::uint64_t prefix;
        std::size_t node;
        bool operator<(const Ask& other) const {
            return prefix < other.prefix || (prefix == other.prefix && node < other.node);
        }
    };
    const unsigned node_parts = parts_for(count);
    std::vector<std::vector<std::uint32_t>> counts(node_parts, std::vector<std::uint32_t>(groups, 0));
    std::vector<std::vector<Ask>> part_asks(node_parts);
    run_parts(node_parts, [&](unsigned part) {
        std::vector<std::uint32_t>& c = counts[part];
        for (std::size_t n = parallel::share_begin(count, part, node_parts),
                         last = parallel::share_begin(count, part + 1, node_parts);
             n < last; ++n) {
            const Axis x = axis_of(n, 0), y = axis_of(n, 1), z = axis_of(n, 2);
            ++c[group_of(key_from(n, x, y, z))];
            if (!is_near_side(x, y, z)) continue;
            for (std::int64_t a = x.from; a <= x.to; ++a)
                for (std::int64_t b = y.from; b <= y.to; ++b)
                    for (std::int64_t d = z.from; d <= z.to; ++d)
                        if (a != x.at || b != y.at || d != z.at)
                            part_asks[part].push_back({hash_cell(a, b, d) & ~low_mask, n});
        }
    });
    std::vector<Ask> asks = joined(part_asks);
    std::vector<std::vector<Ask>>().swap(part_asks);
    std::sort(asks.begin(), asks.end());
    // Each part's first place in each group, from the group's start.
    std::vector<std::size_t> group_start(groups + 1, 0);
    for (std::size_t g = 0, sum = 0; g < groups; ++g) {
        group_start[g] = sum;
        for (unsigned part = 0; part < node_parts; ++part) {
            const std::uint32_t c = counts[part][g];
            counts[part][g] = static_cast<std::uint32_t>(sum - group_start[g]);
            sum += c;
        }
        group_start[g + 1] = sum;
    }
    std::size_t largest_slice = 0;
    for (std::size_t s = 0; s < slices; ++s)
        largest_slice = std::max(largest_slice, group_start[(s + 1) * slice_groups] - group_start[s * slice_groups]);
    std::unique_ptr<std::uint64_t[]> slice_keys(new std::uint64_t[largest_slice]);

    auto close = [&](std::size_t n, std::size_t m) {
        const double dx = mesh.coordinate(n, 0) - mesh.coordinate(m, 0),
                     dy = mesh.coordinate(n, 1) - mesh.coordinate(m, 1),
                     dz = mesh.coordinate(n, 2) - mesh.coordinate(m, 2);
        return std::sqrt(dx * dx + dy * dy + dz * dz) < tolerance || (tolerance == 0 && dx == 0 && dy == 0 && dz == 0);
    };
    // A node near a side and the earliest node within the tolerance that
    // one cell gives it (itself when none).
    std::vector<std::vector<Coincident_Node>> parts(node_parts), near_found(node_parts);
    for (std::size_t slice = 0; slice < slices; ++slice) {
        const std::size_t first_group = slice * slice_groups, end_group = first_group + slice_groups;
        const std::size_t base = group_start[first_group];
        run_parts(node_parts, [&](unsigned part) {
            std::vector<std::uint32_t>& at = counts[part];
            for (std::size_t n = parallel::share_begin(count, part, node_parts),
                             last = parallel::share_begin(count, part + 1, node_parts);
                 n < last; ++n) {
                const std::uint64_t key = key_of(n);
                const std::size_t g = group_of(key);
                if (g >= first_group && g < end_group) slice_keys[group_start[g] - base + at[g]++] = key;
            }
        });
        std::atomic<std::size_t> next_group{first_group};
        run_parts(node_parts, [&](unsigned part) {
            for (std::size_t g = next_group.fetch_add(1); g < end_group; g = next_group.fetch_add(1)) {
                std::uint64_t* keys = slice_keys.get() + (group_start[g] - base);
                const std::size_t size = group_start[g + 1] - group_start[g];
                std::sort(keys, keys + size);
                // The first node within the tolerance among those of one cell
                // before node n: the keys of a cell stand in record order, so
                // it is the earliest there.
                auto first_close = [&](std::size_t from, std::uint64_t prefix, std::size_t n) {
                    for (std::size_t j = from; j < size && (keys[j] & ~low_mask) == prefix; ++j) {
                        const auto m = static_cast<std::size_t>((keys[j] & low_mask) >> 1);
                        if (m >= n) break;
                        if (close(n, m)) return m;
                    }
                    return n;
                };
                std::size_t run = 0;
                for (std::size_t i = 0; i < size; ++i) {
                    if (((keys[i] ^ keys[run]) & ~low_mask) != 0) run = i;
                    const bool alone = i == run && (i + 1 == size || ((keys[i + 1] ^ keys[i]) & ~low_mask) != 0);
                    if (alone && (keys[i] & 1) == 0) continue;
                    const auto n = static_cast<std::size_t>((keys[i] & low_mask) >> 1);
                    const std::size_t earliest = i > run ? first_close(run, keys[i] & ~low_mask, n) : n;
                    if (keys[i] & 1) near_found[part].push_back({n, earliest});
                    else if (earliest < n) parts[part].push_back({n, earliest});
                }
                // The asks for the cells of this group.
                const std::uint64_t group_low = static_cast<std::uint64_t>(g) << (64 - group_bits);
                auto ask = std::lower_bound(asks.begin(), asks.end(), Ask{group_low, 0});
                for (; ask != asks.end() && group_of(ask->prefix) == g; ++ask) {
                    const std::size_t from =
                        static_cast<std::size_t>(std::lower_bound(keys, keys + size, ask->prefix) - keys);
                    const std::size_t m = first_close(from, ask->prefix, ask->node);
                    if (m < ask->node) near_found[part].push_back({ask->node, m});
                }
            }
        });
    }
    slice_keys.reset();
    std::vector<std::vector<std::uint32_t>>().swap(counts);
    // Each near node: the earliest of what its cell and its neighbours gave.
    std::vector<Coincident_Node> near = joined(near_found);
    std::sort(near.begin(), near.end(), [](const Coincident_Node& a, const Coincident_Node& b) {
        return a.node < b.node || (a.node == b.node && a.earlier < b.earlier);
    });
    for (std::size_t k = 0; k < near.size(); ++k)
        if ((k == 0 || near[k].node != near[k - 1].node) && near[k].earlier < near[k].node) parts[0].push_back(near[k]);
    found = joined(parts);
    std::sort(found.begin(), found.end(),
              [](const Coincident_Node& a, const Coincident_Node& b) { return a.node < b.node; });
    return found;
}

std::uint64_t node_set_hash(const std::int32_t* nodes, int per_element) {
    // A hash that does not depend on the order of the node numbers.
    std::uint64_t h = 0;
    for (int k = 0; k < per_element; ++k) h += mix(static_cast<std::uint32_t>(nodes[k]) + 0x9E3779B97F4A7C15ULL);
    return mix(h);
}

std::vector<Repeated_Element> repeated_elements(std::vector<std::uint64_t>& keys, int per_element,
                                                const std::function<void(std::size_t, std::int32_t*)>& nodes_of) {
    std::vector<Repeated_Element> found = repeated_elements(std::span<const std::uint64_t>(keys), per_element, nodes_of);
    std::vector<std::uint64_t>().swap(keys);
    return found;
}

std::vector<Repeated_Element> repeated_elements(std::span<const std::uint64_t> keys, int per_element,
                                                const std::function<void(std::size_t, std::int32_t*)>& nodes_of) {
    const int per = std::clamp(per_element, 0, 8);
    const std::size_t count = keys.size();
    std::vector<Repeated_Element> found;
    if (count < 2 || per == 0) return found;
    const int bits = position_bits(count);
    const std::uint64_t position_mask = (std::uint64_t{1} << bits) - 1;
    // The elements of a run of equal hashes, by their sorted node numbers
    // (at most eight: an insertion sort) and then by record.
    struct Member {
        std::array<std::int32_t, 8> nodes;
        std::size_t element;
        bool operator<(const Member& other) const {
            return nodes < other.nodes || (nodes == other.nodes && element < other.element);
        }
    };
    std::vector<std::vector<Repeated_Element>> parts(parts_for(count));
    for_each_run_share(keys, bits, [&](unsigned part, std::size_t first, std::size_t last) {
        std::vector<Member> members;
        for (std::size_t run = first; run < last;) {
            std::size_t end = run + 1;
            while (end < count && ((keys[end] ^ keys[run]) & ~position_mask) == 0) ++end;
            if (end - run > 1) {
                members.clear();
                for (std::size_t j = run; j < end; ++j) {
                    Member m{{}, static_cast<std::size_t>(keys[j] & position_mask)};
                    std::int32_t n[8];
                    nodes_of(m.element, n);
                    for (int k = 0; k < per; ++k) {
                        int at = k;
                        while (at > 0 && m.nodes[static_cast<std::size_t>(at - 1)] > n[k]) {
                            m.nodes[static_cast<std::size_t>(at)] = m.nodes[static_cast<std::size_t>(at - 1)];
                            --at;
                        }
                        m.nodes[static_cast<std::size_t>(at)] = n[k];
                    }
                    members.push_back(m);
                }
                std::sort(members.begin(), members.end());
                for (std::size_t j = 1, group = 0; j < members.size(); ++j) {
                    if (members[j].nodes != members[group].nodes) group = j;
                    else parts[part].push_back({members[j].element, members[group].element});
                }
            }
            run = end;
        }
    });
    found = joined(parts);
    std::sort(found.begin(), found.end(),
              [](const Repeated_Element& a, const Repeated_Element& b) { return a.element < b.element; });
    return found;
}

std::vector<Repeated_Element> repeated_elements(const Mesh_Arrays& mesh) {
    const int per = std::clamp(mesh.per_element, 0, 8);
    if (mesh.elements < 2 || per == 0) return {};
    const int bits = position_bits(mesh.elements);
    std::vector<std::uint64_t> keys(mesh.elements);
    for_each_share(mesh.elements, [&](unsigned, std::size_t first, std::size_t last) {
        for (std::size_t e = first; e < last; ++e) keys[e] = position_key(node_set_hash(mesh.element(e), per), e, bits);
    });
    sort_keys(keys);
    return repeated_elements(keys, per, [&](std::size_t e, std::int32_t* out) {
        std::copy(mesh.element(e), mesh.element(e) + per, out);
    });
}

bool names_node_zero(const Mesh_Arrays& mesh, std::size_t e) {
    const std::int32_t* n = mesh.element(e);
    return std::find(n, n + mesh.per_element, 0) != n + mesh.per_element;
}

bool is_collapsed(const Mesh_Arrays& mesh, std::size_t e) {
    const std::int32_t* n = mesh.element(e);
    for (int a = 0; a < mesh.per_element; ++a)
        for (int b = a + 1; b < mesh.per_element; ++b)
            if (n[a] == n[b] && n[a] != 0) return true;
    return false;
}

}  // namespace a2m::check
