/*
 * Reads mesh records in parallel into bounded buffers and hands them to callbacks or copies them
 * out. Each worker reads its own share and leaves a failed read's reason in its own slot, which
 * the calling thread reports once the workers are done.
 */
#include "view/Record_Stream.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"

namespace a2m {

namespace {

// Workers for `count` records: below 4096 records a thread more is not
// worth it.
unsigned workers_for(std::size_t count) {
    // For example, 10000 records give 10000 / 4096 = 2 workers, provided that many are available;
    // the lower bound keeps one worker for small counts.
    return static_cast<unsigned>(std::clamp<std::size_t>(count / 4096, 1, parallel::worker_count()));
}

// Slots are numbered by worker, so the lowest-numbered failure is reported, not the earliest in
// time.
void report_first(const std::vector<std::string>& failures) {
    for (const auto& failure : failures)
        if (!failure.empty()) Runtime_Error(failure, "reading the mesh back");
}

}  // namespace

unsigned stream_workers() { return parallel::worker_count(); }

void stream_elements(const Mesh_Records& records, const Element_Share_Work& each_share,
                     const Element_Stretch_Work& each_stretch, std::size_t stretch) {
    const std::size_t elements = records.element_count();
    const auto per = static_cast<std::size_t>(records.nodes_per_element());
    if (elements == 0 || per == 0) return;
    // One stretch of buffers serves the whole stream: 1200000 elements at the default size come as
    // 524288, 524288 and 151424. The pointers handed to the callbacks are therefore good only
    // until the next stretch overwrites them.
    const std::size_t held = std::min({elements, stretch, stream_stretch});
    std::unique_ptr<std::int32_t[]> nodes(new std::int32_t[held * per]);
    std::unique_ptr<std::int32_t[]> material(new std::int32_t[held]);
    std::vector<std::string> failures(parallel::worker_count());
    for (std::size_t first = 0; first < elements; first += held) {
        const std::size_t count = std::min(held, elements - first);
        const unsigned workers = workers_for(count);
        parallel::run(workers, [&](unsigned worker) {
            const std::size_t from = parallel::share_begin(count, worker, workers);
            const std::size_t to = parallel::share_begin(count, worker + 1, workers);
            if (from == to) return;
            if (!records.read_elements(first + from, first + to, nodes.get() + from * per, material.get() + from,
                                       failures[worker]))
                return;
            each_share(worker, Element_Stretch{first + from, to - from, nodes.get() + from * per, material.get() + from});
        });
        // The report comes before each_stretch, which would otherwise see a stretch with unread
        // parts.
        report_first(failures);
        if (each_stretch && !each_stretch(Element_Stretch{first, count, nodes.get(), material.get()})) return;
    }
}

void stream_nodes(const Mesh_Records& records, const Node_Share_Work& each_share) {
    const std::size_t count = records.node_count();
    if (count == 0) return;
    const unsigned workers = workers_for(count);
    std::vector<std::string> failures(workers);
    parallel::run(workers, [&](unsigned worker) {
        // Unlike stream_elements, this calls each_share several times for one worker, with at most
        // 4096 nodes each time, and reuses the worker's buffer between calls.
        constexpr std::size_t step = 4096;
        std::unique_ptr<double[]> xyz(new double[step * 3]);
        const std::size_t last = parallel::share_begin(count, worker + 1, workers);
        for (std::size_t from = parallel::share_begin(count, worker, workers); from < last; from += step) {
            const std::size_t to = std::min(last, from + step);
            if (!records.read_nodes(from, to, xyz.get(), failures[worker])) return;
            each_share(worker, Node_Stretch{from, to - from, xyz.get()});
        }
    });
    report_first(failures);
}

void read_some_nodes(const Mesh_Records& records, const std::vector<std::int32_t>& numbers, double* xyz) {
    // Runs of numbers whose gaps are below `gap` records are read at once.
    constexpr std::int32_t gap = 64;
    std::vector<std::size_t> run_begin;  // positions in `numbers`
    // A run ends where the next number is more than 64 higher: 1, 5, 65, 200 give runs beginning
    // at positions 0 and 3. The end position pushed after the loop closes the last run.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (i == 0 || numbers[i] - numbers[i - 1] > gap) run_begin.push_back(i);
    run_begin.push_back(numbers.size());
    const std::size_t runs = run_begin.size() - 1;
    const unsigned workers = workers_for(numbers.size());
    std::vector<std::string> failures(workers);
    parallel::run(workers, [&](unsigned worker) {
        constexpr std::size_t step = 4096;
        std::unique_ptr<double[]> block(new double[step * 3]);
        const std::size_t last_run = parallel::share_begin(runs, worker + 1, workers);
        for (std::size_t r = parallel::share_begin(runs, worker, workers); r < last_run; ++r) {
            std::size_t i = run_begin[r];
            while (i < run_begin[r + 1]) {
                // Records from numbers[i] on, at most `step` of them.
                const auto from = static_cast<std::size_t>(numbers[i] - 1);
                std::size_t j = i;
                while (j < run_begin[r + 1] && static_cast<std::size_t>(numbers[j] - 1) < from + step) ++j;
                // Node numbers count from 1, so the last number is also the end of the zero-based
                // record range. For 10 and 12, records 9 to 11 are read, and those at block
                // offsets 0 and 2 are copied.
                const auto to = static_cast<std::size_t>(numbers[j - 1]);
                if (!records.read_nodes(from, to, block.get(), failures[worker])) return;
                for (; i < j; ++i)
                    std::copy_n(block.get() + (static_cast<std::size_t>(numbers[i] - 1) - from) * 3, 3, xyz + i * 3);
            }
        }
    });
    report_first(failures);
}

}  // namespace a2m
