#include "base/Parallel.hpp"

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
    // A thread that cannot be started (a memory limit leaves no room for its
    // stack) costs only speed: the calling thread takes its part.
    std::vector<std::thread> threads;
    unsigned next_part = 1;
    try {
        threads.reserve(parts - 1);
        for (; next_part < parts; ++next_part) threads.emplace_back(body, next_part);
    } catch (const std::exception&) {
    }
    body(0);
    for (unsigned part = next_part; part < parts; ++part) body(part);
    for (auto& thread : threads) thread.join();
}

}  // namespace a2m::parallel
