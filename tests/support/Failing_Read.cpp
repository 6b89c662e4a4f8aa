// A library preloaded into the program (LD_PRELOAD) so that reads of one
// file fail as a failing disk's do: positioned reads of the file whose name
// ends in "/" + A2M_FAILING_READ_FILE give its bytes up to offset
// A2M_FAILING_READ_AT and fail with EIO at and past it. Other files read as
// they are.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Pread = ssize_t (*)(int, void*, size_t, off_t);

bool is_failing_file(int fd) {
    const char* name = std::getenv("A2M_FAILING_READ_FILE");
    if (name == nullptr || *name == '\0') return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    const std::size_t name_length = std::strlen(name);
    const std::size_t target_length = static_cast<std::size_t>(length);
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

}  // namespace

extern "C" ssize_t pread(int fd, void* data, size_t count, off_t offset) {
    static const Pread real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread"));
    return failing_pread(real, fd, data, count, offset);
}

extern "C" ssize_t pread64(int fd, void* data, size_t count, off_t offset) {
    static const Pread real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread64"));
    return failing_pread(real, fd, data, count, offset);
}
