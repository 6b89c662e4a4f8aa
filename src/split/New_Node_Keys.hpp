// The keys of the nodes that splitting adds between elements: an edge by
// its two node numbers, a face by its corner node numbers, both in
// increasing order, so that every element that reaches the edge or face
// names the same key. A table maps each key to one number: first the
// element that creates it (the lowest in output order, whichever thread
// adds it first), then its number among the new nodes of its kind.
#pragma once

#include <algorithm>
#include <utility>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace a2m::split {

using Edge_Key = std::array<std::uint32_t, 2>;
using Face_Key = std::array<std::uint32_t, 4>;  // a triangle's fourth is `no_node`

constexpr std::uint32_t no_node = UINT32_MAX;

inline Edge_Key edge_key(std::uint32_t a, std::uint32_t b) { return a < b ? Edge_Key{a, b} : Edge_Key{b, a}; }

// Puts the first `count` (at most 4) numbers in increasing order.
inline void sort_few(std::uint32_t* numbers, int count) {
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && numbers[j] < numbers[j - 1]; --j) std::swap(numbers[j], numbers[j - 1]);
}

// The corners in increasing order; a triangle's fourth is `no_node`.
inline Face_Key face_key(const std::uint32_t* corners, int count) {
    Face_Key key{no_node, no_node, no_node, no_node};
    std::copy(corners, corners + count, key.begin());
    sort_few(key.data(), count);
    return key;
}

// A hash table of keys and one number each, in stripes that each have a
// lock of their own: many threads add keys at once, and a stripe grows on
// its own. Lookups while keys are being added are not allowed.
template <std::size_t Words>
class Key_Table {
public:
    using Key = std::array<std::uint32_t, Words>;

    // Empty until reset.
    Key_Table() = default;
    // Room for about `expected` keys without growing.
    explicit Key_Table(std::size_t expected) { reset(expected); }

    void reset(std::size_t expected) {
        stripes_ = std::make_unique<Stripe[]>(stripe_count);
        // Filled to at most 3/4 (see add): sized for 2/3 at first.
        const std::size_t each = std::max<std::size_t>(16, expected / stripe_count * 3 / 2 + 8);
        for (std::size_t s = 0; s < stripe_count; ++s) stripes_[s].slots.assign(each, Slot{});
    }

    // Adds the key with the value, or lowers the value of the key that
    // stands to `value` when that is lower. Safe from many threads.
    void add(const Key& key, std::uint32_t value) {
        const std::uint64_t h = hash(key);
        Stripe& stripe = stripes_[stripe_of(key)];
        // A holder keeps the lock for a few probes only; one that has lost
        // its processor is waited for without spinning.
        for (int tries = 0; stripe.busy.exchange(true, std::memory_order_acquire); ++tries)
            while (stripe.busy.load(std::memory_order_relaxed))
                if (++tries > 64) std::this_thread::yield();
        Slot& slot = place(stripe.slots, key, h);
        if (slot.key[0] == no_node) {
            slot.key = key;
            slot.value = value;
            if (++stripe.used * 4 > stripe.slots.size() * 3) grow(stripe);
        } else if (value < slot.value) {
            slot.value = value;
        }
        stripe.busy.store(false, std::memory_order_release);
    }

    // The value of a key that stands; null when it does not.
    std::uint32_t* find(const Key& key) {
        const std::uint64_t h = hash(key);
        Slot& slot = place(stripes_[stripe_of(key)].slots, key, h);
        return slot.key[0] == no_node ? nullptr : &slot.value;
    }
    const std::uint32_t* find(const Key& key) const { return const_cast<Key_Table*>(this)->find(key); }

    std::size_t size() const {
        std::size_t total = 0;
        for (std::size_t s = 0; stripes_ && s < stripe_count; ++s) total += stripes_[s].used;
        return total;
    }
    std::size_t memory_bytes() const {
        std::size_t total = 0;
        for (std::size_t s = 0; stripes_ && s < stripe_count; ++s) total += stripes_[s].slots.size() * sizeof(Slot);
        return total;
    }

private:
    static constexpr unsigned stripe_bits = 12;
    static constexpr std::size_t stripe_count = std::size_t{1} << stripe_bits;

    struct Slot {
        Key key = filled_key();
        std::uint32_t value = 0;
    };
    struct Stripe {
        std::atomic<bool> busy{false};
        std::vector<Slot> slots;
        std::size_t used = 0;
    };

    // A key's stripe is told by the run of 64 node numbers that its lowest
    // node is in: elements that stand near each other in the numbering (as
    // elements in output order mostly do) find their keys in the same few
    // stripes, which stay in the cache, and threads that work on parts of
    // the elements seldom meet in a stripe. The runs are spread over the
    // stripes evenly.
    static std::size_t stripe_of(const Key& key) {
        return static_cast<std::uint32_t>((key[0] >> 6) * 2654435761u) >> (32 - stripe_bits);
    }

    static bool same(const Key& a, const Key& b) {
        for (std::size_t k = 0; k < Words; ++k)
            if (a[k] != b[k]) return false;
        return true;
    }

    static Key filled_key() {
        Key key;
        key.fill(no_node);
        return key;
    }

    static std::uint64_t hash(const Key& key) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (std::uint32_t word : key) {
            h ^= word;
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        h *= 0x94D049BB133111EBull;
        return h ^ (h >> 29);
    }

    // The slot of the key, or the empty slot where it would go.
    static Slot& place(std::vector<Slot>& slots, const Key& key, std::uint64_t h) {
        const std::size_t size = slots.size();
        std::size_t at = static_cast<std::size_t>(((h & 0xFFFFFFFFu) * size) >> 32);
        for (;;) {
            Slot& slot = slots[at];
            if (slot.key[0] == no_node || same(slot.key, key)) return slot;
            if (++at == size) at = 0;
        }
    }

    static void grow(Stripe& stripe) {
        std::vector<Slot> bigger(stripe.slots.size() * 3 / 2);
        for (const Slot& slot : stripe.slots)
            if (slot.key[0] != no_node) place(bigger, slot.key, hash(slot.key)) = slot;
        stripe.slots.swap(bigger);
    }

    std::unique_ptr<Stripe[]> stripes_;
};

using Edge_Table = Key_Table<2>;
using Face_Table = Key_Table<4>;

}  // namespace a2m::split
