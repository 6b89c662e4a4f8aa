/*
 * Builds the JSON report of a run and gathers the file facts that go into it. read_file_facts
 * passes over a file once and takes size, hash, record count and material counts from the same
 * bytes. The facts wait in each Deck_Report until write_run_report turns the options and the decks
 * into one document. Small text helpers pull counts, first cases and deck lines out of the console
 * messages, so they depend on the wording of those lines. Values such as a node count or a first
 * case become null when unknown, which keeps their keys in place.
 */
#include "cli/Run_Report.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <nlohmann/json.hpp>

#include "base/Platform.hpp"
#include "base/Sha256.hpp"
#include "record/Record_File.hpp"

namespace a2m {

namespace {

using nlohmann::ordered_json;

// The number a line gives for how many things it is about ("12 more *Node
// blocks", "17104 elements of type R3D3"): the number that opens its text
// after "Note :: " or "Error :: "; none when it opens with a word.
bool stated_count(std::string_view text, std::int64_t& count) {
    // Without a marker the whole text is examined. "Note :: 12 more *Node blocks" is cut to "12
    // more *Node blocks" and gives 12.
    auto marker = text.find(":: ");
    if (marker != std::string_view::npos) text.remove_prefix(marker + 3);
    // At most 18 digits are taken, which keeps std::stoll within 64 bits.
    std::size_t digits = 0;
    while (digits < text.size() && digits < 18 && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    // The number must end at a blank or at the end of the text, so "3D" is no count. A run of 19
    // digits fails here too, because the character after the eighteenth is a digit. On false,
    // `count` keeps the caller's value.
    if (digits == 0 || (digits < text.size() && text[digits] != ' ')) return false;
    count = std::stoll(std::string(text.substr(0, digits)));
    return true;
}

// The first case a line names: "(the first: X)" or ", the first: X;".
ordered_json first_case(std::string_view text) {
    auto at = text.find("the first: ");
    if (at == std::string_view::npos) return nullptr;
    // 11 is the length of "the first: ".
    std::string_view rest = text.substr(at + 11);
    // When neither a parenthesis nor a semicolon follows, `end` is npos and substr takes the rest
    // of the text.
    auto end = rest.find_first_of(");");
    return std::string(rest.substr(0, end));
}

// The deck line a line names ("at line 12", "(at line 12 of ...)").
ordered_json line_number(std::string_view text) {
    std::size_t at = 0;
    while ((at = text.find("at line ", at)) != std::string_view::npos && at > 0 && text[at - 1] != ' ' &&
           text[at - 1] != '(')
        ++at;
    if (at == std::string_view::npos || at == 0) return nullptr;
    std::string_view rest = text.substr(at + 8);
    std::size_t digits = 0;
    while (digits < rest.size() && digits < 18 && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
    if (digits == 0) return nullptr;
    return std::stoll(std::string(rest.substr(0, digits)));
}

// The first case and the deck line come from the line's text, or, for a
// line whose text names neither, as the stage that printed it gave them.
ordered_json message_json(const Deck_Message& printed) {
    std::string_view text = printed.text;
    std::int64_t count = printed.times;
    // The result can be ignored: `count` already holds the number of printings and changes only
    // when the text states a number. A line "Note :: 12 more *Node blocks" printed 3 times gives
    // printed 3 and count 12.
    stated_count(text, count);
    ordered_json message;
    message["kind"] = printed.kind;
    message["text"] = text;
    message["printed"] = printed.times;
    message["count"] = count;
    // What the stage gave wins here and for the line below; the text is searched only when there
    // is no first case or the line is 0.
    message["first"] = printed.first ? ordered_json(*printed.first) : first_case(text);
    message["line"] = printed.line > 0 ? ordered_json(printed.line) : line_number(text);
    return message;
}

// The deck line that a run-time error's report quotes in what the run was
// doing ("reading line 3 of the *Node block, \"3, 1., x\""), in its quotes.
std::optional<std::string> quoted_deck_line(std::string_view doing) {
    const auto open = doing.find('"');
    const auto close = doing.rfind('"');
    // No quote at all, or a single one, leaves nothing to quote. Searching from both ends keeps
    // quotes inside the deck line as part of it.
    if (open == std::string_view::npos || close == open) return std::nullopt;
    return std::string(doing.substr(open, close - open + 1));
}

ordered_json options_json(const Run_Options& options) {
    ordered_json json;
    json["batch"] = options.batch;
    json["quiet"] = options.quiet;
    json["ignore_case"] = options.ignore_case;
    json["output_dir"] = options.output_dir;
    json["whole_model"] = options.whole_model;
    json["materials"] = options.materials == Materials_Mode::elsets ? "elsets" : "sections";
    json["map"] = options.label_maps;
    // An empty path means that the output was not asked for and is reported as null. The picture's
    // size follows the picture's path, so default sizes are not reported for a run without a
    // picture.
    json["preview"] = options.preview_path.empty() ? ordered_json(nullptr) : ordered_json(options.preview_path);
    json["preview_size"] =
        options.preview_path.empty()
            ? ordered_json(nullptr)
            : ordered_json(std::to_string(options.preview_width) + "x" + std::to_string(options.preview_height));
    json["vtu"] = options.vtu_path.empty() ? ordered_json(nullptr) : ordered_json(options.vtu_path);
    json["split"] = options.split;
    json["check"] = options.check;
    json["color"] = options.preview_colours == Picture_Colours::quality ? "quality" : "material";
    return json;
}

// The pointer leads into `deck.outputs` and holds only while that vector is unchanged. Null stands
// for a role that is absent or whose file could not be read.
const File_Facts* facts_of(const Deck_Report& deck, std::string_view role) {
    for (const auto& output : deck.outputs)
        if (output.role == role && output.facts.read) return &output.facts;
    return nullptr;
}

ordered_json deck_json(const Deck_Report& deck, const Run_Options& options) {
    ordered_json json;
    json["path"] = deck.deck;
    json["mode"] = options.whole_model ? "whole-model" : "default";
    json["status"] = deck.status;
    json["elapsed_seconds"] = deck.seconds;
    // When the files do not belong to this run, both pointers stay null: the counts become null,
    // and the lists of materials and outputs stay empty.
    const File_Facts* nodes = deck.counted ? facts_of(deck, "node") : nullptr;
    const File_Facts* elements = deck.counted ? facts_of(deck, "elem") : nullptr;
    json["nodes"] = nodes ? ordered_json(nodes->records) : ordered_json(nullptr);
    json["elements"] = elements ? ordered_json(elements->records) : ordered_json(nullptr);
    ordered_json materials = ordered_json::array();
    if (elements)
        for (std::size_t k = 0; k < elements->per_material.size(); ++k) {
            // The index is the material number, so gaps are skipped and not renumbered: counts {0,
            // 5, 0, 2} list material 1 with 5 elements and material 3 with 2.
            if (elements->per_material[k] == 0) continue;
            std::string_view name = deck.materials.name_of(static_cast<std::int32_t>(k));
            materials.push_back({{"material", k},
                                 {"name", name.empty() ? ordered_json(nullptr) : ordered_json(std::string(name))},
                                 {"elements", elements->per_material[k]}});
        }
    json["materials"] = materials;
    ordered_json messages = ordered_json::array();
    for (const auto& message : deck.messages) messages.push_back(message_json(message));
    // The run-time error comes after the deck's messages, as printed once. Its line is passed as
    // 0, so message_json looks for "at line " in its text.
    if (!deck.run_time_error.empty())
        messages.push_back(
            message_json({"run-time error", deck.run_time_error, 1, quoted_deck_line(deck.run_time_doing), 0}));
    json["messages"] = messages;
    ordered_json outputs = ordered_json::array();
    if (deck.counted)
        for (const auto& output : deck.outputs) {
            if (!output.facts.read) continue;
            outputs.push_back({{"role", output.role},
                               {"path", output.path},
                               {"bytes", output.facts.bytes},
                               {"sha256", output.facts.sha256}});
        }
    json["outputs"] = outputs;
    return json;
}

}  // namespace

File_Facts read_file_facts(const std::string& path, bool materials, bool hash_it) {
    File_Facts facts;
    platform::File file;
    if (!platform::open_for_reading(path, file)) return facts;
    std::vector<char> block(1 << 20);
    Sha256 hash;
    // This and `in_field` live outside the read loop because a record or a number may be cut by
    // the end of a block. The value -1 means that the record has no material number so far.
    std::int64_t last_field = -1;  // the last field of the record so far
    bool in_field = false;
    for (;;) {
        std::size_t got = 0;
        // A failed read discards the partial counts; the fresh facts have `read` false.
        if (!platform::read_file(file, block.data(), block.size(), got)) {
            platform::close_file(file);
            return File_Facts{};
        }
        if (got == 0) break;
        if (hash_it) hash.add(block.data(), got);
        facts.bytes += got;
        for (std::size_t k = 0; k < got; ++k) {
            char c = block[k];
            if (c == '\n') {
                // A record is counted at its line feed. Bytes after the last line feed add to the
                // size and the hash but not to the records.
                ++facts.records;
                if (materials && last_field >= 0) {
                    auto material = static_cast<std::size_t>(last_field);
                    // Growing fills the skipped numbers with zero counts.
                    if (material >= facts.per_material.size()) facts.per_material.resize(material + 1);
                    ++facts.per_material[material];
                }
                last_field = -1;
                in_field = false;
            } else if (!materials) {
            } else if (c >= '0' && c <= '9') {
                // The first digit of a field drops the previous field's value, so at the line feed
                // only the last field is left: "7 12 3" ends with 3.
                if (!in_field) last_field = 0;
                in_field = true;
                // A field already marked by another character stays at -1, even if digits follow.
                // The upper bound stops a long run of digits from overflowing.
                if (last_field >= 0 && last_field < 100000000000) last_field = last_field * 10 + (c - '0');
            } else if (c == ' ' || c == '\r') {
                // Blanks and the carriage return close the field but keep its value, so a record
                // ending in "3 \r\n" still counts for material 3.
                in_field = false;
            } else {
                last_field = -1;  // a field of asterisks: no material number
                in_field = true;
            }
        }
    }
    platform::close_file(file);
    facts.read = true;
    if (hash_it) facts.sha256 = hash.hex_digest();
    return facts;
}

void write_run_report(const std::string& path, const Run_Options& options, const std::vector<Deck_Report>& decks,
                      int status, double seconds) {
    ordered_json document;
    document["program"] = "Abaqus2Morvex";
    document["version"] = "1.0";
    document["status"] = status;
    document["elapsed_seconds"] = seconds;
    document["options"] = options_json(options);
    ordered_json list = ordered_json::array();
    for (const auto& deck : decks) list.push_back(deck_json(deck, options));
    document["decks"] = list;
    // Invalid UTF-8 (a deck name in another encoding) is written replaced,
    // not refused.
    std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    record::Record_File file;
    file.open(path, record::Record_File::Start::replace);
    // Each line of the dump becomes one record. For the last line `end` is the text's size, so
    // `at` moves one past it and the loop ends.
    for (std::size_t at = 0; at <= text.size();) {
        auto end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        file.write_record(std::string_view(text).substr(at, end - at));
        at = end + 1;
    }
    file.close();
}

}  // namespace a2m
