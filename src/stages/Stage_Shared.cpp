#include "stages/Stage_Shared.hpp"

#include <string>

namespace a2m {

void report_illegal_lines(const Run_Context& run, std::int64_t illegal_lines) {
    for (std::int64_t k = 0; k < illegal_lines; ++k)
        run.problem("    Error :: illegal node definition! Morvex supports only Quad4 and Hexa8 elements!");
}

void note_further_blocks(const Run_Context& run, const Further_Blocks& further, std::string_view keyword,
                         std::string_view item, std::string_view items) {
    if (further.blocks == 0) return;
    std::string text = std::to_string(further.blocks) + " more ";
    text.append(keyword).append(further.blocks == 1 ? " block (" : " blocks (");
    text.append(std::to_string(further.lines)).append(" ").append(further.lines == 1 ? item : items);
    text.append(further.blocks == 1 ? ") is not converted" : ") are not converted");
    text.append(": only the first block is; run with --whole-model.");
    run.note(text);
}

}  // namespace a2m
