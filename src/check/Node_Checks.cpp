#include "check/Node_Checks.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#include "base/Parallel.hpp"

namespace a2m::check {

namespace {

// The parts of a parallel pass over `count` items.
unsigned parts_for(std::size_t count) {
    return static_cast<unsigned>(
        std::max<std::size_t>(1, std::min<std::size_t>(parallel::worker_count(), count / 16384 + 1)));
}

template <class Each>
void for_each_share(std::size_t count, const Each& each) {
    const unsigned parts = parts_for(count);
    parallel::run(parts, [&](unsigned part) {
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

// Items grouped by a hash: a counting sort into `size` buckets (a power of
// two), each bucket's items in `order` from `start[b]` to `start[b + 1]`.
struct Buckets {
    std::size_t mask = 0;
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> order;

    template <class Hash>
    void fill(std::size_t count, const Hash& hash) {
        std::size_t size = 1;
        while (size < count) size <<= 1;
        mask = size - 1;
        std::unique_ptr<std::atomic<std::uint32_t>[]> counts(new std::atomic<std::uint32_t>[size + 1]);
        for_each_share(size + 1, [&](unsigned, std::size_t first, std::size_t last) {
            for (std::size_t b = first; b < last; ++b) counts[b].store(0, std::memory_order_relaxed);
        });
        for_each_share(count, [&](unsigned, std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i) counts[hash(i) & mask].fetch_add(1, std::memory_order_relaxed);
        });
        start.resize(size + 1);
        std::uint32_t sum = 0;
        for (std::size_t b = 0; b <= size; ++b) {
            start[b] = sum;
            sum += counts[b].load(std::memory_order_relaxed);
            counts[b].store(start[b], std::memory_order_relaxed);
        }
        order.resize(count);
        for_each_share(count, [&](unsigned, std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i)
                order[counts[hash(i) & mask].fetch_add(1, std::memory_order_relaxed)] = static_cast<std::uint32_t>(i);
        });
    }
    template <class Visit>
    void visit(std::uint64_t hash, const Visit& visit_item) const {
        const std::size_t b = hash & mask;
        for (std::uint32_t k = start[b]; k < start[b + 1]; ++k) visit_item(order[k]);
    }
};

}  // namespace

std::size_t count_unused_nodes(const Mesh_Arrays& mesh) {
    std::unique_ptr<std::atomic<std::uint8_t>[]> used(new std::atomic<std::uint8_t>[mesh.nodes]);
    for_each_share(mesh.nodes, [&](unsigned, std::size_t first, std::size_t last) {
        for (std::size_t n = first; n < last; ++n) used[n].store(0, std::memory_order_relaxed);
    });
    const auto per = static_cast<std::size_t>(mesh.per_element);
    for_each_share(mesh.elements, [&](unsigned, std::size_t first, std::size_t last) {
        for (std::size_t e = first; e < last; ++e) {
            const std::int32_t* n = mesh.element(e);
            for (std::size_t k = 0; k < per; ++k)
                if (n[k] >= 1 && static_cast<std::uint64_t>(n[k]) <= mesh.nodes)
                    used[static_cast<std::size_t>(n[k] - 1)].store(1, std::memory_order_relaxed);
        }
    });
    std::vector<std::size_t> unused(parts_for(mesh.nodes), 0);
    for_each_share(mesh.nodes, [&](unsigned part, std::size_t first, std::size_t last) {
        for (std::size_t n = first; n < last; ++n) unused[part] += used[n].load(std::memory_order_relaxed) == 0;
    });
    std::size_t total = 0;
    for (std::size_t u : unused) total += u;
    return total;
}

std::vector<Coincident_Node> coincident_nodes(const Mesh_Arrays& mesh, double share) {
    std::vector<Coincident_Node> found;
    if (mesh.nodes < 2) return found;
    const double* xyz = mesh.xyz;
    double low[3], high[3];
    for (int c = 0; c < 3; ++c) low[c] = std::numeric_limits<double>::infinity(), high[c] = -low[c];
    for (std::size_t n = 0; n < mesh.nodes; ++n)
        for (int c = 0; c < 3; ++c) {
            const double v = xyz[n * 3 + static_cast<std::size_t>(c)];
            if (std::isfinite(v)) low[c] = std::min(low[c], v), high[c] = std::max(high[c], v);
        }
    double diagonal = 0;
    for (int c = 0; c < 3; ++c)
        if (low[c] <= high[c]) diagonal = std::hypot(diagonal, high[c] - low[c]);
    const double tolerance = share * diagonal;
    // Cells of 1024 tolerances (still far smaller than any element): a node
    // needs the next cell along an axis only when it lies within a
    // tolerance of that side, which is rare.
    const double cell = tolerance > 0 ? 1024 * tolerance : 1.0;
    auto cell_of = [&](std::size_t n, int c) {
        const double v = xyz[n * 3 + static_cast<std::size_t>(c)];
        const double q = std::isfinite(v) ? std::floor((v - (low[c] <= high[c] ? low[c] : 0)) / cell) : -1;
        return static_cast<std::int64_t>(std::clamp(q, -1.0, 9.0e18));
    };
    auto hash_cell = [](std::int64_t i, std::int64_t j, std::int64_t k) {
        return mix(static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ULL ^
                   mix(static_cast<std::uint64_t>(j) + 0x632BE59BD9B4E019ULL) ^
                   mix(static_cast<std::uint64_t>(k) * 0x85EBCA77C2B2AE63ULL + 1));
    };
    Buckets buckets;
    buckets.fill(mesh.nodes, [&](std::size_t n) { return hash_cell(cell_of(n, 0), cell_of(n, 1), cell_of(n, 2)); });

    std::vector<std::vector<Coincident_Node>> parts(parts_for(mesh.nodes));
    for_each_share(mesh.nodes, [&](unsigned part, std::size_t first, std::size_t last) {
        for (std::size_t n = first; n < last; ++n) {
            const double* p = xyz + n * 3;
            std::int64_t at[3], from[3], to[3];
            for (int c = 0; c < 3; ++c) {
                at[c] = cell_of(n, c);
                const double offset = p[c] - (low[c] <= high[c] ? low[c] : 0) - static_cast<double>(at[c]) * cell;
                from[c] = at[c] - (offset <= tolerance ? 1 : 0);
                to[c] = at[c] + (cell - offset <= tolerance ? 1 : 0);
            }
            std::size_t earliest = n;
            for (std::int64_t i = from[0]; i <= to[0]; ++i)
                for (std::int64_t j = from[1]; j <= to[1]; ++j)
                    for (std::int64_t k = from[2]; k <= to[2]; ++k)
                        buckets.visit(hash_cell(i, j, k), [&](std::uint32_t m) {
                            if (m >= earliest) return;
                            const double* q = xyz + static_cast<std::size_t>(m) * 3;
                            const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
                            if (std::sqrt(dx * dx + dy * dy + dz * dz) < tolerance ||
                                (tolerance == 0 && dx == 0 && dy == 0 && dz == 0))
                                earliest = m;
                        });
            if (earliest < n) parts[part].push_back({n, earliest});
        }
    });
    for (auto& part : parts) found.insert(found.end(), part.begin(), part.end());
    return found;
}

std::vector<Repeated_Element> repeated_elements(const Mesh_Arrays& mesh) {
    std::vector<Repeated_Element> found;
    const int per = std::clamp(mesh.per_element, 0, 8);
    if (mesh.elements < 2 || per == 0) return found;
    // At most eight numbers: an insertion sort.
    auto sorted_nodes = [&](std::size_t e, std::int32_t* out) {
        const std::int32_t* n = mesh.element(e);
        for (int k = 0; k < per; ++k) {
            int at = k;
            while (at > 0 && out[at - 1] > n[k]) {
                out[at] = out[at - 1];
                --at;
            }
            out[at] = n[k];
        }
    };
    // A hash of the node numbers that does not depend on their order: no
    // sorting but where two elements meet in a bucket.
    auto hash_of = [&](std::size_t e) {
        const std::int32_t* n = mesh.element(e);
        std::uint64_t h = 0;
        for (int k = 0; k < per; ++k) h += mix(static_cast<std::uint32_t>(n[k]) + 0x9E3779B97F4A7C15ULL);
        return mix(h);
    };
    Buckets buckets;
    buckets.fill(mesh.elements, hash_of);
    std::vector<std::vector<Repeated_Element>> parts(parts_for(mesh.elements));
    for_each_share(mesh.elements, [&](unsigned part, std::size_t first, std::size_t last) {
        for (std::size_t e = first; e < last; ++e) {
            std::int32_t nodes[8], other[8];
            bool sorted = false;
            std::size_t earliest = e;
            buckets.visit(hash_of(e), [&](std::uint32_t f) {
                if (f >= earliest) return;
                if (!sorted) sorted_nodes(e, nodes), sorted = true;
                sorted_nodes(f, other);
                if (std::equal(nodes, nodes + per, other)) earliest = f;
            });
            if (earliest < e) parts[part].push_back({e, earliest});
        }
    });
    for (auto& part : parts) found.insert(found.end(), part.begin(), part.end());
    return found;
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
