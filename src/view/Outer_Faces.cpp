#include "view/Outer_Faces.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include "base/Parallel.hpp"

namespace a2m {

namespace {

using Key = std::array<std::int32_t, 4>;

Key face_key(const View_Mesh& mesh, std::uint32_t code) {
    const std::int32_t* n = mesh.element(code / 6);
    const int* face = hexahedron_faces[code % 6];
    Key key{n[face[0]], n[face[1]], n[face[2]], n[face[3]]};
    // Four values sorted by a fixed network of five exchanges.
    auto order = [&](int i, int j) {
        if (key[static_cast<std::size_t>(j)] < key[static_cast<std::size_t>(i)])
            std::swap(key[static_cast<std::size_t>(i)], key[static_cast<std::size_t>(j)]);
    };
    order(0, 1), order(2, 3), order(0, 2), order(1, 3), order(1, 2);
    return key;
}

std::int32_t smallest_node(const View_Mesh& mesh, std::uint32_t code) {
    const std::int32_t* n = mesh.element(code / 6);
    const int* face = hexahedron_faces[code % 6];
    return std::min(std::min(n[face[0]], n[face[1]]), std::min(n[face[2]], n[face[3]]));
}

}  // namespace

std::vector<std::uint32_t> outer_faces(const View_Mesh& mesh) {
    std::vector<std::uint32_t> result;
    if (mesh.nodes_per_element != 8 || mesh.node_count() == 0) return result;
    const std::size_t elements = mesh.element_count();
    const auto node_count = static_cast<std::uint64_t>(mesh.node_count());
    const unsigned parts = static_cast<unsigned>(std::min<std::size_t>(parallel::worker_count(), elements / 4096 + 1));
    // Partitions of the node numbers, one per part: every face goes to the
    // partition of its smallest node number, so that the partitions can be
    // matched apart from each other.
    const unsigned partitions = parts;
    auto partition_of = [&](std::int32_t node) {
        return static_cast<unsigned>(static_cast<std::uint64_t>(node - 1) * partitions / node_count);
    };
    auto node_range_begin = [&](unsigned p) {
        return static_cast<std::int32_t>((static_cast<std::uint64_t>(p) * node_count + partitions - 1) / partitions + 1);
    };

    // Pass 1: faces per part and partition.
    std::vector<std::size_t> counts(static_cast<std::size_t>(parts) * partitions, 0);
    std::vector<char> complete(elements, 0);
    parallel::run(parts, [&](unsigned part) {
        // Counted apart from the other threads' counts, copied at the end.
        std::vector<std::size_t> count(partitions, 0);
        const std::size_t first = parallel::share_begin(elements, part, parts);
        const std::size_t last = parallel::share_begin(elements, part + 1, parts);
        for (std::size_t e = first; e < last; ++e) {
            if (!mesh.element_is_complete(e)) continue;
            complete[e] = 1;
            for (std::uint32_t f = 0; f < 6; ++f)
                ++count[partition_of(smallest_node(mesh, static_cast<std::uint32_t>(e * 6 + f)))];
        }
        std::copy(count.begin(), count.end(), counts.begin() + static_cast<std::ptrdiff_t>(part) * partitions);
    });
    // Places: partition by partition, and within one in part order.
    std::vector<std::size_t> place(counts.size());
    std::vector<std::size_t> partition_begin(partitions + 1, 0);
    std::size_t total = 0;
    for (unsigned p = 0; p < partitions; ++p) {
        partition_begin[p] = total;
        for (unsigned part = 0; part < parts; ++part) {
            place[static_cast<std::size_t>(part) * partitions + p] = total;
            total += counts[static_cast<std::size_t>(part) * partitions + p];
        }
    }
    partition_begin[partitions] = total;

    // Pass 2: every face of a complete element into its partition.
    // Not set first: pass 2 writes every entry, its threads touching the
    // fresh pages at the same time.
    std::unique_ptr<std::uint32_t[]> faces(new std::uint32_t[total]);
    parallel::run(parts, [&](unsigned part) {
        std::vector<std::size_t> next(place.begin() + static_cast<std::ptrdiff_t>(part) * partitions,
                                      place.begin() + static_cast<std::ptrdiff_t>(part + 1) * partitions);
        const std::size_t first = parallel::share_begin(elements, part, parts);
        const std::size_t last = parallel::share_begin(elements, part + 1, parts);
        for (std::size_t e = first; e < last; ++e) {
            if (!complete[e]) continue;
            for (std::uint32_t f = 0; f < 6; ++f) {
                const auto code = static_cast<std::uint32_t>(e * 6 + f);
                faces[next[partition_of(smallest_node(mesh, code))]++] = code;
            }
        }
    });

    // Pass 3: in each partition, faces bucketed by their smallest node
    // number (a counting sort), then the few faces of a bucket compared by
    // their other three node numbers. A face met once is an outer face.
    std::vector<std::vector<std::uint32_t>> found(partitions);
    parallel::run(partitions, [&](unsigned p) {
        const std::size_t begin = partition_begin[p], end = partition_begin[p + 1];
        if (begin == end) return;
        const std::int32_t low = node_range_begin(p);
        const std::int32_t high = node_range_begin(p + 1);  // one past the last
        std::vector<std::uint32_t> bucket_begin(static_cast<std::size_t>(high - low) + 1, 0);
        for (std::size_t i = begin; i < end; ++i)
            ++bucket_begin[static_cast<std::size_t>(smallest_node(mesh, faces[i]) - low) + 1];
        for (std::size_t b = 1; b < bucket_begin.size(); ++b) bucket_begin[b] += bucket_begin[b - 1];
        std::vector<std::uint32_t> sorted(end - begin);
        {
            std::vector<std::uint32_t> next(bucket_begin.begin(), bucket_begin.end() - 1);
            for (std::size_t i = begin; i < end; ++i)
                sorted[next[static_cast<std::size_t>(smallest_node(mesh, faces[i]) - low)]++] = faces[i];
        }
        std::vector<std::pair<Key, std::uint32_t>> bucket;
        auto& out = found[p];
        for (std::size_t b = 0; b + 1 < bucket_begin.size(); ++b) {
            const std::uint32_t from = bucket_begin[b], to = bucket_begin[b + 1];
            if (to - from == 1) {
                out.push_back(sorted[from]);
                continue;
            }
            bucket.clear();
            for (std::uint32_t i = from; i < to; ++i) bucket.emplace_back(face_key(mesh, sorted[i]), sorted[i]);
            std::sort(bucket.begin(), bucket.end());
            for (std::size_t i = 0; i < bucket.size();) {
                std::size_t j = i + 1;
                while (j < bucket.size() && bucket[j].first == bucket[i].first) ++j;
                if (j - i == 1) out.push_back(bucket[i].second);
                i = j;
            }
        }
    });
    std::size_t outer = 0;
    for (const auto& part : found) outer += part.size();
    result.reserve(outer);
    for (const auto& part : found) result.insert(result.end(), part.begin(), part.end());
    return result;
}

}  // namespace a2m
