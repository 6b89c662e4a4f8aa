// The platform layer on Windows: files, directories, the command line and
// the process; console windows go through the console bridge.
#include "base/Platform.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <cwchar>

#include "base/Platform_Detail.hpp"
#include "base/Platform_Windows_Console.hpp"

namespace a2m::platform {

using detail::arguments;
using detail::failure;
using detail::last_windows_failure;
using detail::max_chunk;
using detail::narrow;
using detail::os_handle;

namespace {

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

using detail::narrow;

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
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
    }
}

// The offset of a read or write that does not move the file position.
OVERLAPPED overlapped_at(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

}  // namespace

namespace detail {

std::string narrow(const wchar_t* text, std::size_t count) {
    if (count == 0) return {};
    const int size = static_cast<int>(count);
    int length = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, result.data(), length, nullptr, nullptr);
    return result;
}

Status last_windows_failure() { return failure(error_number_of(GetLastError())); }

void* os_handle(File file) { return reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(file.handle))); }

}  // namespace detail

namespace {

std::atomic<Interrupt_Cleanup> interrupt_cleanup{nullptr};

// Runs on a thread that the system makes for the event: the cleanup removes
// the run's new files while the other threads go on, and the process ends
// with the status a POSIX system gives the signal of the same meaning.
BOOL WINAPI take_console_event(DWORD event) {
    int status = 0;
    switch (event) {
    case CTRL_C_EVENT: status = 128 + 2; break;      // SIGINT
    case CTRL_BREAK_EVENT: status = 128 + 3; break;  // SIGQUIT
    case CTRL_CLOSE_EVENT: status = 128 + 1; break;  // SIGHUP
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: status = 128 + 15; break;  // SIGTERM
    default: return FALSE;
    }
    if (Interrupt_Cleanup cleanup = interrupt_cleanup.load()) cleanup();
    exit_process(status);
}

}  // namespace

void set_interrupt_cleanup(Interrupt_Cleanup cleanup) { interrupt_cleanup = cleanup; }

void start(int argc, char** argv) {
    arguments().assign(argv, argv + argc);
    if (!SetConsoleCtrlHandler(take_console_event, TRUE)) {
        const char text[] = "Warning: console events cannot be caught; an interrupted run leaves its .part files\r\n";
        write_stream(Stream::error, text, sizeof text - 1);
    }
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
    console::show_escape_sequences();
}

bool stream_is_console(Stream stream) { return console::is_console(static_cast<int>(stream)); }

std::string_view text_line_end() { return "\r\n"; }

Status open_for_reading(std::string_view path, File& file) {
    if (detail::names_no_file(path)) return failure(ENOENT);
    int fd = _wopen(system_path(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    // Windows refuses to open a directory as a file ("access denied"); say
    // what the reason is, as elsewhere.
    if (fd < 0) return failure(path_is_directory(path) ? EISDIR : errno);
    file.handle = fd;
    if (path_is_directory(path)) {
        close_file(file);
        return failure(EISDIR);
    }
    return {};
}

Status file_size(File file, std::uint64_t& size) {
    struct _stat64 info;
    if (_fstat64(static_cast<int>(file.handle), &info) != 0) return failure(errno);
    size = static_cast<std::uint64_t>(info.st_size);
    return {};
}

Status read_file(File file, char* data, std::size_t size, std::size_t& got) {
    got = 0;
    std::size_t chunk = size < max_chunk ? size : max_chunk;
    if (console::is_console(file.handle)) return console::read(file.handle, data, chunk, got);
    for (;;) {
        auto n = _read(static_cast<int>(file.handle), data, static_cast<unsigned>(chunk));
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return {};
        }
        if (errno != EINTR) return failure(errno);
    }
}

Status open_for_writing(std::string_view path, bool at_end, File& file) {
    if (detail::names_no_file(path)) return failure(ENOENT);
    int flags = O_WRONLY | O_CREAT | (at_end ? O_APPEND : 0);
    int fd = _wopen(system_path(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) return failure(path_is_directory(path) ? EISDIR : errno);
    file.handle = fd;
    return {};
}

Status write_file(File file, const char* data, std::size_t size) {
    if (console::is_console(file.handle)) return console::write(file.handle, data, size);
    while (size > 0) {
        std::size_t chunk = size < max_chunk ? size : max_chunk;
        auto n = _write(static_cast<int>(file.handle), data, static_cast<unsigned>(chunk));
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

Status read_file_at(File file, std::uint64_t offset, char* data, std::size_t size, std::size_t& got) {
    got = 0;
    std::size_t chunk = size < max_chunk ? size : max_chunk;
    // A read with its own offset; on a handle opened for plain (not
    // overlapped) use, Windows runs such reads one after the other.
    OVERLAPPED at = overlapped_at(offset);
    DWORD n = 0;
    if (ReadFile(os_handle(file), data, static_cast<DWORD>(chunk), &n, &at) || GetLastError() == ERROR_HANDLE_EOF) {
        got = n;
        return {};
    }
    return last_windows_failure();
}

Status write_file_at(File file, std::uint64_t offset, const char* data, std::size_t size) {
    while (size > 0) {
        std::size_t chunk = size < max_chunk ? size : max_chunk;
        OVERLAPPED at = overlapped_at(offset);
        DWORD n = 0;
        if (!WriteFile(os_handle(file), data, static_cast<DWORD>(chunk), &n, &at)) return last_windows_failure();
        if (n == 0) return failure(EIO);
        data += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

Status truncate_file(File file, std::uint64_t size) {
    // Sets the end of the file without moving its position, for any size
    // (the C library's _chsize stops at 2 GiB).
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(os_handle(file), FileEndOfFileInfo, &end, sizeof end))
        return last_windows_failure();
    return {};
}

bool is_regular_file(File file) {
    // The NUL device and the console are character devices, pipes are pipes.
    return GetFileType(os_handle(file)) == FILE_TYPE_DISK;
}

Status move_back(File file, std::uint64_t count) {
    if (_lseeki64(static_cast<int>(file.handle), -static_cast<long long>(count), SEEK_CUR) < 0) return failure(errno);
    return {};
}

Status close_file(File& file) {
    if (!file.valid()) return {};
    int result = _close(static_cast<int>(file.handle));
    file.handle = -1;
    if (result != 0) return failure(errno);
    return {};
}

bool path_exists(std::string_view path) {
    if (path.empty() || detail::names_no_file(path)) return false;
    return GetFileAttributesW(system_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool path_is_directory(std::string_view path) {
    if (path.empty() || detail::names_no_file(path)) return false;
    DWORD attributes = GetFileAttributesW(system_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Replaceable replaceable_file(std::string_view path) {
    Replaceable result;
    if (path.empty() || detail::names_no_file(path)) return result;
    const std::wstring name = system_path(path);
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return result;
        result.ok = true;
        result.mode = 0666;
        return result;
    }
    result.exists = true;
    result.mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) != 0)
        return result;
    // One name only, and a file on a disk (not a device that answers to a
    // file's name). A file that cannot even be looked at is left to the
    // ordinary open, which reports why.
    HANDLE handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return result;
    BY_HANDLE_FILE_INFORMATION information{};
    result.ok = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information) &&
                information.nNumberOfLinks == 1;
    CloseHandle(handle);
    return result;
}

Status create_new_file(std::string_view path, std::uint32_t mode, File& file) {
    if (path.empty() || detail::names_no_file(path)) return failure(ENOENT);
    // Windows keeps one permission bit: whether the file may be written.
    int permission = (mode & 0200) != 0 ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
    int fd = _wopen(system_path(path).c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT, permission);
    if (fd < 0) return failure(errno);
    file.handle = fd;
    return {};
}

Status replace_file(std::string_view from, std::string_view to) {
    if (from.empty() || to.empty() || detail::names_no_file(from) || detail::names_no_file(to)) return failure(ENOENT);
    if (!MoveFileExW(system_path(from).c_str(), system_path(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return last_windows_failure();
    return {};
}

Status replace_file(std::string_view from, std::string_view to, File& replaced) {
    // A file that is open cannot be renamed over: the replaced file is
    // freed at once.
    replaced = File{};
    return replace_file(from, to);
}

Status remove_file(std::string_view path) {
    if (path.empty() || detail::names_no_file(path)) return failure(ENOENT);
    if (_wunlink(system_path(path).c_str()) != 0) return failure(errno);
    return {};
}

Status list_folder(std::string_view folder, std::vector<std::string>& names) {
    names.clear();
    if (detail::names_no_file(folder)) return failure(ENOENT);
    std::string pattern(folder.empty() ? std::string_view(".") : folder);
    if (!detail::is_separator(pattern.back())) pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(system_path(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? Status{} : failure(error_number_of(error));
    }
    do {
        const std::string name = narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) return failure(error_number_of(error));
    return {};
}

std::uint64_t process_id() { return GetCurrentProcessId(); }

bool name_taken(std::string_view path) {
    if (path.empty() || detail::names_no_file(path)) return false;
    if (GetFileAttributesW(system_path(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

Status create_locked_file(std::string_view path, std::uint32_t mode, File& file, File& lock) {
    // The C library opens a file without letting others delete it: while
    // the process holds it open, remove_abandoned_file cannot remove it.
    lock = File{};
    return create_new_file(path, mode, file);
}

bool remove_abandoned_file(std::string_view path) {
    if (path.empty() || detail::names_no_file(path)) return false;
    const std::wstring name = system_path(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) != 0)
        return false;
    return DeleteFileW(name.c_str()) != 0;
}

File_Identity file_identity(std::string_view path) {
    File_Identity identity;
    if (path.empty() || detail::names_no_file(path)) return identity;
    HANDLE handle = CreateFileW(system_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return identity;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information)) {
        identity.known = true;
        identity.regular =
            GetFileType(handle) == FILE_TYPE_DISK && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        identity.device = information.dwVolumeSerialNumber;
        if (identity.regular)
            identity.size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
        identity.number = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    }
    CloseHandle(handle);
    return identity;
}

Link_Check output_link(std::string_view path) {
    // Only an administrator or a user allowed to may make a link on
    // Windows: one that is there is followed, as before.
    Link_Check check;
    if (path.empty() || detail::names_no_file(path)) return check;
    const DWORD attributes = GetFileAttributesW(system_path(path).c_str());
    check.link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return check;
}

Status empty_file(std::string_view path) {
    if (path.empty() || detail::names_no_file(path)) return failure(ENOENT);
    HANDLE handle = CreateFileW(system_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? Status{} : failure(error_number_of(error));
    }
    Status status;
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        FILE_END_OF_FILE_INFO end{};
        if (!SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end)) status = last_windows_failure();
    }
    CloseHandle(handle);
    return status;
}

namespace detail {

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::size_t first_component(std::string_view path) {
    std::size_t at = 0;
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
    while (at < path.size() && is_separator(path[at])) ++at;
    return at;
}

Status make_one_directory(const std::string& path) {
    if (CreateDirectoryW(system_path(path).c_str(), nullptr)) return {};
    DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return path_is_directory(path) ? Status{} : failure(EEXIST);
    return failure(error_number_of(error));
}

}  // namespace detail

Status current_directory(std::string& directory) {
    for (;;) {
        DWORD length = GetCurrentDirectoryW(0, nullptr);
        if (length == 0) return last_windows_failure();
        std::wstring buffer(length, L'\0');
        DWORD got = GetCurrentDirectoryW(length, buffer.data());
        if (got == 0) return last_windows_failure();
        if (got < length) {
            directory = narrow(buffer.data(), got);
            return {};
        }
        // The directory changed between the two calls and grew: ask again.
    }
}

Local_Time local_time() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_s(&parts, &now);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

unsigned processor_count() {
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
}

void exit_process(int status) {
    // _Exit skips the handlers registered with atexit.
    console::restore_mode();
    std::_Exit(status);
}

}  // namespace a2m::platform
