// The Windows console bridge: UTF-8 text to and from console windows.
#include "base/Platform_Windows_Console.hpp"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/Platform_Detail.hpp"

namespace a2m::platform::console {
namespace {

using detail::failure;
using detail::last_windows_failure;
using detail::narrow;

// The console behind a standard stream, or null when the stream is a file,
// a pipe or the NUL device (which the C library's _isatty counts as a
// terminal).
HANDLE console_of(std::intptr_t descriptor) {
    if (descriptor < 0 || descriptor > 2) return nullptr;
    HANDLE handle = detail::os_handle(File{descriptor});
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return nullptr;
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// Console output. A console takes UTF-16, so the program's UTF-8 bytes are
// converted on the way; the bytes of a character that a write splits wait
// for the next write. Bytes that are not UTF-8 go to the console unchanged,
// to be shown in its own code page. Redirected output is never converted.
struct Console_Output {
    std::string pending;  // the start of a character split by a write
};

Console_Output& console_output(std::intptr_t descriptor) {
    static Console_Output outputs[3];
    return outputs[descriptor];
}

// Length of the complete characters at the start of `text`: everything but
// the start of a multi-byte sequence that the text ends in.
std::size_t complete_length(std::string_view text) {
    std::size_t back = 0;
    while (back < 3 && back < text.size()) {
        auto byte = static_cast<unsigned char>(text[text.size() - 1 - back]);
        if ((byte & 0xC0) != 0x80) {
            std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return needed > back + 1 ? text.size() - 1 - back : text.size();
        }
        ++back;
    }
    return text.size();
}

Status write_console(HANDLE console, std::intptr_t descriptor, const char* data, std::size_t size) {
    Console_Output& output = console_output(descriptor);
    std::string text = output.pending;
    text.append(data, size);
    std::size_t complete = complete_length(text);
    output.pending = text.substr(complete);
    text.resize(complete);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t chunk = text.size() - at < 16384 ? text.size() - at : 16384;
        chunk = complete_length(std::string_view(text).substr(at, chunk));
        if (chunk == 0) chunk = text.size() - at;  // not UTF-8 at all: goes whole
        const int count = static_cast<int>(chunk);
        int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data() + at, count, nullptr, 0);
        if (length <= 0) {
            DWORD written = 0;
            if (!WriteFile(console, text.data() + at, static_cast<DWORD>(chunk), &written, nullptr))
                return last_windows_failure();
        } else {
            std::wstring characters(static_cast<std::size_t>(length), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, text.data() + at, count, characters.data(), length);
            for (std::size_t done = 0; done < characters.size();) {
                DWORD written = 0;
                if (!WriteConsoleW(console, characters.data() + done, static_cast<DWORD>(characters.size() - done),
                                   &written, nullptr))
                    return last_windows_failure();
                if (written == 0) return failure(EIO);
                done += written;
            }
        }
        at += chunk;
    }
    return {};
}

// Console input, read as UTF-16 and handed out as UTF-8, so that a path
// typed or dropped onto the console window keeps its characters whatever the
// console's code page. A line that begins with Ctrl+Z is the end of input,
// as for every console program on Windows.
struct Console_Input {
    std::string pending;         // converted text not yet handed out
    wchar_t high_surrogate = 0;  // the first half of a character split by a read
    bool at_line_start = true;
    bool at_end = false;
};

Status read_console(HANDLE console, char* data, std::size_t size, std::size_t& got) {
    static Console_Input input;
    got = 0;
    while (input.pending.empty() && !input.at_end) {
        wchar_t buffer[1024];
        std::size_t count = 0;
        if (input.high_surrogate != 0) buffer[count++] = input.high_surrogate;
        input.high_surrogate = 0;
        DWORD read = 0;
        if (!ReadConsoleW(console, buffer + count, static_cast<DWORD>(1024 - count), &read, nullptr))
            return last_windows_failure();
        if (read == 0) {
            input.at_end = true;  // Ctrl+C, or the console went away
            break;
        }
        count += read;
        if (input.at_line_start && buffer[0] == 0x1A) {
            input.at_end = true;
            break;
        }
        if (buffer[count - 1] >= 0xD800 && buffer[count - 1] < 0xDC00) input.high_surrogate = buffer[--count];
        input.at_line_start = count > 0 && buffer[count - 1] == L'\n';
        input.pending = narrow(buffer, count);
    }
    if (input.pending.empty()) return {};
    got = input.pending.size() < size ? input.pending.size() : size;
    std::memcpy(data, input.pending.data(), got);
    input.pending.erase(0, got);
    return {};
}

// The console mode that the run found, put back when the run ends.
struct Console_Mode {
    HANDLE console = nullptr;
    DWORD mode = 0;
};

Console_Mode& saved_console_mode() {
    static Console_Mode saved;
    return saved;
}

void restore_console_mode() {
    Console_Mode& saved = saved_console_mode();
    if (saved.console != nullptr) SetConsoleMode(saved.console, saved.mode);
}

}  // namespace

bool is_console(std::intptr_t descriptor) { return console_of(descriptor) != nullptr; }

Status write(std::intptr_t descriptor, const char* data, std::size_t size) {
    return write_console(console_of(descriptor), descriptor, data, size);
}

Status read(std::intptr_t descriptor, char* data, std::size_t size, std::size_t& got) {
    return read_console(console_of(descriptor), data, size, got);
}

void show_escape_sequences() {
    if (HANDLE console = console_of(1)) {
        DWORD mode = 0;
        if (GetConsoleMode(console, &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
            SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
            saved_console_mode() = {console, mode};
            std::atexit(restore_console_mode);
        }
    }
}

void restore_mode() { restore_console_mode(); }

}  // namespace a2m::platform::console
