// The Windows console bridge: a console window takes and gives UTF-16 text,
// the program's texts are UTF-8. The file functions of the Windows platform
// file hand standard streams that are consoles to it; redirected streams
// never reach it. Declared in types that every platform has.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/Platform.hpp"

namespace a2m::platform::console {

// True when standard stream `descriptor` (0, 1 or 2) is a console window,
// not a file, a pipe or the NUL device.
bool is_console(std::intptr_t descriptor);

// Writes UTF-8 bytes to the console behind the standard stream.
Status write(std::intptr_t descriptor, const char* data, std::size_t size);

// Reads up to `size` bytes of UTF-8 from the console behind standard input;
// `got` is 0 at the end of input.
Status read(std::intptr_t descriptor, char* data, std::size_t size, std::size_t& got);

// Lets the console behind standard output show escape sequences as colour,
// until the process ends.
void show_escape_sequences();

// Puts back the console mode that the run found.
void restore_mode();

}  // namespace a2m::platform::console
