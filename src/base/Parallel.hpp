// Work split over threads inside one stage. Every caller arranges its parts
// so that the result is the same as a run on one thread: parts write only
// their own places, and results are combined in part order afterwards.
#pragma once

#include <cstddef>
#include <functional>

namespace a2m::parallel {

// Threads a stage uses: the processors the process may run on, at most 32.
unsigned worker_count();

// Runs body(part) for every part in [0, parts), each on its own thread (the
// calling thread takes part 0), and returns when all have finished. Bodies
// must not end the process or throw: they record failures for the caller.
void run(unsigned parts, const std::function<void(unsigned part)>& body);

// Bounds of part `part` of `parts` of [0, count): even shares.
inline std::size_t share_begin(std::size_t count, unsigned part, unsigned parts) {
    return count / parts * part + (part < count % parts ? part : count % parts);
}

}  // namespace a2m::parallel
