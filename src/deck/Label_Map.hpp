// Where each label stands in a list of labels (the nodes of a block, the
// nodes or elements of one piece): the first definition of a label counts.
// The node file holds no labels: the solver numbers nodes by their record
// position, so element lines' node labels are turned into positions here.
//
// Nearly every deck labels its nodes 1, 2, 3, ... in order; then a label is
// its own position and no table is built.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace a2m {

class Label_Map {
public:
    // The labels 1 to `count` in order.
    static Label_Map consecutive(std::int32_t count) {
        Label_Map map;
        map.consecutive_ = count > 0;
        map.highest_ = count > 0 ? count : 0;
        return map;
    }

    // Labels defined more than once: how many later definitions, how many
    // labels have them, and the position of the first of them in the list
    // (-1 when none).
    struct Repeats {
        std::int64_t count = 0;
        std::int64_t labels = 0;
        std::int64_t first = -1;
    };
    // Maps the list. With `positive_only`, labels below 1 (which no element
    // line can name) are not defined.
    template <typename Labels>
    Repeats build(const Labels& labels, bool positive_only = false) {
        return build(labels.data(), labels.size(), positive_only);
    }
    Repeats build(const std::int32_t* labels, std::size_t count, bool positive_only = false);

    // The position of the label's first definition, or -1.
    std::int32_t find(std::int32_t label) const {
        if (consecutive_) return label >= lowest_ && label <= highest_ ? label - lowest_ : -1;
        if (dense_) {
            if (label < 1 || static_cast<std::size_t>(label) >= dense_positions_.size()) return -1;
            return dense_positions_[static_cast<std::size_t>(label)];
        }
        return find_sorted(label);
    }

    // Whether the labels are lowest(), lowest() + 1, ... highest() in order,
    // each once.
    bool consecutive() const { return consecutive_; }
    // Whether each label 1, 2, ... is its own position plus one.
    bool is_identity() const { return consecutive_ && lowest_ == 1; }

    // The smallest and largest label defined (1 and 0 when none).
    std::int32_t lowest() const { return lowest_; }
    std::int32_t highest() const { return highest_; }

private:
    std::int32_t find_sorted(std::int32_t label) const;
    bool consecutive_ = false;  // labels lowest_, lowest_ + 1, ... in order: no table
    bool dense_ = true;
    std::int32_t lowest_ = 1, highest_ = 0;
    std::vector<std::int32_t> dense_positions_;                  // by label; -1 where none
    std::vector<std::pair<std::int32_t, std::int32_t>> sorted_;  // (label, first position)
};

}  // namespace a2m
