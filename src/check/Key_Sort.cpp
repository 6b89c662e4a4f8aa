#include "check/Key_Sort.hpp"

#include <algorithm>

#include "base/Parallel.hpp"

namespace a2m::check {

namespace {

// Fewer keys are counted and placed on one thread.
constexpr std::size_t few_keys = std::size_t{1} << 16;

}  // namespace

Key_Groups::Key_Groups(unsigned parts)
    : counts_(parts, std::vector<std::size_t>(groups, 0)),
      start_(groups + 1, 0),
      cursor_(new std::atomic<std::size_t>[groups]) {}

void Key_Groups::end_counting() {
    std::size_t sum = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        start_[g] = sum;
        cursor_[g].store(sum, std::memory_order_relaxed);
        for (const auto& count : counts_) sum += count[g];
    }
    start_[groups] = sum;
    const std::size_t parts = counts_.size();
    std::vector<std::vector<std::size_t>>().swap(counts_);
    table_.assign(sum, 0);
    held_.assign(parts, std::vector<std::uint64_t>(groups * held_keys));
    held_count_.assign(parts, std::vector<std::uint8_t>(groups, 0));
}

void Key_Groups::put(const std::uint64_t* keys, std::uint8_t& count, std::size_t group) {
    const std::size_t at = cursor_[group].fetch_add(count, std::memory_order_relaxed);
    std::copy(keys, keys + count, table_.begin() + static_cast<std::ptrdiff_t>(at));
    count = 0;
}

std::vector<std::uint64_t> Key_Groups::sorted() {
    for (std::size_t part = 0; part < held_.size(); ++part)
        for (std::size_t g = 0; g < groups; ++g)
            if (held_count_[part][g] > 0) put(held_[part].data() + g * held_keys, held_count_[part][g], g);
    std::vector<std::vector<std::uint64_t>>().swap(held_);
    std::vector<std::vector<std::uint8_t>>().swap(held_count_);
    // The groups sorted where they stand, claimed one at a time.
    std::atomic<std::size_t> next{0};
    const auto parts = static_cast<unsigned>(
        std::max<std::size_t>(1, std::min<std::size_t>(parallel::worker_count(), table_.size() / few_keys)));
    parallel::run(parts, [&](unsigned) {
        for (std::size_t g = next.fetch_add(1); g < groups; g = next.fetch_add(1))
            std::sort(table_.begin() + static_cast<std::ptrdiff_t>(start_[g]),
                      table_.begin() + static_cast<std::ptrdiff_t>(start_[g + 1]));
    });
    return std::move(table_);
}

int position_bits(std::size_t count) {
    int bits = 1;
    while (bits < 63 && (std::uint64_t{1} << bits) < count) ++bits;
    return bits;
}

void sort_keys(std::vector<std::uint64_t>& keys) {
    const std::size_t n = keys.size();
    const auto parts =
        static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(parallel::worker_count(), n / few_keys)));
    Key_Groups groups(parts);
    parallel::run(parts, [&](unsigned part) {
        const std::size_t first = parallel::share_begin(n, part, parts), last = parallel::share_begin(n, part + 1, parts);
        for (std::size_t i = first; i < last; ++i) groups.count(part, keys[i]);
    });
    groups.end_counting();
    parallel::run(parts, [&](unsigned part) {
        const std::size_t first = parallel::share_begin(n, part, parts), last = parallel::share_begin(n, part + 1, parts);
        for (std::size_t i = first; i < last; ++i) groups.place(part, keys[i]);
    });
    std::vector<std::uint64_t>().swap(keys);
    keys = groups.sorted();
}

}  // namespace a2m::check
