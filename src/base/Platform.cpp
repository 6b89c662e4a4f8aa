#include "base/Platform.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

std::vector<std::string>& arguments() {
    static std::vector<std::string> list;
    return list;
}

std::string reason_of(int error_number) { return std::strerror(error_number); }

Status failure(int error_number) { return Status{false, reason_of(error_number)}; }

// Largest chunk handed to one read or write call; Windows takes an unsigned int.
constexpr std::size_t max_chunk = std::size_t{1} << 30;

#ifdef _WIN32
// The program's texts are UTF-8; the Windows API takes UTF-16. Bytes that
// are not UTF-8 (a name typed in a legacy code page, or read from a file
// written in one) are taken in the system's ANSI code page instead.
std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    UINT page = CP_UTF8;
    DWORD flags = MB_ERR_INVALID_CHARS;
    int length = MultiByteToWideChar(page, flags, text.data(), size, nullptr, 0);
    if (length <= 0) {
        page = CP_ACP;
        flags = 0;
        length = MultiByteToWideChar(page, flags, text.data(), size, nullptr, 0);
        if (length <= 0) return {};
    }
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(page, flags, text.data(), size, result.data(), length);
    return result;
}

std::string narrow(const wchar_t* text, std::size_t count) {
    if (count == 0) return {};
    const int size = static_cast<int>(count);
    int length = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, result.data(), length, nullptr, nullptr);
    return result;
}

std::string narrow(const wchar_t* text) { return narrow(text, std::wcslen(text)); }

// A path as the file functions take it. A path whose full form does not fit
// the classic limit of 260 characters is handed over in its extended form
// (\\?\C:\... or \\?\UNC\server\share\...), which has no such limit; shorter
// ones go as they are, with the usual meaning of relative paths, both
// separators and device names.
std::wstring system_path(std::string_view path) {
    std::wstring given = wide(path);
    if (given.empty() || given.rfind(L"\\\\?\\", 0) == 0) return given;
    DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (length < MAX_PATH - 12) return given;  // 248: the limit for a directory
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(given.c_str(), length, full.data(), nullptr);
    if (length == 0 || length >= full.size()) return given;
    full.resize(length);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// The C library's error number for a Windows error code, so that reasons read
// the same on every platform.
int error_number_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

Status last_windows_failure() { return failure(error_number_of(GetLastError())); }

HANDLE os_handle(File file) { return reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(file.handle))); }

// The console behind a standard stream, or null when the stream is a file,
// a pipe or the NUL device (which the C library's _isatty counts as a
// terminal).
HANDLE console_of(std::intptr_t descriptor) {
    if (descriptor < 0 || descriptor > 2) return nullptr;
    HANDLE handle = os_handle(File{descriptor});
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
    std::string pending;       // converted text not yet handed out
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
#endif

}  // namespace

void start(int argc, char** argv) {
    arguments().assign(argv, argv + argc);
#ifdef _WIN32
    // Records end in CR LF because the program writes them so, not because a
    // text mode adds a CR before each LF; input keeps its bytes as well.
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
    // An existence test on an empty drive reports no such file instead of
    // asking for a disk in a dialog box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // Command-line arguments in UTF-8, whatever the console's code page.
    int count = 0;
    if (LPWSTR* wide_args = CommandLineToArgvW(GetCommandLineW(), &count)) {
        arguments().clear();
        for (int i = 0; i < count; ++i) arguments().push_back(narrow(wide_args[i]));
        LocalFree(wide_args);
    }
    // The red prompt is written as escape sequences: a console shows them as
    // colour once it is told to; redirected output keeps them as bytes.
    if (HANDLE console = console_of(1)) {
        DWORD mode = 0;
        if (GetConsoleMode(console, &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
            SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
            saved_console_mode() = {console, mode};
            std::atexit(restore_console_mode);
        }
    }
#else
    signal(SIGPIPE, SIG_IGN);
#endif
}

std::string argument(int n) {
    if (n < 0 || static_cast<std::size_t>(n) >= arguments().size()) return {};
    return arguments()[static_cast<std::size_t>(n)];
}

int argument_count() { return static_cast<int>(arguments().size()); }

Status write_stream(Stream stream, const char* data, std::size_t size) {
    File file{static_cast<int>(stream)};
    return write_file(file, data, size);
}

Status read_stream(char* data, std::size_t size, std::size_t& got) {
    return read_file(File{0}, data, size, got);
}

bool stream_is_console(Stream stream) {
#ifdef _WIN32
    return console_of(static_cast<int>(stream)) != nullptr;
#else
    return isatty(static_cast<int>(stream)) != 0;
#endif
}

Status open_for_reading(std::string_view path, File& file) {
#ifdef _WIN32
    int fd = _wopen(system_path(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    // Windows refuses to open a directory as a file ("access denied"); say
    // what the reason is, as elsewhere.
    if (fd < 0) return failure(path_is_directory(path) ? EISDIR : errno);
#else
    // Opened without waiting, so that a named pipe nobody writes to reads
    // as an empty deck instead of blocking the run; reads then wait as usual.
    int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return failure(errno);
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
#endif
    file.handle = fd;
    if (path_is_directory(path)) {
        close_file(file);
        return failure(EISDIR);
    }
    return {};
}

Status file_size(File file, std::uint64_t& size) {
#ifdef _WIN32
    struct _stat64 info;
    if (_fstat64(static_cast<int>(file.handle), &info) != 0) return failure(errno);
#else
    struct stat info;
    if (fstat(static_cast<int>(file.handle), &info) != 0) return failure(errno);
#endif
    size = static_cast<std::uint64_t>(info.st_size);
    return {};
}

Status read_file(File file, char* data, std::size_t size, std::size_t& got) {
    got = 0;
    std::size_t chunk = size < max_chunk ? size : max_chunk;
#ifdef _WIN32
    if (HANDLE console = console_of(file.handle)) return read_console(console, data, chunk, got);
#endif
    for (;;) {
#ifdef _WIN32
        auto n = _read(static_cast<int>(file.handle), data, static_cast<unsigned>(chunk));
#else
        auto n = ::read(static_cast<int>(file.handle), data, chunk);
#endif
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return {};
        }
        if (errno != EINTR) return failure(errno);
    }
}

Status open_for_writing(std::string_view path, bool at_end, File& file) {
    int flags = O_WRONLY | O_CREAT | (at_end ? O_APPEND : 0);
#ifdef _WIN32
    int fd = _wopen(system_path(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) return failure(path_is_directory(path) ? EISDIR : errno);
#else
    int fd = ::open(std::string(path).c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return failure(errno);
#endif
    file.handle = fd;
    return {};
}

Status write_file(File file, const char* data, std::size_t size) {
#ifdef _WIN32
    if (HANDLE console = console_of(file.handle)) return write_console(console, file.handle, data, size);
#endif
    while (size > 0) {
        std::size_t chunk = size < max_chunk ? size : max_chunk;
#ifdef _WIN32
        auto n = _write(static_cast<int>(file.handle), data, static_cast<unsigned>(chunk));
#else
        auto n = ::write(static_cast<int>(file.handle), data, chunk);
#endif
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(errno);
        }
        if (n == 0) return failure(EIO);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

#ifdef _WIN32
// The offset of a read or write that does not move the file position.
OVERLAPPED overlapped_at(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}
#endif

Status read_file_at(File file, std::uint64_t offset, char* data, std::size_t size, std::size_t& got) {
    got = 0;
    std::size_t chunk = size < max_chunk ? size : max_chunk;
#ifdef _WIN32
    // A read with its own offset; on a handle opened for plain (not
    // overlapped) use, Windows runs such reads one after the other.
    OVERLAPPED at = overlapped_at(offset);
    DWORD n = 0;
    if (ReadFile(os_handle(file), data, static_cast<DWORD>(chunk), &n, &at) || GetLastError() == ERROR_HANDLE_EOF) {
        got = n;
        return {};
    }
    return last_windows_failure();
#else
    for (;;) {
        auto n = ::pread(static_cast<int>(file.handle), data, chunk, static_cast<off_t>(offset));
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return {};
        }
        if (errno != EINTR) return failure(errno);
    }
#endif
}

Status write_file_at(File file, std::uint64_t offset, const char* data, std::size_t size) {
    while (size > 0) {
        std::size_t chunk = size < max_chunk ? size : max_chunk;
#ifdef _WIN32
        OVERLAPPED at = overlapped_at(offset);
        DWORD n = 0;
        if (!WriteFile(os_handle(file), data, static_cast<DWORD>(chunk), &n, &at)) return last_windows_failure();
#else
        auto n = ::pwrite(static_cast<int>(file.handle), data, chunk, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(errno);
        }
#endif
        if (n == 0) return failure(EIO);
        data += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

Status truncate_file(File file, std::uint64_t size) {
#ifdef _WIN32
    // Sets the end of the file without moving its position, for any size
    // (the C library's _chsize stops at 2 GiB).
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(os_handle(file), FileEndOfFileInfo, &end, sizeof end))
        return last_windows_failure();
#else
    if (ftruncate(static_cast<int>(file.handle), static_cast<off_t>(size)) != 0) return failure(errno);
#endif
    return {};
}

Status close_file(File& file) {
    if (!file.valid()) return {};
#ifdef _WIN32
    int result = _close(static_cast<int>(file.handle));
#else
    int result = ::close(static_cast<int>(file.handle));
#endif
    file.handle = -1;
    if (result != 0) return failure(errno);
    return {};
}

bool path_exists(std::string_view path) {
#ifdef _WIN32
    if (path.empty()) return false;
    return GetFileAttributesW(system_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat info;
    return stat(std::string(path).c_str(), &info) == 0;
#endif
}

bool path_is_directory(std::string_view path) {
#ifdef _WIN32
    if (path.empty()) return false;
    DWORD attributes = GetFileAttributesW(system_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
    struct stat info;
    return stat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

namespace {

bool is_separator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// Where the first folder to make starts: after the root, which is never
// made (a leading separator; on Windows also a drive, a server and share,
// or the extended prefix with its drive).
std::size_t first_component(std::string_view path) {
    std::size_t at = 0;
#ifdef _WIN32
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        // A server and its share, or the extended prefix and its drive.
        at = 2;
        for (int component = 0; component < 2 && at < path.size(); ++component) {
            while (at < path.size() && !is_separator(path[at])) ++at;
            while (at < path.size() && is_separator(path[at])) ++at;
        }
        return at;
    }
    if (path.size() >= 2 && path[1] == ':') at = 2;
#endif
    while (at < path.size() && is_separator(path[at])) ++at;
    return at;
}

Status make_one_directory(const std::string& path) {
#ifdef _WIN32
    if (CreateDirectoryW(system_path(path).c_str(), nullptr)) return {};
    DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return path_is_directory(path) ? Status{} : failure(EEXIST);
    return failure(error_number_of(error));
#else
    if (mkdir(path.c_str(), 0777) == 0) return {};
    int error = errno;
    if (error == EEXIST) return path_is_directory(path) ? Status{} : failure(ENOTDIR);
    return failure(error);
#endif
}

}  // namespace

Status create_directories(std::string_view path) {
    if (path.empty()) return failure(ENOENT);
    if (path.find('\0') != std::string_view::npos) return failure(EINVAL);
    if (path_is_directory(path)) return {};
    // Each prefix that ends before a separator, then the whole path.
    for (std::size_t at = first_component(path); at <= path.size(); ++at) {
        if (at < path.size() && !is_separator(path[at])) continue;
        if (at > 0 && is_separator(path[at - 1])) continue;  // "a//b": one separator
        std::string prefix(path.substr(0, at));
        if (prefix.empty() || path_is_directory(prefix)) continue;
        Status status = make_one_directory(prefix);
        if (!status) return status;
    }
    return {};
}

std::string current_directory() {
#ifdef _WIN32
    for (;;) {
        DWORD length = GetCurrentDirectoryW(0, nullptr);
        if (length == 0) return {};
        std::wstring buffer(length, L'\0');
        DWORD got = GetCurrentDirectoryW(length, buffer.data());
        if (got == 0) return {};
        if (got < length) return narrow(buffer.data(), got);
        // The directory changed between the two calls and grew: ask again.
    }
#else
    std::vector<char> buffer(4096);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
#endif
}

std::string last_error_reason() { return reason_of(errno); }

Local_Time local_time() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

unsigned processor_count() {
#ifdef _WIN32
    // The processors the process is confined to (start /affinity, job
    // objects); a process spread over several processor groups reports no
    // mask, and then every active processor counts.
    DWORD_PTR process_mask = 0, system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0) {
        unsigned count = 0;
        for (; process_mask != 0; process_mask &= process_mask - 1) ++count;
        return count;
    }
    DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return count > 0 ? static_cast<unsigned>(count) : 1u;
#else
    // The processors the process is confined to (taskset, cgroups), not all
    // the machine has.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1u;
#endif
}

void exit_process(int status) {
#ifdef _WIN32
    // _Exit skips the handlers registered with atexit.
    restore_console_mode();
#endif
    std::_Exit(status);
}

}  // namespace platform
