// The platform layer on POSIX systems (Linux and the like).
#include "base/Platform.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__has_feature)
#define A2M_CLANG_ADDRESS_SANITIZER __has_feature(address_sanitizer)
#else
#define A2M_CLANG_ADDRESS_SANITIZER 0
#endif

#include <atomic>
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
namespace {

std::atomic<Interrupt_Cleanup> interrupt_cleanup{nullptr};

// The signals that end a run from outside and are caught: those that the
// process was not started with ignored (nohup, a background job).
sigset_t caught_signals() {
    static const sigset_t set = [] {
        sigset_t made;
        sigemptyset(&made);
        for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            struct sigaction action {};
            if (sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
            sigaddset(&made, number);
        }
        return made;
    }();
    return set;
}

// The caught signals are blocked on every thread and taken here, on a
// thread of their own, so that the cleanup runs as ordinary code (it takes
// locks) while the other threads go on until the process ends.
void* take_signals(void*) {
    const sigset_t set = caught_signals();
    for (;;) {
        int number = 0;
        if (sigwait(&set, &number) != 0) continue;
        if (Interrupt_Cleanup cleanup = interrupt_cleanup.load()) cleanup();
        _exit(128 + number);
    }
}

}  // namespace

void start(int argc, char** argv) {
    arguments().assign(argv, argv + argc);
    signal(SIGPIPE, SIG_IGN);
    // A file-size limit (ulimit -f) makes the write fail with "File too
    // large", which the run reports, instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
#if defined(__GLIBC__)
    // Each thread that allocates would otherwise reserve an arena of its
    // own (64 MB of address space each): whether a run fits under an
    // address-space limit would then hang on which threads happened to
    // allocate first.
    mallopt(M_ARENA_MAX, 1);
#if !defined(__SANITIZE_ADDRESS__) && !A2M_CLANG_ADDRESS_SANITIZER
    // Threads made later (the workers, std::thread too) take a stack of
    // 1 MB of address space instead of the stack limit's 8 MB: their work
    // keeps its tables on the heap.
    pthread_attr_t defaults;
    if (pthread_attr_init(&defaults) == 0) {
        pthread_attr_setstacksize(&defaults, std::size_t{1} << 20);
        pthread_setattr_default_np(&defaults);
        pthread_attr_destroy(&defaults);
    }
#endif
#endif
    // Blocked before any other thread exists, so that every thread made
    // later inherits the mask and only the taker sees the signals.
    const sigset_t set = caught_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, PTHREAD_STACK_MIN + 65536);
    pthread_t taker;
    const int error = pthread_create(&taker, &attributes, take_signals, nullptr);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        // The signals keep their default action: a run ended by one leaves
        // its new files, which a later run removes.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        const char text[] =
            "Warning: signals cannot be caught (no thread to take them); an interrupted run leaves its .part files\r\n";
        write_stream(Stream::error, text, sizeof text - 1);
    }
}

void set_interrupt_cleanup(Interrupt_Cleanup cleanup) { interrupt_cleanup = cleanup; }

bool stream_is_console(Stream stream) { return isatty(static_cast<int>(stream)) != 0; }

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
    result.ok =
        S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == geteuid() && access(name.c_str(), W_OK) == 0;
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

Status list_folder(std::string_view folder, std::vector<std::string>& names) {
    names.clear();
    if (names_no_file(folder)) return failure(ENOENT);
    DIR* listing = opendir(std::string(folder.empty() ? "." : folder).c_str());
    if (listing == nullptr) return failure(errno);
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(listing);
        if (entry == nullptr) break;
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") names.emplace_back(name);
    }
    const int error = errno;
    closedir(listing);
    if (error != 0) return failure(error);
    return {};
}

std::uint64_t process_id() { return static_cast<std::uint64_t>(getpid()); }

bool name_taken(std::string_view path) {
    if (names_no_file(path)) return false;
    struct stat info;
    return lstat(C_Path(path).c_str(), &info) == 0 || errno != ENOENT;
}

Status create_locked_file(std::string_view path, std::uint32_t mode, File& file, File& lock) {
    // A run that removes leftovers takes the lock before it removes one: a
    // file that it removed between this file's making and its locking has
    // no name left, and is made again.
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
        File made;
        Status status = create_new_file(path, mode, made);
        if (!status) return status;
        fd = static_cast<int>(made.handle);
        struct stat info;
        if (flock(fd, LOCK_EX) != 0 || fstat(fd, &info) != 0) {
            const int error = errno;
            ::close(fd);
            unlink(C_Path(path).c_str());
            return failure(error);
        }
        if (info.st_nlink > 0) break;
        ::close(fd);
        if (attempt == 8) return failure(EEXIST);
    }
    const int held = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0) {
        const int error = errno;
        ::close(fd);
        unlink(C_Path(path).c_str());
        return failure(error);
    }
    file.handle = fd;
    lock.handle = held;
    return {};
}

bool remove_abandoned_file(std::string_view path) {
    if (names_no_file(path)) return false;
    const C_Path name(path);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat held, named;
    bool removed = false;
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() && held.st_nlink == 1 &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(name.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
        removed = unlink(name.c_str()) == 0;
    ::close(fd);
    return removed;
}

File_Identity file_identity(std::string_view path) {
    File_Identity identity;
    if (names_no_file(path)) return identity;
    struct stat info;
    if (stat(C_Path(path).c_str(), &info) != 0) return identity;
    identity.known = true;
    identity.regular = S_ISREG(info.st_mode);
    identity.size = identity.regular ? static_cast<std::uint64_t>(info.st_size) : 0;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.number = static_cast<std::uint64_t>(info.st_ino);
    return identity;
}

Link_Check output_link(std::string_view path) {
    Link_Check check;
    if (names_no_file(path)) return check;
    const std::string name(path);
    struct stat info;
    if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return check;
    check.link = true;
    if (info.st_uid == geteuid()) return check;
    std::string folder = name;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
    struct stat parent;
    check.trusted = stat(folder.c_str(), &parent) == 0 && parent.st_uid == info.st_uid;
    return check;
}

Status empty_file(std::string_view path) {
    if (names_no_file(path)) return failure(ENOENT);
    const int fd = ::open(C_Path(path).c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? Status{} : failure(errno);
    struct stat info;
    Status status;
    if (fstat(fd, &info) != 0) status = failure(errno);
    else if (S_ISREG(info.st_mode) && info.st_size > 0 && ftruncate(fd, 0) != 0) status = failure(errno);
    if (::close(fd) != 0 && status) status = failure(errno);
    return status;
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

void exit_process(int status) { std::_Exit(status); }

}  // namespace a2m::platform
