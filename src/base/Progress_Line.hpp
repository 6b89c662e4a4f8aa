// The progress line on standard error: while a long stage runs (reading the
// deck, writing a file), one line redrawn in place gives the stage, the share
// done, the rate and the time left; it is erased when the stage ends. It
// appears only once the run has gone on for a while (about one second), and
// only when the command line turned it on (a terminal, or --progress).
#pragma once

#include <cstdint>
#include <string_view>

namespace a2m::progress {

// Set once, before the run: whether the line may be drawn. It first
// appears once the run has gone on for the delay: 1 s unless set_delay
// (the program's test entry) set another.
void enable(bool on);
void set_delay(double seconds);

enum class Unit { bytes, records };

// A stage of the run that the line follows, from its construction to its
// end; stages do not nest (an inner one is not shown).
class Stage {
public:
    Stage(std::string_view name, std::uint64_t total, Unit unit);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

private:
    bool owner_ = false;
};

// Work done in the current stage (from any thread); nothing without one.
void advance(std::uint64_t amount);

// Erases the line now, before other output on the terminal (a report).
void erase();

}  // namespace a2m::progress
