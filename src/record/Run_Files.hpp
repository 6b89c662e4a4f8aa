// The files of a run, checked before anything is written: no output may be
// the deck, an included file or another output, or a name of another
// output's new file, and no output may be a symbolic link that another user
// planted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace a2m::record {

struct Run_File {
    std::string role;  // "the deck", "the node file", ... as a report names it
    std::string path;
    bool output = false;
};

// Ends the run with a run-time error report (status 2) when two of the
// files are the same file (the same device and file number where the file
// exists, else the same normal path; inputs may repeat among themselves,
// and devices and pipes may take several outputs), when a file is a name
// that the new file of an output takes ("<output>.part-..."), or when an
// output is a symbolic link that neither this user nor the owner of its
// folder made.
void check_run_files(const std::vector<Run_File>& files);

}  // namespace a2m::record
