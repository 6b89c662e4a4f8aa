// Runs code or the built program in a child process with a given standard
// input, and collects its standard output, standard error and exit status.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct Child_Result {
    std::string out;
    std::string err;
    int status = -1;  // exit status; 128 + signal number when killed
};

// Runs `body` in a forked child whose standard input holds `input`; the
// child ends with status 0 when `body` returns.
Child_Result run_in_child(const std::function<void()>& body, const std::string& input = {},
                          const std::string& directory = {});

// Runs the built program (with the launcher, when one is configured) with
// the arguments, in `directory` when given.
Child_Result run_program(const std::vector<std::string>& arguments, const std::string& input,
                         const std::string& directory = {});

// How the program's process is set up beyond its arguments and input.
struct Run_Options {
    // When not 0, the child's address space is limited to this many bytes
    // (RLIMIT_AS) before the program starts, so that large allocations fail.
    std::size_t address_space_limit = 0;
    // When not 0, files the program writes may not grow beyond this many
    // bytes (RLIMIT_FSIZE, with SIGXFSZ ignored): a write past it fails
    // with "File too large".
    std::size_t file_size_limit = 0;
    // When not empty, the program's standard output goes to this file
    // (opened for writing, not emptied) instead of being collected.
    std::string output_file;
    // When not 0, the program is killed (SIGALRM, status 142) after this
    // many seconds, so that a run that hangs fails its test instead of
    // holding the suite.
    unsigned time_limit_seconds = 0;
    // When set, the directory the program is started in is removed (it is
    // empty) before the program starts, so that it stands in no folder.
    bool remove_directory_first = false;
    // "NAME=value" entries added to the program's environment. With
    // A2M_WINDOW_BYTES or A2M_GENERAL_LINES among them, the program's test
    // entry runs instead of the program: it reads the deck in windows of
    // that many bytes, and with A2M_GENERAL_LINES=1 every line by the
    // general list reading.
    std::vector<std::string> environment;
    // When set and the tests run as root, the program runs as the user
    // "nobody" and its group, without supplementary groups, so that a file's
    // permission bits hold for it as they do for any user.
    bool as_another_user = false;
};

// Whether run_program with as_another_user runs the program under another
// user id than the tests' own (the tests run as root and "nobody" exists).
bool runs_as_another_user();

// Runs the built program as run_program does, set up by `options`.
Child_Result run_program(const std::vector<std::string>& arguments, const std::string& input,
                         const std::string& directory, const Run_Options& options);

// Whether the program can start under an address-space limit: not under a
// launcher (Wine) nor in a sanitizer's build, which reserve more.
bool address_space_limits_work();

// The path of the built program, and of its test entry beside it (the same
// name with "_test_entry" before its suffix).
std::string program_path();
std::string test_entry_path();

// How the program under test ends the lines of its plain text (--help,
// --version): as its platform does, CR LF for the Windows program (a name
// ending in .exe), LF otherwise.
std::string program_text_end();

// This process's environment with `extra` ("NAME=value" entries) over it: an
// entry replaces the variable of its name, except that the sanitizers'
// option lists (ASAN_OPTIONS, UBSAN_OPTIONS, TSAN_OPTIONS) are joined, the
// extra options last, so that they win and the suite's own options stay.
std::vector<std::string> environment_with(const std::vector<std::string>& extra);

// A fresh empty directory under the system's temporary folder, removed with
// its content when the object goes.
class Scratch_Directory {
public:
    Scratch_Directory();
    ~Scratch_Directory();
    Scratch_Directory(const Scratch_Directory&) = delete;
    Scratch_Directory& operator=(const Scratch_Directory&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::string path_;
};

// Whole content of a file; empty when it cannot be read.
std::string read_file(const std::string& path);

// Replaces every LF by CR LF (for writing expected records readably).
std::string crlf(const std::string& text);

}  // namespace test_support
