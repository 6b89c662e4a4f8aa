/*
 * Maps labels to their positions in the list given to build. It fills either a table indexed by
 * label or a sorted one for binary search, and a repeated label keeps its earliest position.
 */
#include "model/Label_Map.hpp"

#include <algorithm>

namespace a2m {

// Both tables are cleared first, so a map can be built again. An empty list leaves lowest_ above
// highest_, an empty range.
Label_Map::Repeats Label_Map::build(const std::vector<std::int32_t>& labels) {
    Repeats repeats;
    dense_positions_.clear();
    sorted_.clear();
    lowest_ = 1;
    highest_ = 0;
    if (labels.empty()) {
        dense_ = true;
        return repeats;
    }
    auto [low, high] = std::minmax_element(labels.begin(), labels.end());
    lowest_ = *low;
    highest_ = *high;
    // Labels 1 to a few times the count are looked up directly; scattered
    // ones through a sorted table.
    dense_ = *low >= 1 && static_cast<std::uint64_t>(*high) <= 4 * static_cast<std::uint64_t>(labels.size()) + 4096;
    // With 10 labels, the highest may reach 4 * 10 + 4096 = 4136, which bounds the table's size.
    if (dense_) {
        // Slot 0 stays unused; -1 marks an absent label.
        dense_positions_.assign(static_cast<std::size_t>(*high) + 1, -1);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            auto& place = dense_positions_[static_cast<std::size_t>(labels[i])];
            if (place < 0) {
                place = static_cast<std::int32_t>(i);
            } else {
                if (repeats.count++ == 0) repeats.first = static_cast<std::int64_t>(i);
            }
        }
        return repeats;
    }
    sorted_.reserve(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) sorted_.emplace_back(labels[i], static_cast<std::int32_t>(i));
    // Equal labels sort by position, so the earliest leads its run.
    std::sort(sorted_.begin(), sorted_.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < sorted_.size(); ++i) {
        if (kept > 0 && sorted_[kept - 1].first == sorted_[i].first) {
            ++repeats.count;
            // Repeats arrive in label order here: 9000, 9000, 5, 5 gives position 3, then 1, so
            // the smaller is kept.
            if (repeats.first < 0 || sorted_[i].second < repeats.first) repeats.first = sorted_[i].second;
            continue;
        }
        sorted_[kept++] = sorted_[i];
    }
    sorted_.resize(kept);
    return repeats;
}

std::int32_t Label_Map::find_sorted(std::int32_t label) const {
    // INT32_MIN sorts before every position, so the search cannot skip the label's pair.
    auto at = std::lower_bound(sorted_.begin(), sorted_.end(), std::make_pair(label, INT32_MIN));
    return at != sorted_.end() && at->first == label ? at->second : -1;
}

}  // namespace a2m
