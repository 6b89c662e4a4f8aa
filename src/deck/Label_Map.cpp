#include "deck/Label_Map.hpp"

#include <algorithm>
#include <climits>

namespace a2m {

Label_Map::Repeats Label_Map::build(const std::int32_t* labels, std::size_t count, bool positive_only) {
    Repeats repeats;
    consecutive_ = false;
    dense_ = true;
    dense_positions_.clear();
    sorted_.clear();
    lowest_ = 1;
    highest_ = 0;
    auto defined = [&](std::int32_t label) { return !positive_only || label >= 1; };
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
    // Labels numbered on from the first, as most decks have them.
    if (static_cast<std::int64_t>(highest_) - lowest_ + 1 == static_cast<std::int64_t>(count) && labels[0] == lowest_) {
        std::size_t i = 1;
        while (i < count && labels[i] == labels[i - 1] + 1) ++i;
        if (i == count) {
            consecutive_ = true;
            return repeats;
        }
    }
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
