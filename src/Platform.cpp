/*
 * Wraps files, standard streams, paths, the clock and process control so that callers see one
 * interface on Windows and POSIX. File work runs on integer descriptors: an open call fills a
 * File, the read and write calls use it, and close_file invalidates it. Failures come back as a
 * Status whose text is taken from an errno value. The argument list is shared state that start
 * fills, so start must run before argument is called.
 */
#include "Platform.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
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

#ifdef _WIN32
// The first call only measures and the second converts. Empty text returns early because
// MultiByteToWideChar treats a zero length as an error.
std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

// Passing -1 makes the measured length include the terminator: "abc" measures 4 and gives a string
// of 3. A length of 1 is therefore empty text, and 0 is a failed conversion; both return an empty
// string.
std::string narrow(const wchar_t* text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string result(static_cast<std::size_t>(length - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    return result;
}
#endif

// Largest chunk handed to one read or write call; Windows takes an unsigned int.
constexpr std::size_t max_chunk = std::size_t{1} << 30;

}  // namespace

void start(int argc, char** argv) {
    arguments().assign(argv, argv + argc);
#ifdef _WIN32
    // Binary mode stops the C runtime from turning line feeds into CR LF on output and from
    // translating CR LF or stopping at Ctrl-Z on input.
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
    // Command-line arguments in UTF-8, whatever the console's code page.
    int count = 0;
    if (LPWSTR* wide_args = CommandLineToArgvW(GetCommandLineW(), &count)) {
        arguments().clear();
        for (int i = 0; i < count; ++i) arguments().push_back(narrow(wide_args[i]));
        LocalFree(wide_args);
    }
    // The red prompt is written as escape sequences; let the console show them.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode)) {
        SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
#else
    // With SIGPIPE ignored, writing to a closed pipe returns an EPIPE failure to the caller
    // instead of killing the process.
    signal(SIGPIPE, SIG_IGN);
#endif
}

std::string argument(int n) {
    if (n < 0 || static_cast<std::size_t>(n) >= arguments().size()) return {};
    return arguments()[static_cast<std::size_t>(n)];
}

// The numeric value of the Stream is used directly as the file descriptor, so the enumerators must
// match 0, 1 and 2.
Status write_stream(Stream stream, const char* data, std::size_t size) {
    File file{static_cast<int>(stream)};
    return write_file(file, data, size);
}

Status read_stream(char* data, std::size_t size, std::size_t& got) {
    return read_file(File{0}, data, size, got);
}

bool stream_is_console(Stream stream) {
#ifdef _WIN32
    return _isatty(static_cast<int>(stream)) != 0;
#else
    return isatty(static_cast<int>(stream)) != 0;
#endif
}

Status open_for_reading(std::string_view path, File& file) {
#ifdef _WIN32
    int fd = _wopen(wide(path).c_str(), _O_RDONLY | _O_BINARY);
#else
    int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
#endif
    if (fd < 0) return failure(errno);
    file.handle = fd;
    // POSIX lets a directory be opened read-only and fails only at the first read, so directories
    // are turned away here. The descriptor is closed first, which leaves the caller's File
    // invalid.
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

// Success with got at 0 means end of file when size is not zero. One call may deliver less than
// was asked for, so a caller wanting everything must loop until got is 0.
Status read_file(File file, char* data, std::size_t size, std::size_t& got) {
    got = 0;
    std::size_t chunk = size < max_chunk ? size : max_chunk;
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
        // EINTR means a signal arrived before any data was transferred, so the same read is simply
        // repeated.
        if (errno != EINTR) return failure(errno);
    }
}

// An existing file is not truncated: without at_end, writing starts at offset 0 and old bytes
// beyond the new ones remain until truncate_file cuts them.
Status open_for_writing(std::string_view path, bool at_end, File& file) {
    int flags = O_WRONLY | O_CREAT | (at_end ? O_APPEND : 0);
#ifdef _WIN32
    int fd = _wopen(wide(path).c_str(), flags | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    int fd = ::open(std::string(path).c_str(), flags | O_CLOEXEC, 0666);
#endif
    if (fd < 0) return failure(errno);
    file.handle = fd;
    return {};
}

// Returns success only once all bytes are written, moving on past partial writes. After a failure,
// some leading part of the data may already be in the file.
Status write_file(File file, const char* data, std::size_t size) {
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
        // A write that makes no progress without reporting an error would otherwise keep this loop
        // running forever.
        if (n == 0) return failure(EIO);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

// Reads at an explicit offset, with the same short-read and end-of-file rules as read_file. pread
// leaves the descriptor's position alone, while ReadFile on a synchronous handle moves it, so
// portable callers should not mix this with read_file on one File.
Status read_file_at(File file, std::uint64_t offset, char* data, std::size_t size, std::size_t& got) {
    got = 0;
    std::size_t chunk = size < max_chunk ? size : max_chunk;
    for (;;) {
#ifdef _WIN32
        HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(file.handle)));
        OVERLAPPED at{};
        // The 64-bit offset travels as two halves: 5 GiB, 0x140000000, becomes Offset 0x40000000
        // and OffsetHigh 1.
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD n = 0;
        // Reading at or past the end is reported by Windows as an error here; it is turned into
        // success with n still 0, as pread does.
        if (ReadFile(handle, data, static_cast<DWORD>(chunk), &n, &at) || GetLastError() == ERROR_HANDLE_EOF) {
            got = n;
            return {};
        }
        return failure(EIO);
#else
        auto n = ::pread(static_cast<int>(file.handle), data, chunk, static_cast<off_t>(offset));
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return {};
        }
        if (errno != EINTR) return failure(errno);
#endif
    }
}

// Like write_file, this loops until everything is written, but the offset must advance together
// with data and size or a partial write would be continued at the wrong place.
Status write_file_at(File file, std::uint64_t offset, const char* data, std::size_t size) {
    while (size > 0) {
        std::size_t chunk = size < max_chunk ? size : max_chunk;
#ifdef _WIN32
        HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(file.handle)));
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD n = 0;
        if (!WriteFile(handle, data, static_cast<DWORD>(chunk), &n, &at)) return failure(EIO);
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

// Sets the length either way: a larger size extends the file with zeros.
Status truncate_file(File file, std::uint64_t size) {
#ifdef _WIN32
    int error = _chsize_s(static_cast<int>(file.handle), static_cast<__int64>(size));
    // _chsize_s returns its error code directly, so errno is not consulted.
    if (error != 0) return failure(error);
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
    // The handle is dropped even when closing failed, since the number may already belong to
    // another file and must not be closed again. A second call then returns success at once.
    file.handle = -1;
    if (result != 0) return failure(errno);
    return {};
}

bool path_exists(std::string_view path) {
#ifdef _WIN32
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat info;
    // stat follows symbolic links, so a link whose target is gone counts as absent.
    return stat(std::string(path).c_str(), &info) == 0;
#endif
}

bool path_is_directory(std::string_view path) {
#ifdef _WIN32
    DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
    struct stat info;
    return stat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

std::string current_directory() {
#ifdef _WIN32
    // The measured length includes the terminator; narrow stops at that terminator, so it does not
    // end up in the result.
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return {};
    std::wstring buffer(length, L'\0');
    if (GetCurrentDirectoryW(length, buffer.data()) == 0) return {};
    return narrow(buffer.c_str());
#else
    std::vector<char> buffer(4096);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
        // ERANGE only means the buffer is too small, so it is doubled and tried again; other
        // errors give an empty string.
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
#endif
}

// Must be called right after the failing call, before anything else can overwrite errno.
std::string last_error_reason() { return reason_of(errno); }

Local_Time local_time() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    // The C library counts years from 1900 and months from 0, so a stored 124 and 0 become 2024
    // and 1.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

unsigned processor_count() {
#ifdef _WIN32
    DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return count > 0 ? static_cast<unsigned>(count) : 1u;
#else
    // The processors the process is confined to (taskset, cgroups), not all
    // the machine has.
    cpu_set_t set;
    // This call fails when the kernel's processor mask is larger than cpu_set_t; the online count
    // below then serves instead.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1u;
#endif
}

// Ends at once without running destructors or atexit handlers and without flushing stdio buffers.
void exit_process(int status) { std::_Exit(status); }

}  // namespace platform
