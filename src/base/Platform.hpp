// The platform layer: every call into the operating system (console streams,
// files, directories, command line, process exit) goes through this header,
// so the rest of the program is the same on Windows and Linux.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace a2m::platform {

// Result of a system call: ok, or the system's reason for the failure.
struct Status {
    bool ok = true;
    std::string reason;  // the system's own text (strerror and the like)
    explicit operator bool() const { return ok; }
};

// Process start-up: stores the command line, puts the standard streams into
// binary mode, makes a broken pipe and a file-size limit write errors instead
// of signals, keeps the C library's heap to one arena (so that a run that
// fits under an address-space limit fits under every larger one), and
// catches the signals that end a run from outside (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT; on Windows the console's Ctrl-C, Ctrl-Break and close events).
void start(int argc, char** argv);

// What runs when a caught signal or console event ends the process: it
// removes the run's new files. It runs on a thread of its own, with the
// rest of the process still running, and may take locks. The process then
// ends with 128 + the signal's number (130 SIGINT, 143 SIGTERM, 129 SIGHUP,
// 131 SIGQUIT; on Windows Ctrl-C 130, Ctrl-Break 131, closing the console
// 129, logging off or shutting down 143).
using Interrupt_Cleanup = void (*)();
void set_interrupt_cleanup(Interrupt_Cleanup cleanup);

// Command-line argument n (1 is the first after the program name); empty when
// absent.
std::string argument(int n);
// Number of command-line arguments, the program's name included.
int argument_count();

// Standard streams by descriptor: 0 input, 1 output, 2 error.
enum class Stream : int { input = 0, output = 1, error = 2 };
Status write_stream(Stream stream, const char* data, std::size_t size);

// Reads up to `size` bytes of standard input; `got` is 0 at end of input.
Status read_stream(char* data, std::size_t size, std::size_t& got);

// Reads standard input as read_stream does, but never past the first line
// feed: the rest of the input stays unread for whoever reads it next (a
// later program that shares the same input). A regular file is read ahead
// and positioned back after the line feed; a pipe or a terminal is read one
// byte at a time.
Status read_stream_line(char* data, std::size_t size, std::size_t& got);

// True when the stream is an interactive console (not a file or pipe).
bool stream_is_console(Stream stream);

// How the platform's own text files end a line: "\n", or "\r\n" on Windows.
std::string_view text_line_end();

// A file handle of the platform. Invalid when `handle` is negative.
struct File {
    std::intptr_t handle = -1;
    bool valid() const { return handle >= 0; }
};

// Opens an existing file for reading.
Status open_for_reading(std::string_view path, File& file);
// Size of an open file in bytes.
Status file_size(File file, std::uint64_t& size);
// Reads up to `size` bytes; `got` is 0 at end of file.
Status read_file(File file, char* data, std::size_t size, std::size_t& got);
// Opens a file for writing, creating it when missing and keeping its content
// when present; the position is its start, or its end with `at_end`.
Status open_for_writing(std::string_view path, bool at_end, File& file);
// Writes all bytes at the current position.
Status write_file(File file, const char* data, std::size_t size);
// Reads and writes at a given offset without moving the file position; safe
// to call from several threads at once on the same file.
Status read_file_at(File file, std::uint64_t offset, char* data, std::size_t size, std::size_t& got);
Status write_file_at(File file, std::uint64_t offset, const char* data, std::size_t size);
// Cuts the file at `size` bytes.
Status truncate_file(File file, std::uint64_t size);
// True when the open file is a regular file (not a device, a pipe, a
// socket): only such a file can be cut or written at offsets.
bool is_regular_file(File file);
// Moves the file position `count` bytes back.
Status move_back(File file, std::uint64_t count);
Status close_file(File& file);

// Paths: a path that holds a NUL byte names no file. It does not exist, and
// nothing is opened or made under the part before the NUL.
//
// True when the path names an existing file or directory.
bool path_exists(std::string_view path);
// True when the path names an existing directory.
bool path_is_directory(std::string_view path);
// Makes the directory and every missing parent; an existing directory is
// fine, an existing file of that name is not.
Status create_directories(std::string_view path);
// The current working directory; empty when it cannot be read.
std::string current_directory();
// The current working directory, or the reason why it cannot be read (it
// was removed while the process stood in it, say).
Status current_directory(std::string& directory);

// Whether the file at `path` can be replaced by a new file renamed over it
// with nothing else that a user of the path could tell apart: the path names
// no file, or a regular file (not a symbolic link or other reparse point,
// with one name only) that this process owns and may write. `mode` is what
// the new file's permission bits should be: those of the file it replaces,
// or 0666 less the umask (what open with O_CREAT and 0666 gives) when there
// is none.
struct Replaceable {
    bool ok = false;
    bool exists = false;
    std::uint32_t mode = 0;
};
Replaceable replaceable_file(std::string_view path);
// Creates a file that did not exist (fails when the path exists), open for
// reading and writing at offsets, with permission bits `mode` (the umask
// does not cut them).
Status create_new_file(std::string_view path, std::uint32_t mode, File& file);
// Renames `from` to `to`, replacing `to` when it exists.
Status replace_file(std::string_view from, std::string_view to);
// The same, and `replaced` is the file that `to` named before, still open
// (invalid when there was none, or where the platform cannot rename over
// an open file): freeing its storage, which takes about a second a
// gigabyte, happens when it is closed, at a time the caller chooses.
Status replace_file(std::string_view from, std::string_view to, File& replaced);
// Removes a file.
Status remove_file(std::string_view path);

// The names in a folder ("." and ".." left out), in no particular order.
Status list_folder(std::string_view folder, std::vector<std::string>& names);
// This process's number, as the system gives it.
std::uint64_t process_id();

// True when the name is taken by anything, a dangling symbolic link too.
bool name_taken(std::string_view path);

// Makes a new file as create_new_file does and holds a lock on it until
// `lock` is closed (after `file`, which can be closed first), so that
// remove_abandoned_file leaves it alone while this process runs.
Status create_locked_file(std::string_view path, std::uint32_t mode, File& file, File& lock);
// Removes the file at `path` when it is a regular file of this process's
// user that no running process holds locked or open for writing (one that
// create_locked_file made in a process that has ended). True when removed.
bool remove_abandoned_file(std::string_view path);

// Where a file is stored: the same `device` and `number` are the same file,
// whatever names lead to it. `known` is false when the path names no file
// that can be looked at.
struct File_Identity {
    bool known = false;
    bool regular = false;  // a regular file (not a device, a pipe, a folder)
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    std::uint64_t size = 0;  // bytes of a regular file (not compared)
    bool operator==(const File_Identity& other) const {
        return known == other.known && regular == other.regular && device == other.device && number == other.number;
    }
};
File_Identity file_identity(std::string_view path);
// The path made absolute and normal ("." and ".." taken out, separators
// merged; on Windows in one letter case), for comparing names of files that
// do not exist yet.
std::string normal_path(std::string_view path);

// Whether an output may be written through the symbolic link at `path`:
// `link` when the path is one; `trusted` when it is not one, or when the
// link belongs to this process's user or to the owner of its folder (where
// another user could not have planted it).
struct Link_Check {
    bool link = false;
    bool trusted = true;
};
Link_Check output_link(std::string_view path);

// Cuts the regular file at `path` to no bytes; anything else (a device, a
// pipe, no file) is left alone. Takes no memory from the heap for a path
// shorter than 1024 bytes.
Status empty_file(std::string_view path);

// The platform's reason text for the last failed call of the C library.
std::string last_error_reason();

// Local date and time, broken down.
struct Local_Time {
    int year, month, day, hour, minute, second;
};
Local_Time local_time();

// The value of an environment variable; false when it is not set.
bool environment_value(const char* name, std::string& value);

// Number of processors this process may run on (at least 1).
unsigned processor_count();

// Ends the process at once with the status; the caller has written out
// whatever was buffered.
[[noreturn]] void exit_process(int status);

}  // namespace a2m::platform
