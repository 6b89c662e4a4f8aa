// a2m_make_deck: writes a benchmark deck (structured plane or solid mesh).
//
//   a2m_make_deck --kind plane|solid --nodes COUNT [--crlf] [--out FILE]
//
// COUNT may carry a suffix k (thousand) or M (million): 100k, 1M, 10M.
// FILE "-" writes to standard output; the default is <kind>_<COUNT>.inp.
// Prints "nodes N elements E bytes B" on standard error when it is done.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Deck_Generator.hpp"

namespace {

// Does not return; callers rely on that and go on without a check of their own.
void usage() {
    std::fputs("usage: a2m_make_deck --kind plane|solid --nodes COUNT[k|M] [--crlf] [--out FILE|-]\n", stderr);
    std::exit(64);
}

bool parse_count(const std::string& text, long long& count) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on overflow but never clears it, so an old value would look like a
    // failure.
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end == text.c_str()) return false;
    std::string suffix(end);
    if (suffix == "k" || suffix == "K") value *= 1e3;
    else if (suffix == "M" || suffix == "m") value *= 1e6;
    else if (!suffix.empty()) return false;
    if (value < 1 || value > 1e10) return false;
    // Fractions are allowed, so "1.5k" is 1500. Adding a half rounds to the nearest whole number,
    // also when the scaling lands just below one.
    count = static_cast<long long>(value + 0.5);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string kind_name = "plane", count_text, out;
    bool crlf = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the option's value, so the loop does not read it as an option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage();
            return argv[++i];
        };
        if (a == "--kind") kind_name = value();
        else if (a == "--nodes") count_text = value();
        else if (a == "--out") out = value();
        else if (a == "--crlf") crlf = true;
        else usage();
    }
    long long count = 0;
    // An empty count fails to parse, which makes --nodes required, while the kind defaults to
    // plane.
    if ((kind_name != "plane" && kind_name != "solid") || !parse_count(count_text, count)) usage();

    bench::Mesh_Kind kind = kind_name == "plane" ? bench::Mesh_Kind::plane : bench::Mesh_Kind::solid;
    bench::Deck_Shape shape = bench::shape_for(kind, count);
    shape.crlf = crlf;
    if (out.empty()) out = kind_name + "_" + count_text + ".inp";

    // "out/plane_100k.inp" gives the job name "plane_100k". Without a slash, npos + 1 wraps to 0
    // and the whole name is kept.
    std::string job = out == "-" ? kind_name : out.substr(out.find_last_of('/') + 1);
    job = job.substr(0, job.rfind('.'));

    // Binary mode keeps the line ends exactly as the generator wrote them.
    std::FILE* file = out == "-" ? stdout : std::fopen(out.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "a2m_make_deck: cannot create %s: %s\n", out.c_str(), std::strerror(errno));
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    unsigned long long bytes = 0;
    bool failed = false;
    bench::write_deck(shape, job, [&](std::string_view piece) {
        // The sink cannot stop write_deck, so after a failed write the remaining pieces are
        // dropped.
        if (failed) return;
        if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) failed = true;
        bytes += piece.size();
    });
    // Buffered text may fail only when it is flushed or closed, so both results count. Standard
    // output is flushed but not closed.
    if (std::fflush(file) != 0) failed = true;
    if (file != stdout && std::fclose(file) != 0) failed = true;
    if (failed) {
        std::fprintf(stderr, "a2m_make_deck: writing %s failed: %s\n", out.c_str(), std::strerror(errno));
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Reports the grid really written, which can have fewer nodes than were asked for.
    std::fprintf(stderr, "nodes %lld elements %lld bytes %llu seconds %.2f\n", static_cast<long long>(shape.nodes()),
                 static_cast<long long>(shape.elements()), bytes, seconds);
    return 0;
}
