// Work split over threads inside one stage. Every caller arranges its parts
// so that the result is the same as a run on one thread: parts write only
// their own places, and results are combined in part order afterwards.
#pragma once

#include <cstddef>
#include <functional>

namespace a2m::parallel {

// Threads a stage uses: the processors the process may run on, at most 32.
unsigned worker_count();

// Runs body(part) once for every part in [0, parts) and returns when all
// have finished. The calling thread and up to parts - 1 worker threads
// claim the parts from a shared counter, in increasing order, so every part
// is run by a thread that is already running; threads that cannot be
// started (an address-space limit leaves no room for their stacks) only
// cost speed. The workers are started once, on first need (up to
// worker_count() - 1 of them), and kept for the process's life; those busy
// elsewhere (a call from another thread, or the part that makes this call)
// do not join, so calls made inside a part or from several threads at once
// end as any other.
//
// The rule for bodies that wait on each other: a body may wait only for
// work of a part with a lower number, or for work that it or such a part
// claims from a shared counter of its own, never for work handed out in
// advance to a part that may not have started yet. A part with a lower
// number has always been claimed, so such waits always end.
//
// Bodies must not end the process or throw: they record failures for the
// caller. (An exception on the calling thread, a deck abandoned, stops
// further parts and is thrown again once the parts under way have ended.)
void run(unsigned parts, const std::function<void(unsigned part)>& body);

// Below this many bytes, work on bytes (a search, a read, a split of lines)
// is not worth a thread more: it runs as one part.
inline constexpr std::size_t parallel_bytes = std::size_t{1} << 20;

// Parts for work on `bytes` bytes: one below parallel_bytes, else one for
// each worker.
unsigned parts_for_bytes(std::size_t bytes);

// Bounds of part `part` of `parts` of [0, count): even shares.
inline std::size_t share_begin(std::size_t count, unsigned part, unsigned parts) {
    return count / parts * part + (part < count % parts ? part : count % parts);
}

}  // namespace a2m::parallel
