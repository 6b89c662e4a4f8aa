// A run over every deck of the command line, one after another. One deck
// runs as the converter always has; with more, a run-time error of one deck
// ends that deck only, and a table of every deck closes the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace a2m {

struct Deck_Result {
    std::string deck;         // as named
    std::int64_t nodes = -1;  // records of the node file; -1 when it was not written
    std::int64_t elements = -1;
    int status = 0;  // the deck's own exit status
};

// Converts every deck; returns the run's exit status, the largest of the
// decks'.
int convert_decks();

// The closing table's lines, for these results.
std::vector<std::string> deck_table(const std::vector<Deck_Result>& results);

// Records (lines) of a written file; -1 when it cannot be read.
std::int64_t count_file_records(const std::string& path);

}  // namespace a2m
