// How the element file numbers nodes. The node file holds no labels: the
// solver numbers nodes by their record position. Element lines give node
// labels, so each of them is turned into the position (1-based) of the node
// line that carries it, and 0 when no node line carries it.
//
// Nearly every deck labels its nodes 1, 2, 3, ... in block order; then a
// label is its own position and no map is built.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace a2m {

class Node_Numbering {
public:
    // Labels 1 to num_node in order.
    explicit Node_Numbering(std::int32_t num_node = 0) : count_(num_node) {}

    // Labels as the node lines give them, in block order; a label that no
    // element line can name (not a whole number from 1 to 2,147,483,647) is
    // given as 0. A label on several lines stands for its first line.
    static Node_Numbering from_labels(const std::vector<std::int32_t>& labels);

    // The position of the node line with this label; 0 when there is none.
    std::int32_t position(std::int32_t label) const {
        if (identity_) return label >= 1 && label <= count_ ? label : 0;
        return mapped(label);
    }

    bool is_identity() const { return identity_; }
    // Node lines of the block.
    std::int32_t node_count() const { return count_; }
    // Labels that stand on more than one node line, and the first of them
    // in block order (the one whose second line comes first).
    std::int64_t repeated_labels() const { return repeated_; }
    std::int32_t first_repeated_label() const { return first_repeated_; }

private:
    std::int32_t mapped(std::int32_t label) const;

    std::int32_t count_ = 0;
    bool identity_ = true;
    // Dense map: position of label base_ + k at k; used when the labels are
    // not spread much wider than their count.
    std::int32_t base_ = 0;
    std::vector<std::int32_t> dense_;
    // Otherwise (label, position) pairs sorted by label.
    std::vector<std::pair<std::int32_t, std::int32_t>> sorted_;
    std::int64_t repeated_ = 0;
    std::int32_t first_repeated_ = 0;
};

}  // namespace a2m
