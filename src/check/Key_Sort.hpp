// Sorting of 64-bit keys on every worker, and keys that carry an item's
// position in their low bits below a hash in their high bits.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace a2m::check {

// Keys gathered into groups by their top bits, then each group sorted: the
// keys in increasing order. First every key is counted (count()), then
// every key placed (place(), in any order), then the groups sorted on every
// worker. Each part of a parallel pass counts and places with its own
// tables: a part places a group's keys a few at a time.
class Key_Groups {
public:
    explicit Key_Groups(unsigned parts);
    void count(unsigned part, std::uint64_t key) { ++counts_[part][key >> shift]; }
    // After the counts: the table of all keys, to be placed.
    void end_counting();
    void place(unsigned part, std::uint64_t key) {
        const std::size_t group = key >> shift;
        std::uint64_t* held = held_[part].data() + group * held_keys;
        std::uint8_t& count = held_count_[part][group];
        held[count++] = key;
        if (count == held_keys) put(held, count, group);
    }
    // After the keys are placed (every part's place() returned): the keys
    // in increasing order.
    std::vector<std::uint64_t> sorted();

private:
    static constexpr int top_bits = 12;
    static constexpr int shift = 64 - top_bits;
    static constexpr std::size_t groups = std::size_t{1} << top_bits;
    static constexpr std::uint8_t held_keys = 16;
    void put(const std::uint64_t* keys, std::uint8_t& count, std::size_t group);
    std::vector<std::vector<std::size_t>> counts_;
    std::vector<std::size_t> start_;
    std::unique_ptr<std::atomic<std::size_t>[]> cursor_;
    std::vector<std::vector<std::uint64_t>> held_;
    std::vector<std::vector<std::uint8_t>> held_count_;
    std::vector<std::uint64_t> table_;
};

// Keys of evenly spread top bits placed as they come, without counting them
// first: each group has room for a little more than its share of `keys`
// (many more keys in one group, as when many of them are equal, go to a
// table of their own, and the sort then takes longer). place() from
// several threads at once, one part each; then sorted() once.
class Key_Buckets {
public:
    Key_Buckets(unsigned parts, std::size_t keys);
    void place(unsigned part, std::uint64_t key) {
        const std::size_t group = key >> shift;
        std::uint64_t* held = held_[part].get() + group * held_keys;
        std::uint8_t& count = held_count_[part][group];
        held[count++] = key;
        if (count == held_keys) put(held, count, group);
    }
    // The keys placed, in increasing order; they live as long as this.
    std::span<const std::uint64_t> sorted();
    // Gives the table's memory back.
    void release();

private:
    static constexpr int top_bits = 12;
    static constexpr int shift = 64 - top_bits;
    static constexpr std::size_t groups = std::size_t{1} << top_bits;
    static constexpr std::uint8_t held_keys = 16;
    void put(const std::uint64_t* keys, std::uint8_t& count, std::size_t group);
    std::size_t room_ = 0;  // keys per group
    std::unique_ptr<std::atomic<std::size_t>[]> fill_;
    std::vector<std::unique_ptr<std::uint64_t[]>> held_;
    std::vector<std::vector<std::uint8_t>> held_count_;
    std::unique_ptr<std::uint64_t[]> table_;
    std::vector<std::uint64_t> sorted_;  // the keys when some went to the spill
    std::mutex spill_lock_;
    std::vector<std::uint64_t> spill_;
};

// Sorts the keys in increasing order, on every worker (a second table of
// the same size while it does).
void sort_keys(std::vector<std::uint64_t>& keys);

// The low bits that hold positions below `count`, at least 1.
int position_bits(std::size_t count);

// A key of `hash`'s high bits and `position` in the low `bits`.
inline std::uint64_t position_key(std::uint64_t hash, std::size_t position, int bits) {
    const std::uint64_t low = (std::uint64_t{1} << bits) - 1;
    return (hash & ~low) | (static_cast<std::uint64_t>(position) & low);
}

}  // namespace a2m::check
