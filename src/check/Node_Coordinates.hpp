// The node coordinates of the mesh as the node file writes them, six bytes
// each instead of a double's eight: the twelve digits and the exponent of
// the file's usual field, turned into the same double as the field's
// reading gives on use. A coordinate of another shape is kept as a double
// on the side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace a2m::check {

class Node_Coordinates {
public:
    // Room for `count` coordinates, not yet set, `columns` a node (2 or 3:
    // a plane node's z is 0 and not kept).
    Node_Coordinates(std::size_t count, int columns = 3);

    // The powers of ten that a usual field may bring, each side of 10^0.
    static constexpr int largest_power = 22;

    // Coordinate i: `digits` (below 10^12) times 10^power (|power| at most
    // largest_power), negative when `negative`: as the field's reading
    // gives it, digits times or divided by the exact power. Several
    // threads may set different coordinates at once.
    void set_usual(std::size_t i, bool negative, std::uint64_t digits, int power) {
        const auto code = static_cast<std::uint8_t>(power + largest_power + (negative ? codes_per_sign : 0));
        std::uint8_t* at = bytes_.get() + i * bytes_per;
        for (int k = 0; k < 5; ++k) at[k] = static_cast<std::uint8_t>(digits >> (8 * k));
        at[5] = code;
    }
    // Coordinate i of another shape: its value, kept by `part` of the
    // threads that set coordinates (parts below `parts` of take_others).
    void set_other(std::size_t i, double value, std::vector<std::pair<std::size_t, double>>& part_others) {
        std::uint8_t* at = bytes_.get() + i * bytes_per;
        at[5] = other_code;
        part_others.emplace_back(i, value);
    }
    // After every coordinate is set: the other shapes' values of every
    // part (emptied).
    void take_others(std::vector<std::vector<std::pair<std::size_t, double>>>& parts);

    double operator[](std::size_t i) const {
        // One load for the digits and the code (the table has room after
        // its last coordinate); no branch but for the rare other shape.
        std::uint64_t bits = 0;
        std::memcpy(&bits, bytes_.get() + i * bytes_per, sizeof bits);
        const auto code = static_cast<std::uint8_t>(bits >> 40);
        if (code == other_code) return other(i);
        const Scale& s = scales[code];
        // Times a signed power of ten or 1, then divided by a power of ten
        // or 1: one of the two is exact, the other the field's rounding.
        return static_cast<double>(bits & 0xFFFFFFFFFFULL) * s.times / s.divided_by;
    }
    // Coordinate c (0 to 2) of node n.
    double at(std::size_t n, int c) const {
        return c < columns_ ? (*this)[n * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c)] : 0.0;
    }
    std::size_t size() const { return count_; }

private:
    static constexpr std::size_t bytes_per = 6;
    static constexpr int codes_per_sign = 2 * largest_power + 1;
    static constexpr std::uint8_t other_code = 255;
    struct Scale {
        double times, divided_by;
    };
    static const std::array<Scale, 256> scales;
    double other(std::size_t i) const;
    std::size_t count_;
    int columns_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::vector<std::pair<std::size_t, double>> others_;  // by coordinate
};

}  // namespace a2m::check
