#include "check/Quality_Section.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/Parallel.hpp"
#include "check/Node_Checks.hpp"
#include "check/Quality_Statistics.hpp"

namespace a2m::check {

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string percent(std::size_t part, std::size_t whole) {
    if (whole == 0) return "0.0 %";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

// An element among the worst: its scaled Jacobian and its record.
struct Ranked {
    double value;
    std::size_t record;
    bool operator<(const Ranked& other) const {
        return value < other.value || (value == other.value && record < other.record);
    }
};

void keep_worst(std::vector<Ranked>& worst, Ranked candidate) {
    if (worst.size() == static_cast<std::size_t>(worst_named) && !(candidate < worst.back())) return;
    worst.insert(std::upper_bound(worst.begin(), worst.end(), candidate), candidate);
    if (worst.size() > static_cast<std::size_t>(worst_named)) worst.pop_back();
}

// What one share of the elements gives.
struct Share {
    std::size_t measured = 0, node_zero = 0, collapsed = 0, invalid = 0, corner_negative = 0;
    std::size_t first_node_zero = SIZE_MAX, first_collapsed = SIZE_MAX;
    std::size_t outside[most_measures] = {};
    std::vector<Ranked> worst_invalid, worst_corner_negative;
};

template <class Each>
void for_each_share(std::size_t count, unsigned parts, const Each& each) {
    parallel::run(parts, [&](unsigned part) {
        each(part, parallel::share_begin(count, part, parts), parallel::share_begin(count, part + 1, parts));
    });
}

// Within rounding of a bound counts as within: the measures of a unit
// cube come out a few units of the last place above 1.
constexpr double bound_slack = 1.0e-12;

bool outside_range(const Measure_Info& info, double value) {
    if (!info.has_range) return false;
    const double low = info.low - bound_slack * std::fabs(info.low);
    const double high = info.high + bound_slack * std::fabs(info.high);
    return !(value >= low && value <= high);
}

}  // namespace

void print_quality_section(const Run_Context& run, const Mesh_Arrays& mesh, const Mesh_Names& names) {
    run.progress("    Checking the mesh as written....");
    const std::span<const Measure_Info> info = measures_of(mesh.per_element);
    const int measure_count = static_cast<int>(info.size());
    const std::size_t elements = mesh.per_element == 0 ? 0 : mesh.elements;
    const unsigned parts = static_cast<unsigned>(
        std::max<std::size_t>(1, std::min<std::size_t>(parallel::worker_count(), elements / 16384 + 1)));

    // One pass over the elements for every count, the first measure's
    // values kept for its quartiles; each further measure's quartiles take
    // a pass of that measure alone into the same table.
    std::vector<double> values(elements);
    std::vector<Share> shares(parts);
    for_each_share(elements, parts, [&](unsigned part, std::size_t first, std::size_t last) {
        Share& s = shares[part];
        for (std::size_t e = first; e < last; ++e) {
            if (is_collapsed(mesh, e) && s.collapsed++ == 0) s.first_collapsed = e;
            if (!mesh.is_complete(e)) {
                if (s.node_zero++ == 0) s.first_node_zero = e;
                values[e] = std::nan("");
                continue;
            }
            const Element_Quality q = element_quality(mesh, e);
            ++s.measured;
            for (int k = 0; k < measure_count; ++k)
                s.outside[k] += outside_range(info[static_cast<std::size_t>(k)], q.value[k]);
            values[e] = q.value[0];
            if (q.validity == Validity::invalid) ++s.invalid, keep_worst(s.worst_invalid, {q.value[0], e});
            else if (q.validity == Validity::corner_negative)
                ++s.corner_negative, keep_worst(s.worst_corner_negative, {q.value[0], e});
        }
    });
    Share all;
    for (const Share& s : shares) {
        all.measured += s.measured, all.invalid += s.invalid, all.corner_negative += s.corner_negative;
        if (s.node_zero > 0 && all.node_zero == 0) all.first_node_zero = s.first_node_zero;
        if (s.collapsed > 0 && all.collapsed == 0) all.first_collapsed = s.first_collapsed;
        all.node_zero += s.node_zero, all.collapsed += s.collapsed;
        for (int k = 0; k < measure_count; ++k) all.outside[k] += s.outside[k];
        for (const Ranked& r : s.worst_invalid) keep_worst(all.worst_invalid, r);
        for (const Ranked& r : s.worst_corner_negative) keep_worst(all.worst_corner_negative, r);
    }

    const char* shape = mesh.per_element == 8 ? "hexahedra" : "quadrilaterals";
    run.progress("    Element quality of " +
                 plural(all.measured, mesh.per_element == 8 ? "hexahedron" : "quadrilateral", shape) +
                 " (minimum, quartiles, maximum; outside the acceptable range):");
    for (int k = 0; k < measure_count && all.measured > 0; ++k) {
        if (k > 0) {
            for_each_share(elements, parts, [&](unsigned, std::size_t first, std::size_t last) {
                for (std::size_t e = first; e < last; ++e)
                    values[e] = mesh.is_complete(e) ? element_measure(mesh, e, k) : std::nan("");
            });
        }
        if (all.measured < elements)
            values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
                         values.end());
        const Measure_Summary s = summarise(values);
        values.resize(elements);
        const Measure_Info& m = info[static_cast<std::size_t>(k)];
        std::string line = "    " + std::string(m.title) + ":";
        line = line + std::string(line.size() < 27 ? 27 - line.size() : 1, ' ');
        for (double v : {s.minimum, s.lower_quartile, s.median, s.upper_quartile, s.maximum})
            line += padded(number(v), 13);
        if (m.has_range) {
            line +=
                (m.high > 1e299 ? "   below " + number(m.low) : "   outside " + number(m.low) + " to " + number(m.high)) +
                ": " + std::to_string(all.outside[k]) + " (" + percent(all.outside[k], all.measured) + ")";
        }
        run.progress(line);
    }
    std::vector<double>().swap(values);

    auto name_worst = [&](const std::vector<Ranked>& worst) {
        for (const Ranked& r : worst)
            run.progress("      element " + names.element(r.record) + " (record " + std::to_string(r.record + 1) +
                         "): scaled Jacobian " + number(r.value));
    };
    run.progress("    Invalid elements (Jacobian not positive at a Gauss point): " + std::to_string(all.invalid));
    name_worst(all.worst_invalid);
    run.progress("    Corner-negative elements (valid, Jacobian not positive at a corner): " +
                 std::to_string(all.corner_negative));
    name_worst(all.worst_corner_negative);

    const std::size_t unused = mesh.per_element == 0 ? mesh.nodes : count_unused_nodes(mesh);
    run.progress("    Nodes that no element uses: " + std::to_string(unused) + " of " + std::to_string(mesh.nodes) +
                 " (" + percent(unused, mesh.nodes) + ")");

    const std::vector<Coincident_Node> coincident = coincident_nodes(mesh, coincidence_share);
    run.progress("    Nodes at an earlier node (closer than 1e-10 of the model's diagonal): " +
                 std::to_string(coincident.size()));
    {
        // By the instances of the two nodes.
        std::map<std::pair<std::string, std::string>, std::size_t> by_instances;
        std::vector<std::pair<std::string, std::string>> order;
        for (const Coincident_Node& c : coincident) {
            auto key = std::make_pair(names.node_instance(c.node), names.node_instance(c.earlier));
            if (by_instances[key]++ == 0) order.push_back(key);
        }
        const bool named = !(by_instances.size() == 1 && order[0].first.empty() && order[0].second.empty());
        for (std::size_t k = 0; k < order.size() && named && k < 10; ++k) {
            const auto& key = order[k];
            auto instance = [](const std::string& name) { return name.empty() ? std::string("the assembly") : name; };
            run.progress("      " + std::to_string(by_instances[key]) + " of " + instance(key.first) +
                         (key.first == key.second ? " among themselves" : " at nodes of " + instance(key.second)));
        }
        if (named && order.size() > 10)
            run.progress("      and " +
                         plural(order.size() - 10, "further pair of instances", "further pairs of instances"));
        if (!coincident.empty())
            run.progress("      the first: node record " + std::to_string(coincident[0].node + 1) + " at node record " +
                         std::to_string(coincident[0].earlier + 1));
    }

    const std::vector<Repeated_Element> repeated = repeated_elements(mesh);
    std::string repeated_line = "    Elements with the nodes of an earlier element: " + std::to_string(repeated.size());
    if (!repeated.empty())
        repeated_line += " (the first: element " + names.element(repeated[0].element) + " repeats element " +
                         names.element(repeated[0].earlier) + ")";
    run.progress(repeated_line);
    run.progress("    Elements with node number 0: " + std::to_string(all.node_zero));
    run.progress("    Collapsed elements (a node named twice): " + std::to_string(all.collapsed));

    if (all.invalid > 0)
        run.note(plural(all.invalid, "element is", "elements are") +
                 " invalid: the Jacobian is not positive at a Gauss point (the worst: element " +
                 names.element(all.worst_invalid[0].record) + ")");
    if (all.node_zero > 0)
        run.note(plural(all.node_zero, "element names", "elements name") + " node number 0 (the first: element " +
                 names.element(all.first_node_zero) + ")");
    if (all.collapsed > 0)
        run.note(plural(all.collapsed, "element names", "elements name") + " one node twice (the first: element " +
                 names.element(all.first_collapsed) + ")");
}

}  // namespace a2m::check
