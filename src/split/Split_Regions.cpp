/*
 * Joins the nodes of each taken element into union-find sets, marks the sets that hold a shape not
 * kept, then gives each taken element its set's mark. When the taken elements are all of one kind,
 * no sets are built.
 */
#include "split/Split_Regions.hpp"

#include "split/Reference_Shapes.hpp"

namespace a2m::split {

namespace {

// Halves the path while climbing, which rewrites `parent` but changes no node's root.
std::uint32_t root(std::vector<std::uint32_t>& parent, std::uint32_t n) {
    while (parent[n] != n) {
        parent[n] = parent[parent[n]];
        n = parent[n];
    }
    return n;
}

}  // namespace

std::vector<std::uint8_t> elements_to_split(const Region_Input& input) {
    const auto& shapes = *input.shapes;
    const auto& begin = *input.begin;
    const auto& nodes = *input.nodes;
    const auto& taken = *input.taken;
    const std::size_t count = shapes.size();
    std::vector<std::uint8_t> split(count, 0);
    bool any_kept = false, any_other = false;
    for (std::size_t e = 0; e < count; ++e) {
        if (!taken[e]) continue;
        (kept_shape(shapes[e]) ? any_kept : any_other) = true;
    }
    if (!any_other) return split;
    if (!any_kept) {
        for (std::size_t e = 0; e < count; ++e) split[e] = taken[e];
        return split;
    }
    // Regions as sets of nodes joined by the elements.
    std::vector<std::uint32_t> parent(input.node_count);
    for (std::size_t n = 0; n < parent.size(); ++n) parent[n] = static_cast<std::uint32_t>(n);
    for (std::size_t e = 0; e < count; ++e) {
        if (!taken[e]) continue;
        // A taken element needs at least one node here. `first` stays a root throughout, since
        // only other roots are hung below it.
        const std::uint32_t first = root(parent, nodes[begin[e]]);
        for (std::uint64_t k = begin[e] + 1; k < begin[e + 1]; ++k) {
            const std::uint32_t other = root(parent, nodes[k]);
            if (other != first) parent[other] = first;
        }
    }
    std::vector<std::uint8_t> region_splits(input.node_count, 0);
    // Marks wait until all joins are done, as a later join can demote a root. Kept element {0,1}
    // and other element {1,2} share root 0, so both split.
    for (std::size_t e = 0; e < count; ++e)
        if (taken[e] && !kept_shape(shapes[e])) region_splits[root(parent, nodes[begin[e]])] = 1;
    for (std::size_t e = 0; e < count; ++e)
        if (taken[e]) split[e] = region_splits[root(parent, nodes[begin[e]])];
    return split;
}

}  // namespace a2m::split
