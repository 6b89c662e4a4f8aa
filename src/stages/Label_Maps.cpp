/*
 * Writes the two label maps by walking the kept data lines of the first node block and then of the
 * first element block. One shared walker numbers the lines from 1 and cuts out each label, and a
 * callback per map puts them into that map's columns. The rows follow block order, which is what
 * ties a position to its record.
 */
#include "stages/Label_Maps.hpp"

#include <string>

#include "deck/Deck_Block.hpp"
#include "deck/Keyword_Line.hpp"
#include "record/Map_File.hpp"

namespace a2m {

namespace {

// The first item of a kept data line: up to its first comma, trimmed.
std::string_view first_item(std::string_view line) { return trim_blanks(line.substr(0, line.find(','))); }

// Calls row(position, label) for each data line of the block, in order.
template <typename Row>
void for_each_label(const Deck_Store& deck, const Deck_Block& block, Row&& row) {
    // A block without data gives no rows, but the caller still finishes its map.
    if (block.run == nullptr || block.records == 0) return;
    // Counts across all parts and all calls of the reader, so numbering does not restart at a
    // part.
    std::int64_t position = 0;
    deck.read_kept_lines(block.run->file_begin, block.run->file_end, [&](const std::vector<Deck_Store::Kept_Part>& parts) {
        for (const auto& part : parts) {
            const char* p = part.begin;
            for (std::int64_t k = 0; k < part.rows && position < block.records; ++k) {
                const char* lf = p;
                while (lf < part.end && *lf != '\n') ++lf;
                // The label is a view into the part's text, not a copy.
                row(++position, first_item(std::string_view(p, static_cast<std::size_t>(lf - p))));
                p = lf + 1;
            }
        }
    });
}

}  // namespace

void write_default_label_maps(const Run_Context& run, const Deck_Store& deck, std::string_view node_path,
                              std::string_view elem_path) {
    run.progress("    Saving label maps to *.node.map and *.elem.map....");
    std::string position;
    {
        const Deck_Block nodes = find_deck_block(deck, "*Node");
        record::Map_File map(std::string(node_path) + ".map", record::Map_Kind::nodes);
        for_each_label(deck, nodes, [&](std::int64_t at, std::string_view label) {
            position = std::to_string(at);
            map.row({position, "", "", label});
        });
        map.finish();
    }
    const Deck_Block elements = find_deck_block(deck, "*Element");
    std::string type;
    // Without an element header the type stays empty.
    if (elements.header != nullptr) {
        std::string_view header = deck.at(elements.header).line();
        type = std::string(parse_keyword_line(header).value("TYPE"));
    }
    record::Map_File map(std::string(elem_path) + ".map", record::Map_Kind::elements);
    for_each_label(deck, elements, [&](std::int64_t at, std::string_view label) {
        position = std::to_string(at);
        // The label is the third column here but the fourth in the node map.
        map.row({position, "", label, type, ""});
    });
    map.finish();
}

}  // namespace a2m
