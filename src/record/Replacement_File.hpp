// A new file beside an output file that takes the output's place only when
// it is complete: a run that ends early leaves the output as it was.
//
// Every new file of the process is listed in one registry, so that however
// the run ends early (a run-time error on any thread, a caught signal, a
// console event on Windows) its new files are removed before the process
// ends. A temporary file of the run that must go the same way (the copy of
// a deck that can be read only once, made beside the outputs) is best made
// as a Replacement_File that is discarded instead of committed (its path is
// new_path()); one made otherwise is listed with remove_if_run_ends() right
// after it is made and taken off with keep_if_run_ends() (after its owner
// removed it, or to keep it) when the run no longer needs it:
//
//     record::remove_if_run_ends(spool_path);   // right after making it
//     ...                                        // a signal removes it
//     platform::remove_file(spool_path);
//     record::keep_if_run_ends(spool_path);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Platform.hpp"

namespace a2m::record {

class Replacement_File {
public:
    Replacement_File() = default;
    Replacement_File(const Replacement_File&) = delete;
    Replacement_File& operator=(const Replacement_File&) = delete;
    ~Replacement_File() { discard(); }

    // Makes the new file: `path` + ".part-" + the process's number (with
    // "-1", "-2", ... up to "-99" after it when such a name is taken by
    // anything, a dangling link too), locked while this process holds it.
    // New files of earlier runs over the same output that ended before they
    // were complete (killed, the power gone) are removed first, each with a
    // note on standard output; those of runs still running are left alone.
    // False, with nothing made, when the path cannot be replaced so
    // (platform::replaceable_file) or no new file can be made there: the
    // caller then writes the path itself. When every name is taken, the run
    // ends with a run-time error instead.
    bool open(std::string_view path);
    bool is_open() const { return file_.valid(); }
    // For platform::write_file_at, from several threads at once.
    platform::File file() const { return file_; }
    // The output's path, and the new file's while it is open.
    const std::string& path() const { return path_; }
    const std::string& new_path() const { return new_path_; }

    // Cuts the new file at `size` bytes, closes it and renames it over the
    // output. A failure removes the new file and ends the run with the
    // run-time error "Cannot write file '<path>': <reason>". With
    // `then_empty`, the element file that goes with this node file: from the
    // moment of the rename on, as empty_if_run_ends(then_empty). A commit of
    // the file named so ends that.
    void commit(std::uint64_t size, std::string_view then_empty = {});
    // Closes and removes the new file (nothing when none is open).
    void discard();

private:
    friend struct Replacement_Registry;
    std::string path_;
    std::string new_path_;
    platform::File file_;
    platform::File lock_;
};

// The element file of a run belongs to its node file. Once the node file of
// this run stands in place of an earlier one, a run that ends before the
// element file is complete (a run-time error, a signal) empties the element
// file it finds, so that the two files on disk are from one run or the
// element file is empty. Called with the element file's path before the
// node file is written in place (a replaced node file says so at its commit);
// the element file's commit, or keep_element_file() with its path after it
// was written in place, ends it (the call with another path does nothing).
void empty_if_run_ends(std::string_view element_path);
void keep_element_file(std::string_view element_path);

// Another file of the run that is removed when the run ends early (see the
// head of this header).
void remove_if_run_ends(std::string_view path);
void keep_if_run_ends(std::string_view path);

}  // namespace a2m::record
