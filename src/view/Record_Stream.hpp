// The mesh files' records read in stretches of a bounded size, each stretch
// split among the workers: every worker reads and handles its own share,
// then, with all of them done, the stretch may be handled as a whole. A
// view that streams so holds one stretch at a time, not the mesh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "view/Mesh_Records.hpp"

namespace a2m {

// Records [first, first + count) of a stretch or of a worker's share.
struct Element_Stretch {
    std::size_t first = 0, count = 0;
    const std::int32_t* nodes = nullptr;  // count * nodes per element
    const std::int32_t* material = nullptr;
};
struct Node_Stretch {
    std::size_t first = 0, count = 0;
    const double* xyz = nullptr;  // x, y and z of each
};

// Elements read at once by the streams: a multiple of 65536.
inline constexpr std::size_t stream_stretch = std::size_t{1} << 19;

// The most workers a stream uses: per-worker accumulators of callers are
// numbered below it.
unsigned stream_workers();

// Calls each_share(worker, share) for every share of every stretch, the
// shares of one stretch at the same time on several threads, then
// each_stretch(stretch) on the calling thread; stops after a stretch for
// which each_stretch returns false. A file that cannot be read ends the run
// with a report (status 2).
using Element_Share_Work = std::function<void(unsigned worker, const Element_Stretch& share)>;
using Element_Stretch_Work = std::function<bool(const Element_Stretch& stretch)>;
// `stretch` elements at once (at most stream_stretch).
void stream_elements(const Mesh_Records& records, const Element_Share_Work& each_share,
                     const Element_Stretch_Work& each_stretch = {}, std::size_t stretch = stream_stretch);

using Node_Share_Work = std::function<void(unsigned worker, const Node_Stretch& share)>;
void stream_nodes(const Mesh_Records& records, const Node_Share_Work& each_share);

// Reads the node records of `numbers` (node numbers, 1 the first record,
// increasing, every one naming a record) into xyz (x, y, z of each in
// turn): records close together in one read, distant ones apart.
void read_some_nodes(const Mesh_Records& records, const std::vector<std::int32_t>& numbers, double* xyz);

}  // namespace a2m
