/*
 * Splits work over threads: the caller's own thread runs part 0, and run returns only after the
 * other parts have joined.
 */
#include "Parallel.hpp"

#include <thread>
#include <vector>

#include "Platform.hpp"

namespace parallel {

unsigned worker_count() {
    static const unsigned count = [] {
        unsigned processors = platform::processor_count();
        return processors < 1 ? 1u : processors > 32 ? 32u : processors;
    }();
    return count;
}

void run(unsigned parts, const std::function<void(unsigned part)>& body) {
    if (parts <= 1) {
        if (parts == 1) body(0);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    // Each thread gets its own copy of body, but anything it captured by reference is shared
    // between the parts.
    for (unsigned part = 1; part < parts; ++part) threads.emplace_back(body, part);
    body(0);
    for (auto& thread : threads) thread.join();
}

}  // namespace parallel
