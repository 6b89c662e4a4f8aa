/*
 * Sets up packed storage for coordinates, the table of scales by code, and a side list of values
 * kept as whole doubles by index. take_others() must finish before other() is called, since the
 * lookup relies on the sorted list.
 */
#include "check/Node_Coordinates.hpp"

#include <algorithm>
#include <array>
#include <bit>

namespace a2m::check {

static_assert(std::endian::native == std::endian::little, "the coordinates' digits are read in little-endian order");

namespace {

// Powers of ten up to 1e22 are exact in a double; 1e23 is not, so the table ends here.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// A negative power becomes a divisor, since 1e-3 is inexact but 1e3 is exact: power -3 gives {1,
// 1e3}, or {-1, 1e3} in the codes' upper half.
const std::array<Node_Coordinates::Scale, 256> Node_Coordinates::scales = [] {
    std::array<Scale, 256> table{};
    for (int code = 0; code < 2 * codes_per_sign; ++code) {
        const int power = code % codes_per_sign - largest_power;
        const double sign = code >= codes_per_sign ? -1.0 : 1.0;
        table[static_cast<std::size_t>(code)] = {sign * (power < 0 ? 1.0 : exact_powers_of_ten[power]),
                                                 power < 0 ? exact_powers_of_ten[-power] : 1.0};
    }
    return table;
}();

Node_Coordinates::Node_Coordinates(std::size_t count, int columns)
    : count_(count), columns_(columns), bytes_(new std::uint8_t[count * bytes_per + sizeof(std::uint64_t)]) {
    // The coordinates' bytes are set by the readers (their pages taken by
    // the threads that set them); the room after them is read by the last
    // coordinate's load.
    std::fill(bytes_.get() + count * bytes_per, bytes_.get() + count * bytes_per + sizeof(std::uint64_t), 0);
}

void Node_Coordinates::take_others(std::vector<std::vector<std::pair<std::size_t, double>>>& parts) {
    for (auto& part : parts) {
        others_.insert(others_.end(), part.begin(), part.end());
        // Swapping frees each part's memory once copied, which clear() would not.
        std::vector<std::pair<std::size_t, double>>().swap(part);
    }
    std::sort(others_.begin(), others_.end());
}

// An index without an entry gives 0.0, the same as a stored zero.
double Node_Coordinates::other(std::size_t i) const {
    const auto at = std::lower_bound(others_.begin(), others_.end(), i,
                                     [](const std::pair<std::size_t, double>& a, std::size_t b) { return a.first < b; });
    return at != others_.end() && at->first == i ? at->second : 0.0;
}

}  // namespace a2m::check
