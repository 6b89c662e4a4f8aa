#include "base/Progress_Line.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "base/Platform.hpp"

namespace a2m::progress {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double redraw_seconds = 0.25;

struct State {
    std::atomic<bool> on{false};
    double delay = 1.0;
    Clock::time_point run_start = Clock::now();

    std::atomic<bool> active{false};
    std::atomic<std::uint64_t> done{0};
    std::mutex mutex;  // guards what follows
    std::string name;
    std::uint64_t total = 0;
    Unit unit = Unit::bytes;
    Clock::time_point stage_start;
    Clock::time_point last_draw;
    std::size_t shown = 0;  // characters of the line on the terminal; 0: none
};

State& state() {
    static State instance;
    return instance;
}

double seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

// "1.2 GB", "540 MB", "12 kB"; "4.5 M", "120 k" records.
std::string amount(double value, Unit unit) {
    const char* suffix = unit == Unit::bytes ? "B" : "";
    char text[48];
    if (value >= 1e9) std::snprintf(text, sizeof text, "%.1f G%s", value / 1e9, suffix);
    else if (value >= 1e6) std::snprintf(text, sizeof text, "%.1f M%s", value / 1e6, suffix);
    else if (value >= 1e3) std::snprintf(text, sizeof text, "%.0f k%s", value / 1e3, suffix);
    else std::snprintf(text, sizeof text, "%.0f%s%s", value, unit == Unit::bytes ? " " : "", suffix);
    return text;
}

void write(std::string_view bytes) {
    // The line is a help for the eye: when standard error cannot take it,
    // it is given up, and the run's own reports say what failed.
    if (!platform::write_stream(platform::Stream::error, bytes.data(), bytes.size())) state().on = false;
}

// Called with the mutex held.
void draw(State& s, Clock::time_point now) {
    const std::uint64_t done = s.done.load();
    const double elapsed = seconds(now - s.stage_start);
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    std::string line = "  " + s.name + ": ";
    // A total of 0: not known, so no share and no time left.
    if (s.total > 0) {
        char share[32];
        const double fraction = static_cast<double>(done) / static_cast<double>(s.total);
        std::snprintf(share, sizeof share, "%3.0f%%  ", 100 * std::min(fraction, 1.0));
        line += share;
    }
    line += amount(static_cast<double>(done), s.unit);
    if (s.total > 0) line += " of " + amount(static_cast<double>(s.total), s.unit);
    if (s.unit == Unit::records) line += " records";
    line += "  " + amount(rate, s.unit) + (s.unit == Unit::records ? " records/s" : "/s");
    if (s.total > 0 && rate > 0 && done < s.total) {
        char left[32];
        std::snprintf(left, sizeof left, "  %.0f s left", static_cast<double>(s.total - done) / rate);
        line += left;
    }
    std::string bytes = "\r" + line;
    if (line.size() < s.shown) bytes.append(s.shown - line.size(), ' ');
    write(bytes);
    s.shown = line.size();
    s.last_draw = now;
}

// Without memory from the heap: also before a report of memory running out.
void erase_locked(State& s) {
    if (s.shown == 0) return;
    static const char blanks[64] = "                                                               ";
    write("\r");
    for (std::size_t left = s.shown; left > 0;) {
        const std::size_t piece = std::min<std::size_t>(left, sizeof blanks - 1);
        write(std::string_view(blanks, piece));
        left -= piece;
    }
    write("\r");
    s.shown = 0;
}

}  // namespace

void enable(bool on) {
    State& s = state();
    s.run_start = Clock::now();
    s.on = on;
}

void set_delay(double seconds) { state().delay = seconds; }

Stage::Stage(std::string_view name, std::uint64_t total, Unit unit) {
    State& s = state();
    if (!s.on || s.active) return;
    std::lock_guard lock(s.mutex);
    s.name = std::string(name);
    s.total = total;
    s.unit = unit;
    s.done = 0;
    s.stage_start = Clock::now();
    s.last_draw = Clock::time_point{};
    owner_ = true;
    s.active = true;
}

Stage::~Stage() {
    if (!owner_) return;
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.active = false;
    erase_locked(s);
}

void advance(std::uint64_t amount) {
    State& s = state();
    if (!s.active) return;
    s.done += amount;
    std::unique_lock lock(s.mutex, std::try_to_lock);
    if (!lock.owns_lock() || !s.active || !s.on) return;
    const auto now = Clock::now();
    if (seconds(now - s.run_start) < s.delay) return;
    if (s.shown > 0 && seconds(now - s.last_draw) < redraw_seconds) return;
    draw(s, now);
}

void erase() {
    State& s = state();
    s.active = false;
    // The thread that draws may be the one that failed: it holds the lock.
    std::unique_lock lock(s.mutex, std::try_to_lock);
    if (lock.owns_lock()) erase_locked(s);
    else if (s.shown > 0) write("\n");
}

}  // namespace a2m::progress
