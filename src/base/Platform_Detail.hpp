// What the files of the platform layer share among themselves; not for the
// rest of the program, which uses base/Platform.hpp. Every declaration is in
// types that every platform has, so that the header compiles everywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/Platform.hpp"

namespace a2m::platform::detail {

// The command line, as start() stored it.
std::vector<std::string>& arguments();

// The C library's text for an error number, and a failed status with it.
std::string reason_of(int error_number);
Status failure(int error_number);

// A path with a NUL byte inside: the system would see only the part before
// it, so such a path names no file.
inline bool names_no_file(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// Largest chunk handed to one read or write call; Windows takes an unsigned int.
inline constexpr std::size_t max_chunk = std::size_t{1} << 30;

// Paths, as each platform spells them:
// a directory separator ('/'; on Windows also '\\');
bool is_separator(char c);
// where the first folder of a path starts: after its root, which is never
// made (a leading separator; on Windows also a drive, a server and share,
// or the extended prefix with its drive);
std::size_t first_component(std::string_view path);
// makes one directory whose parent exists; an existing directory is fine.
Status make_one_directory(const std::string& path);

// Windows (Platform_Windows.cpp), for its console bridge:
// UTF-16 text as UTF-8.
std::string narrow(const wchar_t* text, std::size_t count);
// The failure of the last Windows call, with the C library's reason.
Status last_windows_failure();
// The system handle (a HANDLE) behind a C library descriptor.
void* os_handle(File file);

}  // namespace a2m::platform::detail
