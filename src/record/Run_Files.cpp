/*
 * Stops a run whose outputs would clash with its other files. A first pass looks at each file
 * once, testing an output's link before its identity is read, and keeps what it learns; a second
 * pass compares those records pair by pair. The first problem met ends the run, so a report names
 * at most two files.
 */
#include "record/Run_Files.hpp"

#include <cstddef>

#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"

namespace a2m::record {

namespace {

struct Looked_At {
    // Points into the caller's vector, so a record must not outlive the call to check_run_files.
    const Run_File* file;
    platform::File_Identity identity;
    std::string normal;
};

// True when `name` is "<output>.part-" and digits, maybe with "-" and
// digits after them: a name that the output's new file can take.
bool names_new_file_of(std::string_view name, std::string_view output) {
    if (!name.starts_with(output)) return false;
    name.remove_prefix(output.size());
    if (!name.starts_with(".part-")) return false;
    // The 6 is the length of ".part-" and must change with it.
    name.remove_prefix(6);
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits == 0) return false;
    name.remove_prefix(digits);
    if (name.empty()) return true;
    if (name[0] != '-') return false;
    name.remove_prefix(1);
    digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    // For the output "a", "a.part-12-3" leaves "3" here and passes; "a.part-12-" leaves nothing,
    // counts 0 digits and fails.
    return digits > 0 && digits == name.size();
}

bool same_file(const Looked_At& a, const Looked_At& b) {
    if (a.identity.known && b.identity.known) {
        // A device or a pipe takes what each output writes in turn.
        if (a.identity == b.identity) return a.identity.regular || !(a.file->output && b.file->output);
        // Two known but different identities settle the question; the paths are not compared.
        return false;
    }
    // With an identity missing on either side, only the normal paths are left to compare.
    return a.normal == b.normal;
}

[[noreturn]] void report(const Run_File& output, const Run_File& other, std::string_view what) {
    Runtime_Error("Cannot write " + output.role + " '" + output.path + "': " + std::string(what) + other.role + " '" +
                      other.path + "'",
                  "checking the files of the run");
}

}  // namespace

void check_run_files(const std::vector<Run_File>& files) {
    std::vector<Looked_At> looked;
    looked.reserve(files.size());
    for (const Run_File& file : files) {
        if (file.output) {
            const platform::Link_Check link = platform::output_link(file.path);
            if (!link.trusted)
                Runtime_Error("Cannot write " + file.role + " '" + file.path +
                                  "': it is a symbolic link that another user made",
                              "checking the files of the run");
        }
        looked.push_back({&file, platform::file_identity(file.path), platform::normal_path(file.path)});
    }
    // Visits ordered pairs because the name test below is one-way: an output claims names built
    // from its own path, so two outputs need testing both ways round.
    for (std::size_t i = 0; i < looked.size(); ++i) {
        for (std::size_t j = 0; j < looked.size(); ++j) {
            if (i == j) continue;
            const Looked_At& a = looked[i];
            const Looked_At& b = looked[j];
            if (!a.file->output) continue;
            // Each pair once for the same file, an output first.
            if ((j > i || !b.file->output) && same_file(a, b)) report(*a.file, *b.file, "it is the same file as ");
            if (names_new_file_of(b.normal, a.normal)) report(*a.file, *b.file, "its new file would take the name of ");
        }
    }
}

}  // namespace a2m::record
