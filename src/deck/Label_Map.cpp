#include "deck/Label_Map.hpp"

#include <algorithm>
#include <climits>

#include "base/Parallel.hpp"

namespace a2m {

namespace {

// Lists of fewer labels are looked at by one thread.
constexpr std::size_t parallel_labels = std::size_t{1} << 16;

// Whether labels[i] is labels[0] + i for every i of a list that is not
// empty: in parts, each stopping at its first label out of line.
bool run_on_by_one(const std::int32_t* labels, std::size_t count) {
    const unsigned parts = count < parallel_labels ? 1u : parallel::worker_count();
    const std::int64_t first = labels[0];
    std::vector<char> in_line(parts, 0);
    parallel::run(parts, [&](unsigned part) {
        constexpr std::size_t stretch = 4096;
        const std::size_t end = parallel::share_begin(count, part + 1, parts);
        for (std::size_t i = parallel::share_begin(count, part, parts); i < end;) {
            const std::size_t stop = std::min(end, i + stretch);
            bool all = true;
            for (; i < stop; ++i) all &= labels[i] == first + static_cast<std::int64_t>(i);
            if (!all) return;
        }
        in_line[part] = 1;
    });
    return std::all_of(in_line.begin(), in_line.end(), [](char c) { return c != 0; });
}

}  // namespace

Label_Map::Repeats Label_Map::build(const std::int32_t* labels, std::size_t count, bool positive_only) {
    Repeats repeats;
    consecutive_ = false;
    dense_ = true;
    dense_positions_.clear();
    sorted_.clear();
    lowest_ = 1;
    highest_ = 0;
    auto defined = [&](std::int32_t label) { return !positive_only || label >= 1; };
    // Labels numbered on from the first, as most decks have them (all
    // defined when the first is).
    if (count > 0 && defined(labels[0]) && run_on_by_one(labels, count)) {
        lowest_ = labels[0];
        highest_ = static_cast<std::int32_t>(labels[0] + static_cast<std::int64_t>(count) - 1);
        consecutive_ = true;
        return repeats;
    }
    bool any = false;
    std::int32_t low = INT32_MAX, high = INT32_MIN;
    for (std::size_t i = 0; i < count; ++i) {
        if (!defined(labels[i])) continue;
        any = true;
        low = std::min(low, labels[i]);
        high = std::max(high, labels[i]);
    }
    if (!any) return repeats;
    lowest_ = low;
    highest_ = high;
    // Labels 1 to a few times the count are looked up directly; scattered
    // ones through a sorted table.
    dense_ = low >= 1 && static_cast<std::uint64_t>(high) <= 4 * static_cast<std::uint64_t>(count) + 4096;
    if (dense_) {
        dense_positions_.assign(static_cast<std::size_t>(high) + 1, -1);
        std::vector<bool> repeated;  // by label, once a label has a later definition
        for (std::size_t i = 0; i < count; ++i) {
            if (!defined(labels[i])) continue;
            const auto label = static_cast<std::size_t>(labels[i]);
            auto& place = dense_positions_[label];
            if (place < 0) {
                place = static_cast<std::int32_t>(i);
                continue;
            }
            if (repeats.count++ == 0) {
                repeats.first = static_cast<std::int64_t>(i);
                repeated.assign(dense_positions_.size(), false);
            }
            if (!repeated[label]) {
                repeated[label] = true;
                ++repeats.labels;
            }
        }
        return repeats;
    }
    sorted_.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (defined(labels[i])) sorted_.emplace_back(labels[i], static_cast<std::int32_t>(i));
    std::sort(sorted_.begin(), sorted_.end());
    std::size_t kept = 0;
    bool group_repeated = false;  // the label of sorted_[kept - 1] has a later definition
    for (std::size_t i = 0; i < sorted_.size(); ++i) {
        if (kept > 0 && sorted_[kept - 1].first == sorted_[i].first) {
            ++repeats.count;
            if (!group_repeated) ++repeats.labels;
            group_repeated = true;
            if (repeats.first < 0 || sorted_[i].second < repeats.first) repeats.first = sorted_[i].second;
            continue;
        }
        sorted_[kept++] = sorted_[i];
        group_repeated = false;
    }
    sorted_.resize(kept);
    return repeats;
}

std::int32_t Label_Map::find_sorted(std::int32_t label) const {
    auto at = std::lower_bound(sorted_.begin(), sorted_.end(), std::make_pair(label, INT32_MIN));
    return at != sorted_.end() && at->first == label ? at->second : -1;
}

}  // namespace a2m
