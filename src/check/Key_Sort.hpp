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

// Keys on their way into a table of groups by their top bits: each part of
// a parallel pass holds a few keys of each group and hands them on, 16 at a
// time, to Table::put(keys, count, group), which sets count to 0.
template <typename Table>
class Held_Keys {
public:
    void place(unsigned part, std::uint64_t key) {
        const std::size_t group = key >> shift;
        std::uint64_t* held = held_[part].get() + group * held_keys;
        std::uint8_t& count = held_count_[part][group];
        held[count++] = key;
        if (count == held_keys) static_cast<Table*>(this)->put(held, count, group);
    }

protected:
    static constexpr int top_bits = 12;
    static constexpr int shift = 64 - top_bits;
    static constexpr std::size_t groups = std::size_t{1} << top_bits;
    static constexpr std::uint8_t held_keys = 16;
    // Room for the keys of `parts` parts.
    void hold(unsigned parts) {
        held_.resize(parts);
        for (auto& held : held_) held.reset(new std::uint64_t[groups * held_keys]);
        held_count_.assign(parts, std::vector<std::uint8_t>(groups, 0));
    }
    // Hands on every key still held, and gives the room back.
    void put_held() {
        for (std::size_t part = 0; part < held_.size(); ++part)
            for (std::size_t g = 0; g < groups; ++g)
                if (held_count_[part][g] > 0)
                    static_cast<Table*>(this)->put(held_[part].get() + g * held_keys, held_count_[part][g], g);
        std::vector<std::unique_ptr<std::uint64_t[]>>().swap(held_);
        std::vector<std::vector<std::uint8_t>>().swap(held_count_);
    }

private:
    std::vector<std::unique_ptr<std::uint64_t[]>> held_;
    std::vector<std::vector<std::uint8_t>> held_count_;
};

// Keys gathered into groups by their top bits, then each group sorted: the
// keys in increasing order. First every key is counted (count()), then
// every key placed (place(), in any order), then the groups sorted on every
// worker. Each part of a parallel pass counts and places with its own
// tables: a part places a group's keys a few at a time.
class Key_Groups : public Held_Keys<Key_Groups> {
public:
    explicit Key_Groups(unsigned parts);
    void count(unsigned part, std::uint64_t key) { ++counts_[part][key >> shift]; }
    // After the counts: the table of all keys, to be placed.
    void end_counting();
    // After the keys are placed (every part's place() returned): the keys
    // in increasing order.
    std::vector<std::uint64_t> sorted();

private:
    friend class Held_Keys<Key_Groups>;
    void put(const std::uint64_t* keys, std::uint8_t& count, std::size_t group);
    std::vector<std::vector<std::size_t>> counts_;
    std::vector<std::size_t> start_;
    std::unique_ptr<std::atomic<std::size_t>[]> cursor_;
    std::vector<std::uint64_t> table_;
};

// Keys of evenly spread top bits placed as they come, without counting them
// first: each group has room for a little more than its share of `keys`
// (many more keys in one group, as when many of them are equal, go to a
// table of their own, and the sort then takes longer). place() from
// several threads at once, one part each; then sorted() once.
class Key_Buckets : public Held_Keys<Key_Buckets> {
public:
    Key_Buckets(unsigned parts, std::size_t keys);
    // The keys placed, in increasing order; they live as long as this.
    std::span<const std::uint64_t> sorted();
    // Gives the table's memory back.
    void release();

private:
    friend class Held_Keys<Key_Buckets>;
    void put(const std::uint64_t* keys, std::uint8_t& count, std::size_t group);
    std::size_t room_ = 0;  // keys per group
    std::unique_ptr<std::atomic<std::size_t>[]> fill_;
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
