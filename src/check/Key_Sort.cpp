#include "check/Key_Sort.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    hold(static_cast<unsigned>(parts));
}

void Key_Groups::put(const std::uint64_t* keys, std::uint8_t& count, std::size_t group) {
    const std::size_t at = cursor_[group].fetch_add(count, std::memory_order_relaxed);
    std::copy(keys, keys + count, table_.begin() + static_cast<std::ptrdiff_t>(at));
    count = 0;
}

std::vector<std::uint64_t> Key_Groups::sorted() {
    put_held();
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

Key_Buckets::Key_Buckets(unsigned parts, std::size_t keys) : fill_(new std::atomic<std::size_t>[groups]) {
    // The share of a group and eight standard deviations of it more. The
    // table's values are not set first: its pages are taken by the workers
    // that place the keys.
    const double share = static_cast<double>(keys) / groups;
    room_ = static_cast<std::size_t>(share + 8 * std::sqrt(share)) + held_keys;
    table_.reset(new std::uint64_t[room_ * groups]);
    for (std::size_t g = 0; g < groups; ++g) fill_[g].store(0, std::memory_order_relaxed);
    hold(parts);
}

void Key_Buckets::put(const std::uint64_t* keys, std::uint8_t& count, std::size_t group) {
    const std::size_t at = fill_[group].fetch_add(count, std::memory_order_relaxed);
    if (at + count <= room_) {
        std::copy(keys, keys + count, table_.get() + group * room_ + at);
    } else {
        // No room left in the group for these keys: they go to the spill.
        fill_[group].fetch_sub(count, std::memory_order_relaxed);
        const std::lock_guard<std::mutex> lock(spill_lock_);
        spill_.insert(spill_.end(), keys, keys + count);
    }
    count = 0;
}

std::span<const std::uint64_t> Key_Buckets::sorted() {
    put_held();
    std::uint64_t* table = table_.get();
    std::size_t total = 0;
    for (std::size_t g = 0; g < groups; ++g) total += fill_[g].load(std::memory_order_relaxed);
    if (spill_.empty()) {
        // Each group sorted where it stands, claimed one at a time.
        std::atomic<std::size_t> next{0};
        const auto parts = static_cast<unsigned>(
            std::max<std::size_t>(1, std::min<std::size_t>(parallel::worker_count(), total / few_keys)));
        parallel::run(parts, [&](unsigned) {
            for (std::size_t g = next.fetch_add(1); g < groups; g = next.fetch_add(1))
                std::sort(table + g * room_, table + g * room_ + fill_[g].load(std::memory_order_relaxed));
        });
    }
    // The groups moved together in group order: each moves down, never
    // over a group not yet moved.
    std::size_t end = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t count = fill_[g].load(std::memory_order_relaxed);
        if (end != g * room_) std::memmove(table + end, table + g * room_, count * sizeof(std::uint64_t));
        end += count;
    }
    if (spill_.empty()) return {table, end};
    // Many keys in a group: all of them sorted together.
    sorted_.assign(table, table + end);
    table_.reset();
    sorted_.insert(sorted_.end(), spill_.begin(), spill_.end());
    std::vector<std::uint64_t>().swap(spill_);
    sort_keys(sorted_);
    return sorted_;
}

void Key_Buckets::release() {
    table_.reset();
    std::vector<std::uint64_t>().swap(sorted_);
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
