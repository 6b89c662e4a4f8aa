/*
 * Prints the quality section of a mesh report from element records that several workers read in
 * blocks. One main pass fills a Share per worker, along with the used nodes, the keys for repeated
 * elements and the windows about the quartiles; the Shares are then merged in one thread. Where
 * the windows do not settle the quartiles, further passes narrow them down through floats.
 * Repeated elements and then coincident nodes are dealt with after the main pass, and the notes
 * come last. Ties go to the smaller record, so the extremes and the worst elements do not depend
 * on which worker took which block.
 */
#include "check/Quality_Section.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"
#include "check/Key_Sort.hpp"
#include "check/Node_Checks.hpp"
#include "check/Quality_Statistics.hpp"

namespace a2m::check {

namespace {

// Six significant digits: 0.1234567 gives 0.123457. The table prints with this, and find_quartiles
// compares these texts to tell whether two values print alike, so both have to keep using the same
// format.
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

// The test for an empty whole comes first because the quotient would otherwise be 0/0. One of 8
// gives "12.5 %".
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
    // The record breaks ties: of {0.2, 7} and {0.2, 3} the one with record 3 comes first. Merged
    // lists therefore come out the same in whatever order the candidates arrive.
    bool operator<(const Ranked& other) const {
        return value < other.value || (value == other.value && record < other.record);
    }
};

// The list stays sorted with the smallest value, the worst, in front. It grows by one before the
// last entry is dropped, so its length never stays above worst_named.
void insert_worst(std::vector<Ranked>& worst, Ranked candidate) {
    worst.insert(std::upper_bound(worst.begin(), worst.end(), candidate), candidate);
    if (worst.size() > static_cast<std::size_t>(worst_named)) worst.pop_back();
}

// Most candidates are no worse than the ten kept: passed by at once.
inline void keep_worst(std::vector<Ranked>& worst, Ranked candidate) {
    if (worst.size() < static_cast<std::size_t>(worst_named) || candidate < worst.back())
        insert_worst(worst, candidate);
}

// What the parts of the pass over the elements give: counts, the first
// element of a kind and the extremes of each measure by record.
struct Share {
    std::size_t measured = 0, node_zero = 0, collapsed = 0, invalid = 0, corner_negative = 0;
    std::size_t first_node_zero = SIZE_MAX, first_collapsed = SIZE_MAX;
    std::size_t outside[most_measures] = {};
    Ranked lowest[most_measures], highest[most_measures];
    std::vector<Ranked> worst_invalid, worst_corner_negative;
    Share() {
        // SIZE_MAX as the record marks an extreme that is not yet set, since the 0 beside it is a
        // value that a measure could take. keep_lowest and keep_highest accept any candidate while
        // they see this mark.
        for (int k = 0; k < most_measures; ++k) lowest[k] = highest[k] = {0, SIZE_MAX};
    }
};

// The smaller and the larger of two values by record order among equals:
// the first of the smallest and of the largest, as a pass in record order
// finds them.
void keep_lowest(Ranked& kept, Ranked candidate) {
    if (kept.record == SIZE_MAX || candidate.value < kept.value ||
        (candidate.value == kept.value && candidate.record < kept.record))
        kept = candidate;
}
// Among equal values the smaller record wins here too: {0.9, 12} followed by {0.9, 5} leaves
// record 5. Taking the greatest by Ranked's own operator would keep record 12.
void keep_highest(Ranked& kept, Ranked candidate) {
    if (kept.record == SIZE_MAX || kept.value < candidate.value ||
        (candidate.value == kept.value && candidate.record < kept.record))
        kept = candidate;
}

// Records read and handled a block at a time; the blocks claimed by the
// workers from a shared counter.
constexpr std::size_t block_records = 4096;

// Calls each(part, first, block) for every block of element records, `block`
// holding the records from `first` on with the node coordinates of `mesh`.
// A block that cannot be read ends the run with a report once the workers
// have stopped.
template <class Each>
void for_each_block(const Mesh_Arrays& mesh, const Element_Records& records, unsigned parts, const Each& each) {
    // Rounded up so that a short last block counts: 10000 elements give 3 blocks, the last of 1808
    // records. As `each` runs in several workers at once, it has to keep its results by part or in
    // something made for sharing.
    const std::size_t blocks = (mesh.elements + block_records - 1) / block_records;
    const auto per = static_cast<std::size_t>(mesh.per_element);
    std::atomic<std::size_t> next{0};
    std::vector<std::string> failures(parts);
    parallel::run(parts, [&](unsigned part) {
        std::vector<std::int32_t> nodes(block_records * per);
        // The block numbers that one worker receives rise, so the first element of a kind that a
        // part meets is also its smallest record. The main pass relies on this for first_collapsed
        // and first_node_zero.
        for (std::size_t b = next.fetch_add(1); b < blocks; b = next.fetch_add(1)) {
            const std::size_t first = b * block_records, last = std::min(mesh.elements, first + block_records);
            if (!records.read(first, last, nodes.data(), failures[part])) {
                // Setting the counter to the end keeps the other workers from claiming further
                // blocks; those already in hand are finished. Each part writes its own failure
                // text, so this needs no lock.
                next.store(blocks);
                return;
            }
            // The copy presents only this block, so an element index in it counts from 0, and
            // `first` plus that index is the record in the whole mesh. The next block overwrites
            // `nodes`, so `each` must not keep a pointer into it.
            Mesh_Arrays block = mesh;
            block.element_nodes = nodes.data();
            block.elements = last - first;
            each(part, first, block);
        }
    });
    for (const std::string& failure : failures)
        if (!failure.empty()) Runtime_Error(failure, "reading the mesh back");
}

// Within rounding of a bound counts as within: the measures of a unit
// cube come out a few units of the last place above 1.
constexpr double bound_slack = 1.0e-12;

// The slack is relative to the bound: a high bound of 1 admits values up to 1 + 1e-12, a bound of
// 0 has no slack. The negated test makes a NaN count as outside.
bool outside_range(const Measure_Info& info, double value) {
    if (!info.has_range) return false;
    const double low = info.low - bound_slack * std::fabs(info.low);
    const double high = info.high + bound_slack * std::fabs(info.high);
    return !(value >= low && value <= high);
}

// The quartiles of every measure: the rounds over the measures' rank
// floats, one pass over the element records each. The values of one float may print two ways
// (a last digit of the six rounds up or down within it): the last round
// also counts, for each float it may find that does, its values that print
// the lower way, which gives the quartile's text. Where even that is not
// known (a float beyond the finite ones or below the normal ones), the
// values of the quartile's float come from one more pass.
void find_quartiles(const Mesh_Arrays& mesh, const Element_Records& records, unsigned parts, int measure_count,
                    std::size_t measured, Measure_Summary (&summary)[most_measures]) {
    Rank_Rounds rounds(measure_count, parts);
    constexpr std::size_t digits = Rank_Rounds::last_digits;
    const auto quartiles = static_cast<std::size_t>(measure_count) * 3;
    // For each measure, quartile and last digit: the text of the float's
    // lower values where they print two ways, else empty.
    std::vector<std::string> lower_text;
    std::vector<std::vector<std::uint32_t>> lower_count;
    while (rounds.counting()) {
        const bool last = rounds.last_round();
        if (last) {
            // Before the round ends it is known only which floats the quartile may be, one for
            // each last digit, so a text is prepared for each of them. The entry lies at (k * 3 +
            // q) * digits + d: measure 1 and quartile 2 start at 5 * digits.
            lower_text.assign(quartiles * digits, std::string());
            for (int k = 0; k < measure_count; ++k)
                for (int q = 0; q < 3; ++q)
                    for (std::uint32_t d = 0; d < digits; ++d) {
                        double low = 0, high = 0;
                        if (!values_of_float(rounds.last_round_float(k, q, d), low, high)) continue;
                        std::string text = number(low);
                        if (text != number(high))
                            lower_text[(static_cast<std::size_t>(k) * 3 + static_cast<std::size_t>(q)) * digits + d] =
                                std::move(text);
                    }
            lower_count.assign(parts, std::vector<std::uint32_t>(quartiles * digits, 0));
        }
        // The measures are worked out anew in every round instead of being kept, so memory does
        // not grow with their number. The rounds fit together only if an element gives the same
        // values in each pass.
        for_each_block(mesh, records, parts, [&](unsigned part, std::size_t, const Mesh_Arrays& block) {
            double values[most_measures];
            for (std::size_t j = 0; j < block.elements; ++j) {
                if (!block.is_complete(j)) continue;
                element_measures(block, j, values);
                for (int k = 0; k < measure_count; ++k) {
                    const float f = rank_float(values[k]);
                    rounds.count(part, k, f);
                    if (!last) continue;
                    for (int q = 0; q < 3; ++q) {
                        const int d = rounds.last_digit(k, q, f);
                        if (d < 0) continue;
                        const std::size_t at = (static_cast<std::size_t>(k) * 3 + static_cast<std::size_t>(q)) * digits +
                                               static_cast<std::size_t>(d);
                        // Turning a value into text is slow beside the count, so it is done only
                        // for floats that print two ways. The counts are kept by part and added up
                        // after the rounds.
                        if (!lower_text[at].empty() && number(values[k]) == lower_text[at]) ++lower_count[part][at];
                    }
                }
            }
        });
        // The counts of all parts have to be in before the round is closed, so this waits until
        // the pass over the blocks has returned. The loop then asks whether another round is
        // needed.
        rounds.end_round(measured);
    }
    struct Open {
        int measure;
        double* quartile;
        Float_Rank rank;
        std::uint32_t order;
    };
    std::vector<Open> open;
    for (int k = 0; k < measure_count; ++k) {
        double* quartile[3] = {&summary[k].lower_quartile, &summary[k].median, &summary[k].upper_quartile};
        for (int q = 0; q < 3; ++q) {
            const Float_Rank rank = rounds.quartile(k, q);
            double low = 0, high = 0;
            const bool interval = values_of_float(rank.value, low, high);
            const std::size_t at = (static_cast<std::size_t>(k) * 3 + static_cast<std::size_t>(q)) * digits +
                                   (Rank_Rounds::order_of(rank.value) & (digits - 1));
            // The rank within the float counts from 1: with 3 lower values, ranks 1 to 3 give
            // `low` and rank 4 gives `high`. Either is an end of the float's interval and not an
            // element's own value, so the quartile is meant for printing at six digits, not for
            // further arithmetic.
            if (interval && !lower_text[at].empty()) {
                // The lower values first: the quartile prints as they do
                // when its rank is among them.
                std::size_t lower = 0;
                for (const auto& part : lower_count) lower += part[at];
                *quartile[q] = rank.rank_in_float <= lower ? low : high;
            } else if (interval && number(low) == number(high)) {
                // Every value of the float prints as the float does.
                *quartile[q] = static_cast<double>(rank.value);
            } else open.push_back({k, quartile[q], rank, Rank_Rounds::order_of(rank.value)});
        }
    }
    if (open.empty()) return;
    // Each part gathers into its own lists, one for each open quartile. The order in which they
    // are joined later does not matter, because select_value picks by rank among the values of
    // that one float.
    std::vector<std::vector<std::vector<double>>> found(parts, std::vector<std::vector<double>>(open.size()));
    for_each_block(mesh, records, parts, [&](unsigned part, std::size_t, const Mesh_Arrays& block) {
        double values[most_measures];
        for (std::size_t j = 0; j < block.elements; ++j) {
            if (!block.is_complete(j)) continue;
            element_measures(block, j, values);
            for (std::size_t o = 0; o < open.size(); ++o) {
                const double v = values[open[o].measure];
                if (Rank_Rounds::order_of(rank_float(v)) == open[o].order) found[part][o].push_back(v);
            }
        }
    });
    for (std::size_t o = 0; o < open.size(); ++o) {
        std::vector<double> values;
        for (auto& part : found) values.insert(values.end(), part[o].begin(), part[o].end());
        *open[o].quartile = select_value(values, open[o].rank.rank_in_float);
    }
}

// Up to this many elements the quartiles' windows hold every value.
constexpr std::size_t whole_window_elements = std::size_t{1} << 15;

// The measures of a sample of the complete elements: runs of a few records
// spread evenly over the element records (a quarter of them at most).
std::vector<std::vector<double>> sample_measures(const Mesh_Arrays& mesh, const Element_Records& records,
                                                 int measure_count) {
    constexpr std::size_t run = 4, most_runs = std::size_t{1} << 15;
    // One run of 4 records for every 16 elements or more, so runs do not overlap and the last one
    // ends within the records. 100000 elements give 6250 runs, which is 25000 records; from 524288
    // elements on the number stays at 32768 runs.
    const std::size_t runs = std::min(most_runs, mesh.elements / (4 * run));
    const auto per = static_cast<std::size_t>(mesh.per_element);
    const unsigned parts =
        static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(parallel::worker_count(), runs / 1024 + 1)));
    std::vector<std::vector<std::vector<double>>> found(parts, std::vector<std::vector<double>>(
                                                                   static_cast<std::size_t>(measure_count)));
    std::vector<std::string> failures(parts);
    parallel::run(parts, [&](unsigned part) {
        std::vector<std::int32_t> nodes(run * per);
        for (std::size_t c = parallel::share_begin(runs, part, parts); c < parallel::share_begin(runs, part + 1, parts);
             ++c) {
            // Multiplying before dividing spreads the remainder over the whole mesh. With 100008
            // elements and 6250 runs, the last run, 6249, starts at record 99991.
            const std::size_t first = c * mesh.elements / runs;
            if (!records.read(first, first + run, nodes.data(), failures[part])) return;
            Mesh_Arrays block = mesh;
            block.element_nodes = nodes.data();
            block.elements = run;
            double values[most_measures];
            for (std::size_t j = 0; j < run; ++j) {
                if (!block.is_complete(j)) continue;
                element_measures(block, j, values);
                for (int k = 0; k < measure_count; ++k) found[part][static_cast<std::size_t>(k)].push_back(values[k]);
            }
        }
    });
    for (const std::string& failure : failures)
        if (!failure.empty()) Runtime_Error(failure, "reading the mesh back");
    std::vector<std::vector<double>> sample(static_cast<std::size_t>(measure_count));
    for (auto& part : found)
        for (std::size_t k = 0; k < sample.size(); ++k)
            sample[k].insert(sample[k].end(), part[k].begin(), part[k].end());
    return sample;
}

}  // namespace

// Wraps the arrays as records so that both forms go through the same report. The temporary lives
// until the call returns, which is as long as the records are read.
void print_quality_section(const Run_Context& run, const Mesh_Arrays& mesh, const Mesh_Names& names) {
    print_quality_section(run, mesh, Array_Records(mesh), names);
}

void print_quality_section(const Run_Context& run, const Mesh_Arrays& nodes, const Element_Records& records,
                           const Mesh_Names& names, const std::vector<Coincident_Node>* found_coincident) {
    run.progress("    Checking the mesh as written....");
    // A copy, because the element count may be set to 0: without nodes per element the passes then
    // find no block to read.
    Mesh_Arrays mesh = nodes;
    if (mesh.per_element == 0) mesh.elements = 0;
    const std::span<const Measure_Info> info = measures_of(mesh.per_element);
    const int measure_count = static_cast<int>(info.size());
    const std::size_t elements = mesh.elements;
    // The number of parts grows with the mesh: 100000 elements give at most 7, as 100000 / 16384
    // is 6, and fewer than 16384 elements are handled by one worker.
    const unsigned parts = static_cast<unsigned>(
        std::max<std::size_t>(1, std::min<std::size_t>(parallel::worker_count(), elements / 16384 + 1)));

    // One pass over the element records for every count, the extremes of
    // every measure, the used nodes, the keys of the repeated elements and
    // the values about the quartiles, placed by a sample of the elements.
    const bool whole = elements <= whole_window_elements;
    std::vector<std::vector<double>> sample(static_cast<std::size_t>(measure_count));
    if (!whole) sample = sample_measures(mesh, records, measure_count);
    Quartile_Windows windows(sample, whole, parts, elements);
    // The sample is of use only for placing the windows. Swapping it with an empty vector gives
    // its memory back before the main pass, which clear() alone would not promise.
    std::vector<std::vector<double>>().swap(sample);
    std::vector<Share> shares(parts);
    Used_Nodes used(mesh.nodes);
    const int key_bits = position_bits(elements);
    // A repeat takes at least two elements. Otherwise the buckets are made for 0 keys, and neither
    // place nor sorted is called on them.
    const bool repeats = elements >= 2 && mesh.per_element > 0;
    Key_Buckets key_buckets(parts, repeats ? elements : 0);
    auto element_key = [&](std::size_t e, const std::int32_t* n) {
        return position_key(node_set_hash(n, mesh.per_element), e, key_bits);
    };
    for_each_block(mesh, records, parts, [&](unsigned part, std::size_t first, const Mesh_Arrays& block) {
        Share& s = shares[part];
        for (std::size_t j = 0; j < block.elements; ++j) {
            const std::size_t e = first + j;
            const std::int32_t* n = block.element(j);
            // Nodes and keys are taken before the test for completeness, so an incomplete element
            // still marks its nodes as used and still takes part in the search for repeats. It is
            // left out of the measures and the validity counts only.
            used.mark(n, block.per_element);
            if (repeats) key_buckets.place(part, element_key(e, n));
            // The count rises only when the test holds, and its old value of 0 tells that this is
            // the part's first such element.
            if (is_collapsed(block, j) && s.collapsed++ == 0) s.first_collapsed = e;
            if (!block.is_complete(j)) {
                if (s.node_zero++ == 0) s.first_node_zero = e;
                continue;
            }
            const Element_Quality q = element_quality(block, j);
            ++s.measured;
            for (int k = 0; k < measure_count; ++k) {
                s.outside[k] += outside_range(info[static_cast<std::size_t>(k)], q.value[k]);
                keep_lowest(s.lowest[k], {q.value[k], e});
                keep_highest(s.highest[k], {q.value[k], e});
                windows.add(part, k, q.value[k]);
            }
            // value[0] is the scaled Jacobian that the lists are sorted by and name_worst prints.
            // An invalid element is not counted as corner-negative as well.
            if (q.validity == Validity::invalid) ++s.invalid, keep_worst(s.worst_invalid, {q.value[0], e});
            else if (q.validity == Validity::corner_negative)
                ++s.corner_negative, keep_worst(s.worst_corner_negative, {q.value[0], e});
        }
    });
    Share all;
    for (const Share& s : shares) {
        all.measured += s.measured, all.invalid += s.invalid, all.corner_negative += s.corner_negative;
        all.first_node_zero = std::min(all.first_node_zero, s.first_node_zero);
        all.first_collapsed = std::min(all.first_collapsed, s.first_collapsed);
        all.node_zero += s.node_zero, all.collapsed += s.collapsed;
        for (int k = 0; k < measure_count; ++k) {
            all.outside[k] += s.outside[k];
            // A part that met no complete element still holds the value 0 with record SIZE_MAX.
            // Without this test that 0 would replace a true lowest value of 0.3.
            if (s.lowest[k].record != SIZE_MAX) keep_lowest(all.lowest[k], s.lowest[k]);
            if (s.highest[k].record != SIZE_MAX) keep_highest(all.highest[k], s.highest[k]);
        }
        for (const Ranked& r : s.worst_invalid) keep_worst(all.worst_invalid, r);
        for (const Ranked& r : s.worst_corner_negative) keep_worst(all.worst_corner_negative, r);
    }

    const char* shape = mesh.per_element == 8 ? "hexahedra" : "quadrilaterals";
    run.progress("    Element quality of " +
                 plural(all.measured, mesh.per_element == 8 ? "hexahedron" : "quadrilateral", shape) +
                 " (minimum, quartiles, maximum; outside the acceptable range):");
    Measure_Summary summary[most_measures];
    // The windows come first because they need no further reading, whereas find_quartiles goes
    // over all the records again. The minimum and maximum are exact already and are filled in from
    // the merged Share below.
    if (all.measured > 0 && !windows.find(all.measured, summary))
        find_quartiles(mesh, records, parts, measure_count, all.measured, summary);
    for (int k = 0; k < measure_count && all.measured > 0; ++k) {
        Measure_Summary& s = summary[k];
        s.minimum = all.lowest[k].value;
        s.maximum = all.highest[k].value;
        const Measure_Info& m = info[static_cast<std::size_t>(k)];
        std::string line = "    " + std::string(m.title) + ":";
        // The figures start at the same column: a title of 10 characters makes 15 with indent and
        // colon, so 12 spaces follow. A title too long for the column still gets one space.
        line = line + std::string(line.size() < 27 ? 27 - line.size() : 1, ' ');
        for (double v : {s.minimum, s.lower_quartile, s.median, s.upper_quartile, s.maximum})
            line += padded(number(v), 13);
        if (m.has_range) {
            // A high bound above 1e299 is treated as no upper limit, so the line names the low
            // bound alone.
            line +=
                (m.high > 1e299 ? "   below " + number(m.low) : "   outside " + number(m.low) + " to " + number(m.high)) +
                ": " + std::to_string(all.outside[k]) + " (" + percent(all.outside[k], all.measured) + ")";
        }
        run.progress(line);
    }

    const std::size_t unused = mesh.per_element == 0 ? mesh.nodes : used.unused();
    // The repeated elements first: their keys go before the coincident
    // nodes' are made.
    std::vector<Repeated_Element> repeated;
    {
        std::mutex failure_lock;
        std::string failure;
        // `keys` is only a view, so the buckets are released after the search has finished with
        // it.
        const std::span<const std::uint64_t> keys = repeats ? key_buckets.sorted() : std::span<const std::uint64_t>();
        repeated = repeated_elements(keys, mesh.per_element, [&](std::size_t e, std::int32_t* out) {
            std::string failed;
            // A failed read leaves zeros in `out`, so the search goes on with defined values. The
            // failure is reported only after the search, and the lock lets several threads call
            // this reader while one failure text is kept.
            if (records.read(e, e + 1, out, failed)) return;
            std::fill(out, out + mesh.per_element, 0);
            const std::lock_guard<std::mutex> lock(failure_lock);
            if (failure.empty()) failure = failed;
        });
        key_buckets.release();
        if (!failure.empty()) Runtime_Error(failure, "reading the mesh back");
    }

    auto name_worst = [&](const std::vector<Ranked>& worst) {
        // Records count from 0 in the code and from 1 in the printed lines, hence the + 1.
        for (const Ranked& r : worst)
            run.progress("      element " + names.element(r.record) + " (record " + std::to_string(r.record + 1) +
                         "): scaled Jacobian " + number(r.value));
    };
    run.progress("    Invalid elements (Jacobian not positive at a Gauss point): " + std::to_string(all.invalid));
    name_worst(all.worst_invalid);
    run.progress("    Corner-negative elements (valid, Jacobian not positive at a corner): " +
                 std::to_string(all.corner_negative));
    name_worst(all.worst_corner_negative);

    run.progress("    Nodes that no element uses: " + std::to_string(unused) + " of " + std::to_string(mesh.nodes) +
                 " (" + percent(unused, mesh.nodes) + ")");

    // A list handed in by the caller is taken as it stands, and the search over the nodes runs
    // only without one. An empty list also counts as found.
    const std::vector<Coincident_Node> coincident =
        found_coincident != nullptr ? *found_coincident : coincident_nodes(mesh, coincidence_share);
    run.progress("    Nodes at an earlier node (closer than 1e-10 of the model's diagonal): " +
                 std::to_string(coincident.size()));
    {
        // By the instances of the two nodes.
        std::map<std::pair<std::string, std::string>, std::size_t> by_instances;
        std::vector<std::pair<std::string, std::string>> order;
        for (const Coincident_Node& c : coincident) {
            auto key = std::make_pair(names.node_instance(c.node), names.node_instance(c.earlier));
            // The old count of 0 marks a pair's first appearance, and `order` keeps that sequence,
            // which the map, sorted by name, does not. Pairs are directed: nodes of A at B and
            // nodes of B at A are counted apart.
            if (by_instances[key]++ == 0) order.push_back(key);
        }
        // When the only pair has two empty names, a breakdown would just repeat the total, so it
        // is left out.
        const bool named = !(by_instances.size() == 1 && order[0].first.empty() && order[0].second.empty());
        for (std::size_t k = 0; k < order.size() && named && k < 10; ++k) {
            const auto& key = order[k];
            auto instance = [](const std::string& name) { return name.empty() ? std::string("the assembly") : name; };
            run.progress("      " + std::to_string(by_instances[key]) + " of " + instance(key.first) +
                         (key.first == key.second ? " among themselves" : " at nodes of " + instance(key.second)));
        }
        // At most ten pairs are listed: with 12, the line says that 2 further pairs follow.
        if (named && order.size() > 10)
            run.progress("      and " +
                         plural(order.size() - 10, "further pair of instances", "further pairs of instances"));
        if (!coincident.empty())
            run.progress("      the first: node record " + std::to_string(coincident[0].node + 1) + " at node record " +
                         std::to_string(coincident[0].earlier + 1));
    }

    std::string repeated_line = "    Elements with the nodes of an earlier element: " + std::to_string(repeated.size());
    if (!repeated.empty())
        repeated_line += " (the first: element " + names.element(repeated[0].element) + " repeats element " +
                         names.element(repeated[0].earlier) + ")";
    run.progress(repeated_line);
    run.progress("    Elements with node number 0: " + std::to_string(all.node_zero));
    run.progress("    Collapsed elements (a node named twice): " + std::to_string(all.collapsed));

    // A count above 0 means that the matching list or first record has been set, so each note
    // looks it up only behind its test. Entry 0 is the worst because the list is sorted by rising
    // scaled Jacobian.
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
