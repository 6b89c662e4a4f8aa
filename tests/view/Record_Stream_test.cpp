/*
 * Checks reading mesh records in stretches shared among workers, and reading single nodes by
 * number. A mesh held in memory stands in for the record files, and its values follow from each
 * record's index, so a record delivered to the wrong place shows at once.
 */
#include "view/Record_Stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "view/Mesh_Readback.hpp"

namespace {

// Node n at (n, -n, n / 2) and elements naming nodes e + 1 to e + 4, more
// of them than one stretch holds.
a2m::View_Mesh counted_mesh(std::size_t nodes, std::size_t elements) {
    a2m::View_Mesh mesh;
    mesh.coordinates = 3;
    mesh.nodes_per_element = 4;
    for (std::size_t n = 1; n <= nodes; ++n) mesh.xyz.insert(mesh.xyz.end(), {double(n), -double(n), double(n) / 2});
    for (std::size_t e = 0; e < elements; ++e) {
        for (std::int32_t k = 1; k <= 4; ++k) mesh.nodes.push_back(static_cast<std::int32_t>(e) + k);
        // Taken modulo 1000, so the material differs between neighbours and shows a shift that the
        // node numbers alone might share.
        mesh.material.push_back(static_cast<std::int32_t>(e % 1000));
    }
    return mesh;
}

TEST(Record_Stream, EveryRecordOnceInItsStretch) {
    // Two full stretches and a rest of 777 elements, hence the three stretches expected below.
    const std::size_t elements = a2m::stream_stretch * 2 + 777;
    const a2m::View_Mesh mesh = counted_mesh(10, elements);
    const a2m::Held_Mesh_Records records(mesh);
    // The counts need no lock as long as each element goes to one share; a record skipped or given
    // twice leaves a count other than 1.
    std::vector<int> seen(elements, 0);
    std::size_t stretches = 0, next = 0;
    a2m::stream_elements(
        records,
        [&](unsigned worker, const a2m::Element_Stretch& share) {
            ASSERT_LT(worker, a2m::stream_workers());
            for (std::size_t i = 0; i < share.count; ++i) {
                const std::size_t e = share.first + i;
                ++seen[e];
                // The share's arrays begin at its own first element, so they are indexed by i and
                // not by e.
                EXPECT_EQ(share.nodes[i * 4], static_cast<std::int32_t>(e) + 1);
                EXPECT_EQ(share.material[i], static_cast<std::int32_t>(e % 1000));
            }
        },
        [&](const a2m::Element_Stretch& stretch) {
            // Each stretch must begin where the one before ended, so the stretches come in order
            // and without gaps.
            EXPECT_EQ(stretch.first, next);
            EXPECT_LE(stretch.count, a2m::stream_stretch);
            next = stretch.first + stretch.count;
            ++stretches;
            return true;
        });
    EXPECT_EQ(stretches, 3u);
    EXPECT_EQ(next, elements);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<std::ptrdiff_t>(elements));

    // A stretch whose work says stop is the last.
    stretches = 0;
    // The second call returns false (2 < 2), so the third stretch must not come.
    a2m::stream_elements(
        records, [](unsigned, const a2m::Element_Stretch&) {},
        [&](const a2m::Element_Stretch&) { return ++stretches < 2; });
    EXPECT_EQ(stretches, 2u);
}

TEST(Record_Stream, SomeNodesReadByTheirNumbers) {
    // Runs of close numbers, numbers far apart, a run longer than one read,
    // the first and the last record.
    const std::size_t nodes = 20000;
    const a2m::View_Mesh mesh = counted_mesh(nodes, 0);
    std::vector<std::int32_t> numbers{1, 2, 3, 70, 140, 141, 5000};
    // Every second number, 4500 of them over about 9000 records.
    for (std::int32_t n = 6000; n < 15000; n += 2) numbers.push_back(n);
    numbers.push_back(static_cast<std::int32_t>(nodes));
    std::vector<double> xyz(numbers.size() * 3, -1.0);
    // Results are packed in the order of the list: node 70, fourth in it, lands at xyz[9].
    a2m::read_some_nodes(a2m::Held_Mesh_Records(mesh), numbers, xyz.data());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(xyz[i * 3], double(numbers[i])) << numbers[i];
        EXPECT_EQ(xyz[i * 3 + 1], -double(numbers[i])) << numbers[i];
        EXPECT_EQ(xyz[i * 3 + 2], double(numbers[i]) / 2) << numbers[i];
    }
}

}  // namespace
