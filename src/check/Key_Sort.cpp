#include "check/Key_Sort.hpp"

#include <algorithm>
#include <atomic>

#include "base/Parallel.hpp"

namespace a2m::check {

namespace {

constexpr int top_bits = 12;
constexpr std::size_t groups = std::size_t{1} << top_bits;
// Fewer keys are sorted on one thread.
constexpr std::size_t few_keys = std::size_t{1} << 16;

}  // namespace

int position_bits(std::size_t count) {
    int bits = 1;
    while (bits < 63 && (std::uint64_t{1} << bits) < count) ++bits;
    return bits;
}

void sort_keys(std::vector<std::uint64_t>& keys) {
    const std::size_t n = keys.size();
    if (n <= few_keys) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    const unsigned parts =
        std::max(1u, std::min<unsigned>(parallel::worker_count(), static_cast<unsigned>(n / few_keys)));
    const int shift = 64 - top_bits;
    // Each part counts its share's keys by their top bits; the counts give
    // every part its places in each group of the second table.
    std::vector<std::vector<std::size_t>> counts(parts, std::vector<std::size_t>(groups, 0));
    parallel::run(parts, [&](unsigned part) {
        std::vector<std::size_t>& count = counts[part];
        const std::size_t first = parallel::share_begin(n, part, parts), last = parallel::share_begin(n, part + 1, parts);
        for (std::size_t i = first; i < last; ++i) ++count[keys[i] >> shift];
    });
    std::vector<std::size_t> group_start(groups + 1, 0);
    std::size_t sum = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        group_start[g] = sum;
        for (unsigned part = 0; part < parts; ++part) {
            const std::size_t c = counts[part][g];
            counts[part][g] = sum;
            sum += c;
        }
    }
    group_start[groups] = sum;
    std::vector<std::uint64_t> grouped(n);
    parallel::run(parts, [&](unsigned part) {
        std::vector<std::size_t>& at = counts[part];
        const std::size_t first = parallel::share_begin(n, part, parts), last = parallel::share_begin(n, part + 1, parts);
        for (std::size_t i = first; i < last; ++i) grouped[at[keys[i] >> shift]++] = keys[i];
    });
    // The groups sorted where they stand, claimed one at a time.
    std::atomic<std::size_t> next{0};
    parallel::run(parts, [&](unsigned) {
        for (std::size_t g = next.fetch_add(1); g < groups; g = next.fetch_add(1))
            std::sort(grouped.begin() + static_cast<std::ptrdiff_t>(group_start[g]),
                      grouped.begin() + static_cast<std::ptrdiff_t>(group_start[g + 1]));
    });
    keys.swap(grouped);
}

}  // namespace a2m::check
