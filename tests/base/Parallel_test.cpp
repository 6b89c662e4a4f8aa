// Work shared over threads: every part once, parts that wait for lower
// ones, calls made inside parts and from several threads at once, an
// exception on the calling thread, and many calls in a row on the same
// threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/Parallel.hpp"

namespace {

using a2m::parallel::run;
using a2m::parallel::worker_count;

// Runs `parts` parts and checks that each ran exactly once.
void expect_each_part_once(unsigned parts) {
    std::vector<std::atomic<int>> runs(parts);
    run(parts, [&](unsigned part) { runs[part].fetch_add(1); });
    for (unsigned part = 0; part < parts; ++part) ASSERT_EQ(runs[part].load(), 1) << "part " << part << " of " << parts;
}

TEST(Parallel, EveryPartRunsOnce) {
    const unsigned workers = worker_count();
    for (unsigned parts : {0u, 1u, 2u, 3u, workers - 1, workers, workers + 1, 4 * workers, 1000u}) {
        SCOPED_TRACE(parts);
        expect_each_part_once(parts);
    }
}

// Each part waits until the part before it has finished: a chain that ends
// only when parts are claimed in increasing order by threads that run.
void run_chain(unsigned parts, std::vector<unsigned>& order) {
    std::mutex lock;
    std::condition_variable finished;
    unsigned done = 0;
    order.clear();
    run(parts, [&](unsigned part) {
        std::unique_lock<std::mutex> hold(lock);
        finished.wait(hold, [&] { return done == part; });
        order.push_back(part);
        ++done;
        finished.notify_all();
    });
}

TEST(Parallel, PartsWaitingForLowerPartsEnd) {
    std::vector<unsigned> order;
    for (unsigned parts : {2u, worker_count(), 3 * worker_count() + 1}) {
        SCOPED_TRACE(parts);
        run_chain(parts, order);
        ASSERT_EQ(order.size(), parts);
        for (unsigned k = 0; k < parts; ++k) EXPECT_EQ(order[k], k);
    }
}

TEST(Parallel, CallsInsideParts) {
    // Every part but the first waits for the first, which makes calls of its
    // own: they must end although all other threads are held.
    const unsigned parts = std::max(2u, worker_count());
    std::atomic<bool> first_done{false};
    std::mutex lock;
    std::condition_variable told;
    std::atomic<int> inner_runs{0};
    run(parts, [&](unsigned part) {
        if (part > 0) {
            std::unique_lock<std::mutex> hold(lock);
            told.wait(hold, [&] { return first_done.load(); });
            return;
        }
        for (int call = 0; call < 50; ++call) {
            run(parts, [&](unsigned) { inner_runs.fetch_add(1); });
            std::vector<unsigned> order;
            run_chain(parts, order);
            EXPECT_EQ(order.size(), parts);
        }
        std::lock_guard<std::mutex> hold(lock);
        first_done = true;
        told.notify_all();
    });
    EXPECT_EQ(inner_runs.load(), 50 * static_cast<int>(parts));

    // Every part makes calls, two levels deep.
    std::atomic<int> leaves{0};
    run(parts, [&](unsigned) { run(3, [&](unsigned) { run(parts, [&](unsigned) { leaves.fetch_add(1); }); }); });
    EXPECT_EQ(leaves.load(), static_cast<int>(parts * 3 * parts));
}

TEST(Parallel, CallsFromSeveralThreadsAtOnce) {
    const unsigned callers = 4;
    std::vector<int> failures(callers, 0);
    std::vector<std::thread> threads;
    for (unsigned caller = 0; caller < callers; ++caller)
        threads.emplace_back([&, caller] {
            for (unsigned call = 0; call < 300; ++call) {
                const unsigned parts = 2 + (call * 7 + caller) % (2 * worker_count());
                std::vector<std::atomic<int>> runs(parts);
                run(parts, [&](unsigned part) {
                    // Some parts make a call of their own.
                    if (part % 5 == 1) run(3, [&](unsigned) {});
                    runs[part].fetch_add(1);
                });
                for (unsigned part = 0; part < parts; ++part)
                    if (runs[part].load() != 1) ++failures[caller];
                std::vector<unsigned> order;
                if (call % 10 == 0) {
                    run_chain(parts, order);
                    if (order.size() != parts) ++failures[caller];
                }
            }
        });
    for (auto& thread : threads) thread.join();
    for (unsigned caller = 0; caller < callers; ++caller) EXPECT_EQ(failures[caller], 0) << "caller " << caller;
}

TEST(Parallel, ExceptionOnTheCallingThread) {
    const unsigned parts = 100000;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<unsigned> started{0};
    std::atomic<int> running{0};
    bool caught = false;
    try {
        run(parts, [&](unsigned) {
            running.fetch_add(1);
            started.fetch_add(1);
            if (std::this_thread::get_id() == caller) {
                running.fetch_sub(1);
                throw std::runtime_error("abandoned");
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            running.fetch_sub(1);
        });
    } catch (const std::runtime_error& error) {
        caught = std::string(error.what()) == "abandoned";
        // Thrown again only once the other threads' parts have ended.
        EXPECT_EQ(running.load(), 0);
    }
    EXPECT_TRUE(caught);
    const unsigned after = started.load();
    EXPECT_LT(after, parts);  // the other threads started no further part
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(started.load(), after);
    // The threads serve later calls as before.
    expect_each_part_once(4 * worker_count());
}

// Threads that ever ran a part: each counts itself once.
std::atomic<int> threads_seen{0};
struct Seen {
    Seen() { threads_seen.fetch_add(1); }
};
thread_local Seen seen_here;

TEST(Parallel, ManySmallCallsInARowUseTheSameThreads) {
    const unsigned parts = std::max(2u, worker_count());
    std::atomic<long> sum{0};
    auto body = [&](unsigned part) {
        (void)&seen_here;
        sum.fetch_add(part + 1);
    };
    run(parts, body);
    const int before = threads_seen.load();
    const int calls = 20000;
    for (int call = 0; call < calls; ++call) run(parts, body);
    EXPECT_EQ(sum.load(), static_cast<long>(calls + 1) * parts * (parts + 1) / 2);
    // The calling thread and at most worker_count() - 1 others, ever.
    EXPECT_LE(threads_seen.load(), static_cast<int>(worker_count())) << "before the calls in a row: " << before;
}

}  // namespace
