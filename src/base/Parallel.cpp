#include "base/Parallel.hpp"

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "base/Platform.hpp"

namespace a2m::parallel {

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
    std::atomic<unsigned> next_part{0};
    auto claim_parts = [&] {
        for (unsigned part = next_part.fetch_add(1); part < parts; part = next_part.fetch_add(1)) body(part);
    };
    std::vector<std::thread> threads;
    try {
        threads.reserve(parts - 1);
        for (unsigned k = 1; k < parts; ++k) threads.emplace_back(claim_parts);
    } catch (const std::exception&) {
        // The threads that did start, and this one, take every part.
    }
    try {
        claim_parts();
    } catch (...) {
        // A deck abandoned on this thread: the others start no further part.
        next_part = parts;
        for (auto& thread : threads) thread.join();
        throw;
    }
    for (auto& thread : threads) thread.join();
}

unsigned parts_for_bytes(std::size_t bytes) { return bytes < parallel_bytes ? 1u : worker_count(); }

}  // namespace a2m::parallel
