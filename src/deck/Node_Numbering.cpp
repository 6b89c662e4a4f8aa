/*
 * Builds the lookup from a node label to the 1-based position of its line. from_labels sorts
 * (label, position) pairs, cuts each group of equal labels to its first line, and fills either the
 * dense table or the sorted list; mapped searches whichever was filled. With no positive label
 * both stay empty and every lookup gives 0.
 */
#include "deck/Node_Numbering.hpp"

#include <algorithm>
#include <limits>

namespace a2m {

Node_Numbering Node_Numbering::from_labels(const std::vector<std::int32_t>& labels) {
    Node_Numbering numbering(static_cast<std::int32_t>(labels.size()));
    numbering.identity_ = false;
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    pairs.reserve(labels.size());
    for (std::size_t k = 0; k < labels.size(); ++k)
        if (labels[k] > 0) pairs.emplace_back(labels[k], static_cast<std::int32_t>(k + 1));
    std::sort(pairs.begin(), pairs.end());

    // Keep the first line of every label; note the repeated ones.
    std::int32_t first_second_line = std::numeric_limits<std::int32_t>::max();
    std::size_t kept = 0;
    for (std::size_t k = 0; k < pairs.size();) {
        std::size_t group_end = k + 1;
        while (group_end < pairs.size() && pairs[group_end].first == pairs[k].first) ++group_end;
        if (group_end - k > 1) {
            ++numbering.repeated_;
            // The sort puts equal labels in position order, so the group's second entry is its
            // second line. With labels 5, 7, 7, 5 the second lines are 4 and 3, so 7 is kept.
            if (pairs[k + 1].second < first_second_line) {
                first_second_line = pairs[k + 1].second;
                numbering.first_repeated_ = pairs[k].first;
            }
        }
        pairs[kept++] = pairs[k];
        k = group_end;
    }
    pairs.resize(kept);
    if (pairs.empty()) return numbering;

    const std::int64_t span = std::int64_t{pairs.back().first} - pairs.front().first + 1;
    // Three labels from 10 to 1000 span 991, under the limit of 1,000,006, and go to the dense
    // table.
    if (span <= 2 * static_cast<std::int64_t>(pairs.size()) + 1'000'000) {
        numbering.base_ = pairs.front().first;
        numbering.dense_.assign(static_cast<std::size_t>(span), 0);
        for (const auto& [label, position] : pairs)
            numbering.dense_[static_cast<std::size_t>(label - numbering.base_)] = position;
    } else {
        numbering.sorted_ = std::move(pairs);
    }
    return numbering;
}

std::int32_t Node_Numbering::mapped(std::int32_t label) const {
    if (!dense_.empty()) {
        // Taken in 64 bits, since a large negative label minus base_ could overflow 32.
        std::int64_t k = std::int64_t{label} - base_;
        return k >= 0 && k < static_cast<std::int64_t>(dense_.size()) ? dense_[static_cast<std::size_t>(k)] : 0;
    }
    // Positions start at 1, so (label, 0) sorts just before the label's own pair.
    auto found = std::lower_bound(sorted_.begin(), sorted_.end(), std::make_pair(label, std::int32_t{0}));
    return found != sorted_.end() && found->first == label ? found->second : 0;
}

}  // namespace a2m
