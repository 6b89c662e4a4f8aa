// a2m_io_floor: the least work a conversion's input and output can cost.
//
//   a2m_io_floor DECK [OUT BYTES]...
//
// Reads DECK once to its end through a 1 MiB buffer, then creates each OUT
// (emptying it when it exists) and writes BYTES bytes of record-shaped text
// into it, 1 MiB at a time. Timed from outside, next to the converter on the
// same deck, it gives the floor that no converter can beat on this machine.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t block = std::size_t{1} << 20;

[[noreturn]] void fail(const char* what, const char* name) {
    std::fprintf(stderr, "a2m_io_floor: %s %s: %s\n", what, name, std::strerror(errno));
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fputs("usage: a2m_io_floor DECK [OUT BYTES]...\n", stderr);
        return 64;
    }
    std::vector<char> buffer(block);

    int in = ::open(argv[1], O_RDONLY);
    if (in < 0) fail("cannot open", argv[1]);
    for (;;) {
        ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) fail("cannot read", argv[1]);
        if (got == 0) break;
    }
    ::close(in);

    // Output of the converter's shape: fields of blanks and digits, CR LF.
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = (i % 50 == 48) ? '\r' : (i % 50 == 49) ? '\n' : (i % 10 == 9) ? '7' : ' ';
    for (int a = 2; a + 1 < argc; a += 2) {
        char* end = nullptr;
        unsigned long long bytes = std::strtoull(argv[a + 1], &end, 10);
        if (end == argv[a + 1] || *end != '\0') {
            std::fprintf(stderr, "a2m_io_floor: not a byte count: %s\n", argv[a + 1]);
            return 64;
        }
        int out = ::open(argv[a], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) fail("cannot create", argv[a]);
        while (bytes > 0) {
            std::size_t n = bytes < buffer.size() ? static_cast<std::size_t>(bytes) : buffer.size();
            ssize_t put = ::write(out, buffer.data(), n);
            if (put <= 0) fail("cannot write", argv[a]);
            bytes -= static_cast<unsigned long long>(put);
        }
        if (::close(out) != 0) fail("cannot close", argv[a]);
    }
    return 0;
}
