// A library preloaded into the program (LD_PRELOAD) so that reads of one
// file fail as a failing disk's do: positioned reads of the file whose name
// ends in "/" + A2M_FAILING_READ_FILE give its bytes up to offset
// A2M_FAILING_READ_AT and fail with EIO at and past it. Other files read as
// they are.
//
// It also holds the program at a known place, for a signal to land there:
// the first write into a file whose path holds A2M_STALL_WRITE makes the
// file A2M_STALL_MARK and waits for ever (the writing thread only; the
// process goes on taking signals).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

using Pread = ssize_t (*)(int, void*, size_t, off_t);

bool fd_path(int fd, char* target, std::size_t size) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, size - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    return true;
}

bool is_failing_file(int fd) {
    const char* name = std::getenv("A2M_FAILING_READ_FILE");
    if (name == nullptr || *name == '\0') return false;
    char target[4096];
    if (!fd_path(fd, target, sizeof target)) return false;
    const std::size_t name_length = std::strlen(name);
    const std::size_t target_length = std::strlen(target);
    return target_length > name_length && target[target_length - name_length - 1] == '/' &&
           std::strcmp(target + target_length - name_length, name) == 0;
}

ssize_t failing_pread(Pread real, int fd, void* data, size_t count, off_t offset) {
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    if (count > 0 && is_failing_file(fd)) {
        const char* text = std::getenv("A2M_FAILING_READ_AT");
        const long long at = text == nullptr ? 0 : std::atoll(text);
        if (offset >= at) {
            errno = EIO;
            return -1;
        }
        if (offset + static_cast<long long>(count) > at) count = static_cast<size_t>(at - offset);
    }
    return real(fd, data, count, offset);
}

void stall_if_asked(int fd) {
    const char* part = std::getenv("A2M_STALL_WRITE");
    if (part == nullptr || *part == '\0') return;
    char target[4096];
    if (!fd_path(fd, target, sizeof target) || std::strstr(target, part) == nullptr) return;
    if (const char* mark = std::getenv("A2M_STALL_MARK")) {
        const int made = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (made >= 0) close(made);
    }
    for (;;) {
        const timespec second{1, 0};
        nanosleep(&second, nullptr);
    }
}

using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
using Write = ssize_t (*)(int, const void*, size_t);

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
    static const Pwrite real = reinterpret_cast<Pwrite>(dlsym(RTLD_NEXT, "pwrite"));
    stall_if_asked(fd);
    return real(fd, data, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset) {
    static const Pwrite real = reinterpret_cast<Pwrite>(dlsym(RTLD_NEXT, "pwrite64"));
    stall_if_asked(fd);
    return real(fd, data, count, offset);
}

extern "C" ssize_t write(int fd, const void* data, size_t count) {
    static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    if (fd > 2) stall_if_asked(fd);
    return real(fd, data, count);
}

extern "C" ssize_t pread(int fd, void* data, size_t count, off_t offset) {
    static const Pread real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread"));
    return failing_pread(real, fd, data, count, offset);
}

extern "C" ssize_t pread64(int fd, void* data, size_t count, off_t offset) {
    static const Pread real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread64"));
    return failing_pread(real, fd, data, count, offset);
}
