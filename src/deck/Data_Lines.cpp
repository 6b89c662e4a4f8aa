#include "deck/Data_Lines.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "base/Parallel.hpp"
#include "base/Platform.hpp"
#include "base/Whole_File.hpp"
#include "deck/Line_Split.hpp"

namespace a2m {

namespace {

// Whether the significant line before `p` (a line start) ends in a comma.
bool follows_comma(const char* p, const char* begin) {
    while (p > begin) {
        const char* line_end = p - 1;  // its LF
        const char* start = line_end;
        while (start > begin && start[-1] != '\n') --start;
        std::string_view line = significant(std::string_view(start, static_cast<std::size_t>(line_end - start)));
        if (!line.empty()) return ends_in_comma(line);
        p = start;
    }
    return false;
}

}  // namespace

std::vector<Data_Chunk> data_chunks(const char* begin, const char* end, bool records_continue) {
    const std::size_t size = static_cast<std::size_t>(end - begin);
    const unsigned parts = size < parallel::parallel_bytes ? 1u : parallel::worker_count() * 4;
    const std::vector<const char*> starts = line_split(begin, end, parts, [&](const char* start) {
        return !records_continue || !follows_comma(start, begin);
    });
    std::vector<Data_Chunk> chunks;
    for (unsigned part = 0; part < parts; ++part)
        if (starts[part] < starts[part + 1]) chunks.push_back({starts[part], starts[part + 1]});
    return chunks;
}

const char* whole_lines_end(const char* first, const char* last, bool records_continue) {
    const char* end = last;
    while (end > first && end[-1] != '\n') --end;
    while (records_continue && end > first && follows_comma(end, first)) {
        --end;  // onto the LF that ends the line before
        while (end > first && end[-1] != '\n') --end;
    }
    return end;
}

const char* whole_records_end(const char* first, const char* last, int items) {
    const char* cut = first;
    bool open = false;
    int have = 0;
    for (const char* p = first; p < last;) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(last - p)));
        if (lf == nullptr) break;
        std::string_view line = significant(std::string_view(p, static_cast<std::size_t>(lf - p)));
        if (!line.empty()) {
            have = (open ? have : 0) + item_count(line);
            open = ends_in_comma(line) && (items == 0 || have < items);
        }
        if (!open) cut = lf + 1;
        p = lf + 1;
    }
    return cut;
}

namespace {

// Bytes of a block's data that a stretch covers, unless the read window is
// smaller (as tests make it, so that blocks span many stretches).
constexpr std::size_t stretch_bytes = std::size_t{1} << 20;

std::size_t stretch_size() { return std::min(stretch_bytes, read_window_bytes()); }

std::size_t stretches_of(const Data_Range& range) {
    const std::uint64_t size = range.end - range.begin;
    return static_cast<std::size_t>((size + stretch_size() - 1) / stretch_size());
}

// The bytes [base, base + held) of a range's file that a worker holds, read
// on as a stretch needs them, never past `limit` (the range's end); every
// CR read as LF.
struct Held_Bytes {
    platform::File file{};
    bool carriage_returns = true;  // whether the file may hold a CR
    std::uint64_t limit = 0;
    std::uint64_t base = 0;
    std::size_t held = 0;
    std::vector<char> data;
    Range_Read failure;  // of the read that fell short
    bool failed = false;

    const char* at(std::uint64_t offset) const { return data.data() + (offset - base); }
    std::uint64_t end() const { return base + held; }

    // Starts again from `from`, holding at least up to `to`.
    bool start(std::uint64_t from, std::uint64_t to) {
        base = from;
        held = 0;
        return hold_to(to);
    }
    // Holds at least up to `to` (at most up to the limit); false when a
    // read fell short.
    bool hold_to(std::uint64_t to) {
        to = std::min(to, limit);
        if (to <= end()) return true;
        const std::size_t size = static_cast<std::size_t>(to - base);
        if (data.size() < size) data.resize(std::max(size, data.size() + data.size() / 2));
        const std::size_t want = size - held;
        Range_Read read = read_file_range_here(file, end(), data.data() + held, want);
        for (char *p = data.data() + held, *stop = carriage_returns ? p + read.got : p; p < stop; ++p) {
            p = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
            if (p == nullptr) break;
            *p = '\n';
        }
        held += read.got;
        if (read.got < want) {
            failure = std::move(read);
            failed = true;
            return false;
        }
        return true;
    }
    // Holds more: about as much again as is held.
    bool hold_more() { return hold_to(end() + std::max<std::size_t>(held / 2, 4096)); }

    // The offset of the first LF at or after `from` (held from `from` on),
    // or the limit when there is none; false when a read fell short.
    bool line_feed_from(std::uint64_t from, std::uint64_t& lf) {
        for (;;) {
            if (from < end()) {
                const void* found = std::memchr(at(from), '\n', static_cast<std::size_t>(end() - from));
                if (found != nullptr) {
                    lf = base + static_cast<std::uint64_t>(static_cast<const char*>(found) - data.data());
                    return true;
                }
                from = end();
            }
            if (end() == limit) {
                lf = limit;
                return true;
            }
            if (!hold_more()) return false;
        }
    }

    // The first start of a stretch at or after `offset` (above the range's
    // start, held from offset - 1 on): see for_each_stretch_in_order. The
    // limit when none comes before it; false when a read fell short.
    bool stretch_start(std::uint64_t offset, bool records_continue, int items, std::uint64_t& start) {
        std::uint64_t lf;
        if (!line_feed_from(offset - 1, lf)) return false;
        for (;;) {
            if (lf == limit) {
                start = limit;
                return true;
            }
            const std::uint64_t line = lf + 1;
            if (!records_continue) {
                start = line;
                return true;
            }
            // The line before a start ends a record of its own.
            if (line == limit) {
                start = limit;
                return true;
            }
            if (!line_feed_from(line, lf)) return false;
            if (lf == limit) {
                start = limit;
                return true;
            }
            const std::string_view text = significant(std::string_view(at(line), static_cast<std::size_t>(lf - line)));
            if (!text.empty() && (!ends_in_comma(text) || item_count(text) >= items)) {
                start = lf + 1;
                return true;
            }
        }
    }
};

// A nominal stretch: the bytes [begin, end) of a range, whose stretch starts
// at the first start at or after each.
struct Stretch_Plan {
    const Data_Range* range = nullptr;
    std::size_t file = 0;  // among the files opened
    std::uint64_t begin = 0, end = 0;
};

}  // namespace

std::size_t data_stretch_count(const Keyword_Block& block) {
    std::size_t count = 0;
    for (const auto& range : block.data) count += stretches_of(range);
    return count;
}

unsigned data_stretch_slots() { return 2 * parallel::worker_count(); }

Stretch_Read_Failure for_each_stretch_in_order(
    const Keyword_Block& block, bool records_continue, int items,
    const std::function<std::size_t(const Data_Stretch&)>& take,
    const std::function<void(unsigned slot, std::size_t index, std::size_t first_row, std::size_t rows)>& place,
    const std::function<bool(std::size_t index)>& stop, std::size_t& rows) {
    rows = 0;
    Stretch_Read_Failure failure;
    // Each file once, opened again here (a file that cannot be ends the run).
    std::vector<const Deck_File*> files;
    std::vector<platform::File> handles;
    std::vector<Stretch_Plan> plans;
    for (const auto& range : block.data) {
        const std::size_t count = stretches_of(range);
        if (count == 0) continue;
        std::size_t file = 0;
        while (file < files.size() && files[file] != range.file) ++file;
        if (file == files.size()) {
            files.push_back(range.file);
            handles.push_back(range.file->open_again());
        }
        const std::uint64_t size = stretch_size();
        for (std::size_t k = 0; k < count; ++k)
            plans.push_back({&range, file, range.begin + k * size, std::min(range.end, range.begin + (k + 1) * size)});
    }
    const std::size_t count = plans.size();
    if (count > 0) {
        const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(parallel::worker_count(), count));
        const unsigned slots = std::min(data_stretch_slots(), 2 * workers);
        std::mutex lock;
        std::condition_variable changed;
        std::vector<unsigned> free_slots;
        for (unsigned slot = slots; slot-- > 0;) free_slots.push_back(slot);
        std::size_t next = 0;                             // the next stretch to claim
        std::size_t chain = 0;                            // stretches before it are taken
        std::vector<std::size_t> taken(count, SIZE_MAX);  // rows, once taken
        std::vector<unsigned> slot_of(count, 0);
        std::deque<std::size_t> ready;  // taken, rows before known, not placed
        std::vector<std::size_t> firsts(count, 0);
        std::size_t failed_at = SIZE_MAX;
        std::vector<Held_Bytes> held(workers);
        parallel::run(workers, [&](unsigned worker) {
            Held_Bytes& bytes = held[worker];
            std::unique_lock<std::mutex> hold(lock);
            for (;;) {
                if (!ready.empty()) {
                    const std::size_t c = ready.front();
                    ready.pop_front();
                    hold.unlock();
                    place(slot_of[c], c, firsts[c], taken[c]);
                    hold.lock();
                    free_slots.push_back(slot_of[c]);
                    changed.notify_all();
                    continue;
                }
                if (next >= count || next > failed_at || stop(next)) {
                    // Nothing more to claim: the stretches claimed are
                    // placed by the workers that take them.
                    break;
                }
                if (free_slots.empty()) {
                    changed.wait(hold);
                    continue;
                }
                const std::size_t c = next++;
                const unsigned slot = free_slots.back();
                free_slots.pop_back();
                hold.unlock();
                const Stretch_Plan& plan = plans[c];
                bytes.file = handles[plan.file];
                bytes.carriage_returns = plan.range->file->carriage_returns();
                bytes.limit = plan.range->end;
                bytes.failed = false;
                std::uint64_t begin = plan.range->begin, end = plan.range->end;
                bool read = bytes.start(plan.begin > begin ? plan.begin - 1 : begin, plan.end + 4096);
                if (read && plan.begin > begin) read = bytes.stretch_start(plan.begin, records_continue, items, begin);
                if (read && plan.end < end) read = bytes.stretch_start(plan.end, records_continue, items, end);
                if (read) read = bytes.hold_to(end);
                std::size_t got = 0;
                if (read) got = take({bytes.at(begin), bytes.at(begin) + (end - begin), c, slot});
                hold.lock();
                if (!read && c < failed_at) {
                    failed_at = c;
                    failure.index = c;
                    failure.file = plan.range->file;
                    failure.reason = std::move(bytes.failure.reason);
                }
                taken[c] = got;
                slot_of[c] = slot;
                if (!read) free_slots.push_back(slot);  // neither taken nor placed
                while (chain < count && taken[chain] != SIZE_MAX) {
                    firsts[chain] = rows;
                    rows += taken[chain];
                    if (chain != failed_at) ready.push_back(chain);
                    ++chain;
                }
                changed.notify_all();
            }
        });
    }
    for (platform::File handle : handles) platform::close_file(handle);
    return failure;
}

}  // namespace a2m
