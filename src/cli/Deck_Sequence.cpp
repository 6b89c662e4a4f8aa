#include "cli/Deck_Sequence.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"
#include "cli/Tool_Abaqus2Morvex.hpp"
#include "console/Console_Lines.hpp"
#include "cli/Process_Run.hpp"
#include "console/Welcome.hpp"

namespace a2m {

namespace {

std::string status_text(int status) {
    switch (status) {
    case 0: return "0 converted";
    case 1: return "1 out of memory";
    case 2: return "2 run-time error";
    case 3: return "3 converted with problems";
    default: return std::to_string(status);
    }
}

}  // namespace

std::int64_t Count_Records(const std::string& path) {
    platform::File file;
    if (!platform::open_for_reading(path, file)) return -1;
    std::vector<char> block(1 << 20);
    std::int64_t count = 0;
    for (;;) {
        std::size_t got = 0;
        if (!platform::read_file(file, block.data(), block.size(), got)) {
            count = -1;
            break;
        }
        if (got == 0) break;
        count += std::count(block.data(), block.data() + got, '\n');
    }
    platform::close_file(file);
    return count;
}

std::vector<std::string> Deck_Table(const std::vector<Deck_Result>& results) {
    std::size_t width = 4;
    for (const auto& result : results) width = std::max(width, result.deck.size());
    auto row = [&](const std::string& deck, const std::string& nodes, const std::string& elements,
                   const std::string& status) {
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "  %12s  %12s  ", nodes.c_str(), elements.c_str());
        std::string line = "    " + deck;
        line.append(width - deck.size(), ' ');
        return line + numbers + status;
    };
    auto count = [](std::int64_t value) { return value < 0 ? std::string("-") : std::to_string(value); };
    std::vector<std::string> lines = {row("Deck", "Nodes", "Elements", "Status")};
    for (const auto& result : results)
        lines.push_back(row(result.deck, count(result.nodes), count(result.elements), status_text(result.status)));
    return lines;
}

int Convert_Decks() {
    Run_Options& options = run_options();
    if (options.decks.size() <= 1) {
        Tool_Abaqus2Morvex();
        return deck_problems().exit_status();
    }
    if (!options.quiet) Welcome();
    const std::vector<std::string> decks = options.decks;
    std::vector<Deck_Result> results;
    int worst = 0;
    for (const auto& deck : decks) {
        options.deck = deck;
        deck_problems() = Deck_Problems{};
        Deck_Result result;
        result.deck = deck;
        Deck_Outputs outputs;
        try {
            Deck_Recovery recovery;
            Convert_Deck(outputs);
            result.status = deck_problems().exit_status();
        } catch (const Deck_Abandoned& abandoned) {
            result.status = abandoned.status;
        }
        // A deck that ended in a run-time error has no counts: its files,
        // when there are any, may be older than the run.
        if (result.status == exit_clean || result.status == exit_deck_problems) {
            result.nodes = Count_Records(outputs.node_path);
            result.elements = Count_Records(outputs.elem_path);
        }
        worst = std::max(worst, result.status);
        results.push_back(result);
    }
    if (!options.quiet) {
        for (const auto& line : Deck_Table(results)) say(line);
        say(" ");
    }
    Closing_Pause();
    return worst;
}

}  // namespace a2m
