/*
 * Runs the decks of the command line in order and gathers a result and a report for each. A single
 * deck without a report goes straight to the converter. Otherwise each deck passes through the
 * shared run options and the shared problem record, which are set anew before it starts; its
 * written files are then read back for their counts, and the table, the report and the exit status
 * are made from what was gathered.
 */
#include "cli/Deck_Sequence.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"
#include "cli/Process_Run.hpp"
#include "cli/Run_Report.hpp"
#include "cli/Tool_Abaqus2Morvex.hpp"
#include "console/Console_Lines.hpp"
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

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The files a deck's run writes, by role.
std::vector<Output_File> outputs_of(const Deck_Outputs& outputs, const Run_Options& options) {
    // The node file stays first and the element file second: convert_decks takes the table's
    // counts from these two positions.
    std::vector<Output_File> files = {{"node", outputs.node_path, {}}, {"elem", outputs.elem_path, {}}};
    if (options.label_maps) {
        files.push_back({"node map", outputs.node_path + ".map", {}});
        files.push_back({"elem map", outputs.elem_path + ".map", {}});
    }
    if (!options.preview_path.empty()) files.push_back({"preview", options.preview_path, {}});
    if (!options.vtu_path.empty()) files.push_back({"vtu", options.vtu_path, {}});
    return files;
}

}  // namespace

std::int64_t count_file_records(const std::string& path) {
    File_Facts facts = read_file_facts(path, false, false);
    return facts.read ? facts.records : -1;
}

std::vector<std::string> deck_table(const std::vector<Deck_Result>& results) {
    // Starts at the length of the heading "Deck", so that width - deck.size() cannot wrap below
    // zero in row. With decks "a.inp" and "model.inp" the width is 9, and "a.inp" gets 4 blanks
    // after it.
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

int convert_decks() {
    Run_Options& options = run_options();
    const bool several = options.decks.size() > 1;
    const bool reported = !options.report_path.empty();
    // This path has no recovery around the conversion and makes no table; a lone deck with a
    // report takes the long path below.
    if (!several && !reported) {
        Tool_Abaqus2Morvex();
        return deck_problems().exit_status();
    }
    const auto run_start = std::chrono::steady_clock::now();
    if (!options.quiet) Welcome();
    // Without a deck named, one deck from the prompt.
    const std::vector<std::string> decks = options.decks.empty() ? std::vector<std::string>{""} : options.decks;
    std::vector<Deck_Result> results;
    std::vector<Deck_Report> reports;
    int worst = 0;
    for (const auto& deck : decks) {
        // With no deck named, the list holds one empty name and options.deck is left alone, so the
        // name is asked for at the prompt.
        if (options.deck_named) options.deck = deck;
        // The record is shared by the whole run; without the reset, one deck's problems would
        // count in the next deck's status and messages.
        deck_problems() = Deck_Problems{};
        const auto deck_start = std::chrono::steady_clock::now();
        Deck_Report report;
        // Declared outside the try block so that what was filled in before a run-time error, such
        // as the deck's path, can still be read after the catch.
        Deck_Outputs outputs;
        try {
            Deck_Recovery recovery;
            convert_deck(outputs);
            report.status = deck_problems().exit_status();
        } catch (const Deck_Abandoned& abandoned) {
            report.status = abandoned.status;
            report.run_time_error = abandoned.message;
            report.run_time_doing = abandoned.doing;
        }
        report.deck = options.deck_named ? deck : outputs.deck_path;
        report.seconds = seconds_since(deck_start);
        report.messages = deck_problems().messages();
        // A deck that ended in a run-time error has no counts: its files,
        // when there are any, may be older than the run.
        report.counted = report.status == exit_clean || report.status == exit_deck_problems;
        Deck_Result result;
        result.deck = report.deck;
        result.status = report.status;
        if (report.counted) {
            report.outputs = outputs_of(outputs, options);
            // Each file read back on a thread of its own: the longest, the
            // element file, sets the time.
            std::vector<Output_File*> read_back;
            // Without a report only the two counts of the table are needed, so maps, preview and
            // vtu files are not read. The pointers hold because report.outputs no longer grows.
            for (auto& output : report.outputs)
                if (reported || output.role == "node" || output.role == "elem") read_back.push_back(&output);
            // Each part writes only to the facts of its own file, so the threads need no lock.
            parallel::run(static_cast<unsigned>(read_back.size()), [&](unsigned k) {
                Output_File& output = *read_back[k];
                output.facts = read_file_facts(output.path, output.role == "elem", reported);
            });
            result.nodes = report.outputs[0].facts.read ? report.outputs[0].facts.records : -1;
            result.elements = report.outputs[1].facts.read ? report.outputs[1].facts.records : -1;
        }
        report.materials = std::move(outputs.materials);
        // The largest status wins, whatever the order: decks ending with 0, 3 and 0 give 3.
        worst = std::max(worst, report.status);
        results.push_back(result);
        reports.push_back(std::move(report));
    }
    if (several && !options.quiet) {
        for (const auto& line : deck_table(results)) say(line);
        say(" ");
    }
    if (reported) write_run_report(options.report_path, options, reports, worst, seconds_since(run_start));
    closing_pause();
    return worst;
}

}  // namespace a2m
