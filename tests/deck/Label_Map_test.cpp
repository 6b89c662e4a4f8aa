/*
 * Checks the lookup from a label to its position in a list, counted from 0, with -1 for a label
 * that is not defined. Short lists go through build and then find, and the repeats that build
 * returns are compared too. Lists of 300000 labels check the same lookup together with the
 * consecutive, lowest and highest answers. One test makes the map from a count alone, without a
 * list.
 */
#include "deck/Label_Map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace a2m;

namespace {

using Labels = std::vector<std::int32_t>;

// Each list in the three ways the map may hold it (in order, a table by
// label, a sorted table): the position of each label asked for, and the
// repeats.
TEST(Label_Map, PositionsAndRepeats) {
    struct Case {
        const char* what;
        Labels labels;
        // When true, labels below 1 are neither found nor counted as repeats, but they keep their
        // places: in {0, 3, 0, 1} label 3 is still at position 1 and label 1 at position 3.
        bool positive_only;
        Labels asked, positions;
        // For {5, 6, 5, 6, 5}: 3 entries repeat an earlier one, 2 different labels are repeated,
        // and the first repeating entry is at position 2. Without repeats first is -1.
        std::int64_t count, labels_repeated, first;
    };
    const Case cases[] = {
        {"in order from 1", {1, 2, 3}, false, {0, 1, 3, 4}, {-1, 0, 2, -1}, 0, 0, -1},
        {"in order from 7", {7, 8, 9}, false, {6, 7, 9, 10}, {-1, 0, 2, -1}, 0, 0, -1},
        {"reversed", {3, 2, 1}, false, {1, 3}, {2, 0}, 0, 0, -1},
        {"one label three times, another twice", {5, 6, 5, 6, 5}, false, {5, 6}, {0, 1}, 3, 2, 2},
        {"scattered, repeated", {2000000000, 5, 2000000000, -4, 5}, false, {2000000000, 5, -4, 6}, {0, 1, 3, -1}, 2, 2, 2},
        {"scattered, the later of two repeats first", {900000000, 7, 7, 900000000}, false, {7}, {1}, 2, 2, 2},
        {"zeros kept", {0, 3, 0}, false, {0, 3}, {0, 1}, 1, 1, 2},
        {"zeros not defined", {0, 3, 0, 1}, true, {0, 3, 1, -1}, {-1, 1, 3, -1}, 0, 0, -1},
        {"negatives not defined, scattered rest", {-9, 2000000000, -9, 4}, true, {-9, 2000000000, 4}, {-1, 1, 3}, 0, 0, -1},
        {"nothing defined", {0, 0}, true, {0, 1}, {-1, -1}, 0, 0, -1},
        {"empty", {}, false, {1}, {-1}, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Label_Map map;
        const Label_Map::Repeats repeats = map.build(c.labels, c.positive_only);
        // A repeated label must give the position of its first entry, whichever way the map holds
        // the list.
        for (std::size_t k = 0; k < c.asked.size(); ++k) EXPECT_EQ(map.find(c.asked[k]), c.positions[k]) << c.asked[k];
        EXPECT_EQ(repeats.count, c.count);
        EXPECT_EQ(repeats.labels, c.labels_repeated);
        EXPECT_EQ(repeats.first, c.first);
    }
}

TEST(Label_Map, ConsecutiveFromOne) {
    const Label_Map map = Label_Map::consecutive(4);
    EXPECT_TRUE(map.is_identity());
    EXPECT_EQ(map.find(1), 0);
    EXPECT_EQ(map.find(4), 3);
    EXPECT_EQ(map.find(5), -1);
    EXPECT_EQ(map.find(0), -1);
    // An empty map is not an identity, although no label in it contradicts one.
    const Label_Map none = Label_Map::consecutive(0);
    EXPECT_FALSE(none.is_identity());
    EXPECT_EQ(none.find(1), -1);
}

// Lists longer than one thread looks at: in order, or in order but for one
// label at the start, in the middle or at the end; the positions and the
// range are those of the list as given.
TEST(Label_Map, LongListsInOrderOrOutOfLineOnce) {
    constexpr std::int32_t count = 300000;
    struct Case {
        const char* what;
        std::int32_t first;
        // The new label is larger than the others in the list, so the change makes no repeat and
        // moves the highest label.
        std::int64_t changed;  // the position given another label, -1: none
        std::int32_t label;    // that label
        bool positive_only;
        bool consecutive;
    };
    // The second case ends exactly at INT32_MAX: its first label is count - 1 below that, so the
    // sums that fill the list do not overflow.
    const Case cases[] = {
        {"in order from 1", 1, -1, 0, false, true},
        {"in order up to the largest label", INT32_MAX - count + 1, -1, 0, false, true},
        {"out of line at the start", 1, 0, 5 * count, false, false},
        {"out of line in the middle", 1, count / 2 + 1, 7 * count, false, false},
        {"out of line at the end", 1, count - 1, 3 * count, false, false},
        {"from 0, which is not defined", 0, -1, 0, true, false},
        {"from 0, all defined", 0, -1, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Labels labels(count);
        for (std::int32_t k = 0; k < count; ++k) labels[static_cast<std::size_t>(k)] = c.first + k;
        if (c.changed >= 0) labels[static_cast<std::size_t>(c.changed)] = c.label;
        Label_Map map;
        const Label_Map::Repeats repeats = map.build(labels, c.positive_only);
        EXPECT_EQ(map.consecutive(), c.consecutive);
        EXPECT_EQ(repeats.count, 0);
        // The positions looked up include every one that a case changes: 0, count / 2 + 1 and
        // count - 1.
        for (const std::int64_t k : {std::int64_t{0}, std::int64_t{1}, std::int64_t{count / 2},
                                     std::int64_t{count / 2 + 1}, std::int64_t{count - 1}}) {
            const std::int32_t label = labels[static_cast<std::size_t>(k)];
            const bool defined = !c.positive_only || label >= 1;
            EXPECT_EQ(map.find(label), defined ? k : -1) << label;
        }
        // The label that was replaced must be gone: with position 0 changed, label 1 is no longer
        // found.
        if (c.changed >= 0) {
            EXPECT_EQ(map.find(c.first + static_cast<std::int32_t>(c.changed)), -1);
        }
        // Label 0 does not count towards the range when only positive labels are defined.
        // Replacing the first label moves the lowest up by one, here from 1 to 2.
        const std::int32_t lowest = c.positive_only && c.first < 1 ? 1 : c.first;
        EXPECT_EQ(map.lowest(), c.changed == 0 ? lowest + 1 : lowest);
        // The parentheses matter: for the list that ends at INT32_MAX, adding count before taking
        // off 1 would overflow.
        EXPECT_EQ(map.highest(), c.changed >= 0 ? c.label : c.first + (count - 1));
    }
}

}  // namespace
