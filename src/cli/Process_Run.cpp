/*
 * Keeps the options and the deck problems as function-local statics, each built on its first call.
 */
#include "cli/Process_Run.hpp"

namespace a2m {

Run_Options& run_options() {
    static Run_Options options;
    return options;
}

Deck_Problems& deck_problems() {
    static Deck_Problems problems;
    return problems;
}

}  // namespace a2m
