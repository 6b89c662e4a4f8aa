/*
 * Turns what the node and element stages find wrong or leave out into console lines and, when a
 * report path is set, into report entries with a deck line number. A problem or note is raised
 * first and its place is added afterwards under the same wording, so the two texts must stay in
 * step.
 */
#include "stages/Stage_Shared.hpp"

#include <optional>
#include <string>

namespace a2m {

void report_illegal_lines(const Run_Context& run, const Deck_Store& deck, const Deck_Block& block,
                          const Block_Count_Shape& shape) {
    constexpr std::string_view error_line =
        "    Error :: illegal node definition! Morvex supports only Quad4 and Hexa8 elements!";
    // Each illegal line raises its own problem, while only the first is placed in the report.
    for (std::int64_t k = 0; k < shape.illegal_lines; ++k) run.problem(error_line);
    if (shape.illegal_lines > 0) place_in_report(run, error_line, deck, block, shape.first_illegal_row, true);
}

void place_in_report(const Run_Context& run, std::string_view error_line, const Deck_Store& deck,
                     const Deck_Block& block, std::int64_t row, bool with_text, std::string_view given) {
    // A negative row, standing for no such line, is dropped here along with one past the block.
    if (run.options.report_path.empty() || row < 0 || row >= block.records) return;
    std::optional<std::string> first;
    if (!given.empty()) first = std::string(given);
    if (with_text) {
        // The line in quotes, as the error lines show a deck line.
        std::string quoted(1, '"');
        quoted.append(block_line(deck, block, static_cast<std::int32_t>(row))).push_back('"');
        // The quoted line replaces any given text.
        first = std::move(quoted);
    }
    run.problems.place("error", error_line, std::move(first), block_line_number(deck, block, row));
}

void note_further_blocks(const Run_Context& run, const Deck_Store& deck, const Further_Blocks& further,
                         std::string_view keyword, std::string_view item, std::string_view items) {
    if (further.blocks == 0) return;
    std::string text = std::to_string(further.blocks) + " more ";
    text.append(keyword).append(further.blocks == 1 ? " block (" : " blocks (");
    text.append(std::to_string(further.lines)).append(" ").append(further.lines == 1 ? item : items);
    // The verb follows the number of blocks, the item word the number of lines: 1 block of 3 lines
    // gives "block (3 nodes) is".
    text.append(further.blocks == 1 ? ") is not converted" : ") are not converted");
    text.append(": only the first block is; run with --whole-model.");
    run.note(text);
    // Comes after the note, which is therefore shown even without a report.
    if (run.options.report_path.empty() || further.first == nullptr) return;
    std::string header(1, '"');
    header.append(deck.at(further.first).line()).push_back('"');
    run.problems.place("note", "Note :: " + text, std::move(header), header_line_number(deck, further.first));
}

}  // namespace a2m
