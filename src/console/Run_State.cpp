/*
 * Keeps the options and a problem flag for the process; once raised, the flag stays up until it is
 * reset.
 */
#include "console/Run_Options.hpp"
#include "console/Run_Status.hpp"

namespace a2m {

namespace {
bool problems = false;
}

Run_Options& run_options() {
    static Run_Options options;
    return options;
}

void note_deck_problem() { problems = true; }
bool deck_had_problems() { return problems; }
void reset_deck_problems() { problems = false; }

}  // namespace a2m
