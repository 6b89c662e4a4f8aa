// Sorting of 64-bit keys on every worker, and keys that carry an item's
// position in their low bits below a hash in their high bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace a2m::check {

// Sorts the keys in increasing order: a parallel partition by the top bits
// into a second table of the same size, then each part sorted on its own.
void sort_keys(std::vector<std::uint64_t>& keys);

// The low bits that hold positions below `count`, at least 1.
int position_bits(std::size_t count);

// A key of `hash`'s high bits and `position` in the low `bits`.
inline std::uint64_t position_key(std::uint64_t hash, std::size_t position, int bits) {
    const std::uint64_t low = (std::uint64_t{1} << bits) - 1;
    return (hash & ~low) | (static_cast<std::uint64_t>(position) & low);
}

}  // namespace a2m::check
