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
        bool positive_only;
        Labels asked, positions;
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
    const Label_Map none = Label_Map::consecutive(0);
    EXPECT_FALSE(none.is_identity());
    EXPECT_EQ(none.find(1), -1);
}

}  // namespace
