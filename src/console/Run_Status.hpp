// Whether the deck's conversion met a problem (an illegal line, a block left
// out, a node number without a node, ...). Such a run still goes to its end,
// but its exit status is 3 instead of 0.
#pragma once

namespace a2m {

inline constexpr int exit_clean = 0;
inline constexpr int exit_deck_problems = 3;

void note_deck_problem();
bool deck_had_problems();
// Before the next deck of a run that converts several.
void reset_deck_problems();

// The exit status of a run that went to its end.
inline int run_exit_status() { return deck_had_problems() ? exit_deck_problems : exit_clean; }

}  // namespace a2m
