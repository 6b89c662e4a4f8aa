// Keys placed as they come and sorted, against std::sort: keys of spread
// top bits, and keys of which many share their top bits (more than a
// group's room).
#include "check/Key_Sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/Parallel.hpp"

namespace {

TEST(Key_Sort, BucketsSortWhatIsPlaced) {
    std::uint64_t seed = 7;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed ^ (seed >> 29);
    };
    std::vector<std::uint64_t> spread, crowded, none;
    for (int k = 0; k < 300000; ++k) spread.push_back(next());
    // Half of them with the same top bits, some of them equal.
    for (int k = 0; k < 300000; ++k)
        crowded.push_back(k % 2 == 0 ? (std::uint64_t{0x5A5} << 52) | (next() % 1000) : next());
    for (const std::vector<std::uint64_t>* keys : {&spread, &crowded, &none}) {
        const unsigned parts = 4;
        a2m::check::Key_Buckets buckets(parts, keys->size());
        a2m::parallel::run(parts, [&](unsigned part) {
            for (std::size_t k = part; k < keys->size(); k += parts) buckets.place(part, (*keys)[k]);
        });
        std::vector<std::uint64_t> expected = *keys;
        std::sort(expected.begin(), expected.end());
        const auto sorted = buckets.sorted();
        EXPECT_EQ(std::vector<std::uint64_t>(sorted.begin(), sorted.end()), expected) << keys->size();
        buckets.release();
    }
}

}  // namespace
