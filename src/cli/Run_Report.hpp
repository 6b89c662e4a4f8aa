// The machine-readable report of a run (--report FILE): one JSON document
// with, for each deck, its path, mode and options, the counts, every note
// and error line, its status, the files written with their sizes and
// SHA-256, and the time it took. Its schema: docs/report.schema.json.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/Material_Names.hpp"
#include "console/Run_Options.hpp"
#include "console/Run_Status.hpp"

namespace a2m {

// What a written file holds, read back once: its size, its SHA-256, its
// records and, for an element file, the elements of each material number
// (the last field of each record).
struct File_Facts {
    bool read = false;  // false: missing or unreadable
    std::uint64_t bytes = 0;
    std::string sha256;
    std::int64_t records = 0;
    std::vector<std::int64_t> per_material;  // [k]: records ending in material k
};
// Without `hash` the SHA-256 is left empty.
File_Facts read_file_facts(const std::string& path, bool materials, bool hash = true);

struct Output_File {
    std::string role;  // "node", "elem", "node map", "elem map", "preview", "vtu"
    std::string path;
    File_Facts facts;
};

struct Deck_Report {
    std::string deck;
    int status = 0;
    double seconds = 0;
    std::vector<Deck_Message> messages;
    std::string run_time_error;  // empty: none
    std::string run_time_doing;  // what the run was doing then, as its report says
    std::vector<Output_File> outputs;
    Material_Names materials;
    bool counted = false;  // the node and element files belong to this run
};

// Writes the document to `path` (every line a CR LF record).
void write_run_report(const std::string& path, const Run_Options& options, const std::vector<Deck_Report>& decks,
                      int status, double seconds);

}  // namespace a2m
