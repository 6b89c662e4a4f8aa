// The platform layer on POSIX systems (Linux and the like).
#include "base/Platform.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/Platform_Detail.hpp"

namespace a2m::platform {

using detail::arguments;
using detail::failure;
using detail::max_chunk;
using detail::names_no_file;
void start(int argc, char** argv) {
    arguments().assign(argv, argv + argc);
    signal(SIGPIPE, SIG_IGN);
}

bool stream_is_console(Stream stream) {
    return isatty(static_cast<int>(stream)) != 0;
}

std::string_view text_line_end() { return "\n"; }

Status open_for_reading(std::string_view path, File& file) {
    if (names_no_file(path)) return failure(ENOENT);
    // Opened without waiting, so that a named pipe nobody writes to reads
    // as an empty deck instead of blocking the run; reads then wait as usual.
    int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return failure(errno);
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.handle = fd;
    if (path_is_directory(path)) {
        close_file(file);
        return failure(EISDIR);
    }
    return {};
}

Status file_size(File file, std::uint64_t& size) {
    struct stat info;
    if (fstat(static_cast<int>(file.handle), &info) != 0) return failure(errno);
    size = static_cast<std::uint64_t>(info.st_size);
    return {};
}

Status read_file(File file, char* data, std::size_t size, std::size_t& got) {
    got = 0;
    std::size_t chunk = size < max_chunk ? size : max_chunk;
    for (;;) {
        auto n = ::read(static_cast<int>(file.handle), data, chunk);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return {};
        }
        if (errno != EINTR) return failure(errno);
    }
}

Status open_for_writing(std::string_view path, bool at_end, File& file) {
    if (names_no_file(path)) return failure(ENOENT);
    int flags = O_WRONLY | O_CREAT | (at_end ? O_APPEND : 0);
    int fd = ::open(std::string(path).c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return failure(errno);
    file.handle = fd;
    return {};
}

Status write_file(File file, const char* data, std::size_t size) {
    while (size > 0) {
        std::size_t chunk = size < max_chunk ? size : max_chunk;
        auto n = ::write(static_cast<int>(file.handle), data, chunk);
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
    for (;;) {
        auto n = ::pread(static_cast<int>(file.handle), data, chunk, static_cast<off_t>(offset));
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return {};
        }
        if (errno != EINTR) return failure(errno);
    }
}

Status write_file_at(File file, std::uint64_t offset, const char* data, std::size_t size) {
    while (size > 0) {
        std::size_t chunk = size < max_chunk ? size : max_chunk;
        auto n = ::pwrite(static_cast<int>(file.handle), data, chunk, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(errno);
        }
        if (n == 0) return failure(EIO);
        data += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

Status truncate_file(File file, std::uint64_t size) {
    if (ftruncate(static_cast<int>(file.handle), static_cast<off_t>(size)) != 0) return failure(errno);
    return {};
}

bool is_regular_file(File file) {
    struct stat info;
    return fstat(static_cast<int>(file.handle), &info) == 0 && S_ISREG(info.st_mode);
}

Status move_back(File file, std::uint64_t count) {
    if (lseek(static_cast<int>(file.handle), -static_cast<off_t>(count), SEEK_CUR) < 0) return failure(errno);
    return {};
}

Status close_file(File& file) {
    if (!file.valid()) return {};
    int result = ::close(static_cast<int>(file.handle));
    file.handle = -1;
    if (result != 0) return failure(errno);
    return {};
}

bool path_exists(std::string_view path) {
    if (names_no_file(path)) return false;
    struct stat info;
    return stat(std::string(path).c_str(), &info) == 0;
}

bool path_is_directory(std::string_view path) {
    if (names_no_file(path)) return false;
    struct stat info;
    return stat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// The path as a C string, without taking memory from the heap when it fits
// (a new file is removed so while a run-time error is reported, when memory
// may have run out).
class C_Path {
public:
    explicit C_Path(std::string_view path) {
        if (path.size() < sizeof small_) {
            path.copy(small_, path.size());
            small_[path.size()] = '\0';
        } else {
            large_.assign(path);
        }
    }
    const char* c_str() const { return large_.empty() ? small_ : large_.c_str(); }

private:
    char small_[1024];
    std::string large_;
};

// The permission bits that open with O_CREAT and 0666 gives a new file. The
// mask is read once: it can only be read by setting it, and the program
// never changes it.
std::uint32_t new_file_mode() {
    static const std::uint32_t mode = [] {
        mode_t mask = umask(0);
        umask(mask);
        return static_cast<std::uint32_t>(0666 & ~mask);
    }();
    return mode;
}

}  // namespace

Replaceable replaceable_file(std::string_view path) {
    Replaceable result;
    if (names_no_file(path)) return result;
    C_Path name(path);
    struct stat info;
    if (lstat(name.c_str(), &info) != 0) {
        if (errno != ENOENT) return result;
        result.ok = true;
        result.mode = new_file_mode();
        return result;
    }
    result.exists = true;
    result.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
    result.ok = S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == geteuid() &&
                access(name.c_str(), W_OK) == 0;
    return result;
}

Status create_new_file(std::string_view path, std::uint32_t mode, File& file) {
    if (names_no_file(path)) return failure(ENOENT);
    int fd = ::open(C_Path(path).c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return failure(errno);
    // The exact bits, whatever the mask cut from them at the open.
    if (fchmod(fd, static_cast<mode_t>(mode & 07777)) != 0) {
        int error = errno;
        ::close(fd);
        unlink(C_Path(path).c_str());
        return failure(error);
    }
    file.handle = fd;
    return {};
}

Status replace_file(std::string_view from, std::string_view to) {
    if (names_no_file(from) || names_no_file(to)) return failure(ENOENT);
    if (rename(C_Path(from).c_str(), C_Path(to).c_str()) != 0) return failure(errno);
    return {};
}

Status replace_file(std::string_view from, std::string_view to, File& replaced) {
    replaced = File{};
    if (names_no_file(from) || names_no_file(to)) return failure(ENOENT);
    const int held = ::open(C_Path(to).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (rename(C_Path(from).c_str(), C_Path(to).c_str()) != 0) {
        const int error = errno;
        if (held >= 0) ::close(held);
        return failure(error);
    }
    if (held >= 0) replaced.handle = held;
    return {};
}

Status remove_file(std::string_view path) {
    if (names_no_file(path)) return failure(ENOENT);
    if (unlink(C_Path(path).c_str()) != 0) return failure(errno);
    return {};
}

namespace detail {

bool is_separator(char c) { return c == '/'; }

std::size_t first_component(std::string_view path) {
    std::size_t at = 0;
    while (at < path.size() && is_separator(path[at])) ++at;
    return at;
}

Status make_one_directory(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0) return {};
    int error = errno;
    if (error == EEXIST) return path_is_directory(path) ? Status{} : failure(ENOTDIR);
    return failure(error);
}

}  // namespace detail

Status current_directory(std::string& directory) {
    std::vector<char> buffer(4096);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            directory = buffer.data();
            return {};
        }
        if (errno != ERANGE) return failure(errno);
        buffer.resize(buffer.size() * 2);
    }
}

Local_Time local_time() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

unsigned processor_count() {
    // The processors the process is confined to (taskset, cgroups), not all
    // the machine has.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1u;
}

void exit_process(int status) {
    std::_Exit(status);
}

}  // namespace a2m::platform
