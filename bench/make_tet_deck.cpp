// a2m_make_tet_deck: writes a deck of tetrahedra for the split benchmark: a
// structured grid of unit cubes, each cut into six C3D4 tetrahedra along
// its diagonal (the same cut in every cube, so the mesh is conforming),
// the first COUNT tetrahedra of it.
//
//   a2m_make_tet_deck --tets COUNT [--out FILE]
//
// COUNT may carry a suffix k (thousand) or M (million). Prints
// "nodes N elements E bytes B" on standard error when it is done.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void usage() {
    std::fputs("usage: a2m_make_tet_deck --tets COUNT[k|M] [--out FILE]\n", stderr);
    std::exit(64);
}

long long parse_count(const std::string& text) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    std::string suffix(end);
    if (suffix == "k" || suffix == "K") value *= 1e3;
    else if (suffix == "M" || suffix == "m") value *= 1e6;
    else if (!suffix.empty()) usage();
    if (!(value >= 1 && value <= 2e9)) usage();
    return static_cast<long long>(value + 0.5);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, count_text;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) usage();
        if (a == "--tets") count_text = argv[++i];
        else if (a == "--out") out = argv[++i];
        else usage();
    }
    if (count_text.empty()) usage();
    const long long tets = parse_count(count_text);
    const long long cubes = (tets + 5) / 6;
    long long n = static_cast<long long>(std::ceil(std::cbrt(static_cast<double>(cubes))));
    while ((n - 1) * (n - 1) * (n - 1) >= cubes) --n;
    const long long nx = n, ny = n, nz = (cubes + nx * ny - 1) / (nx * ny);
    if (out.empty()) out = "tets_" + count_text + ".inp";
    std::FILE* file = std::fopen(out.c_str(), "wb");
    if (!file) {
        std::perror(out.c_str());
        return 1;
    }
    std::vector<char> buffer(1 << 22);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    auto node = [&](long long i, long long j, long long k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
    std::fputs("*Heading\n** a grid of cubes, six tetrahedra each\n*Node\n", file);
    long long nodes = 0;
    for (long long k = 0; k <= nz; ++k)
        for (long long j = 0; j <= ny; ++j)
            for (long long i = 0; i <= nx; ++i) {
                std::fprintf(file, "%lld, %lld., %lld., %lld.\n", node(i, j, k), i, j, k);
                ++nodes;
            }
    std::fputs("*Element, type=C3D4, elset=ALL\n", file);
    // The six paths from corner (0,0,0) to (1,1,1) along the axes; odd
    // permutations are written with two nodes swapped for positive volume.
    const int paths[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    long long written = 0;
    for (long long k = 0; k < nz && written < tets; ++k)
        for (long long j = 0; j < ny && written < tets; ++j)
            for (long long i = 0; i < nx && written < tets; ++i)
                for (int p = 0; p < 6 && written < tets; ++p) {
                    long long at[3] = {i, j, k};
                    long long v[4];
                    v[0] = node(at[0], at[1], at[2]);
                    for (int s = 0; s < 3; ++s) {
                        ++at[paths[p][s]];
                        v[s + 1] = node(at[0], at[1], at[2]);
                    }
                    if (p >= 3) std::swap(v[1], v[2]);
                    std::fprintf(file, "%lld, %lld, %lld, %lld, %lld\n", ++written, v[0], v[1], v[2], v[3]);
                }
    std::fputs("*Solid Section, elset=ALL, material=STEEL\n*Material, name=STEEL\n", file);
    const long bytes = std::ftell(file);
    if (std::fclose(file) != 0) {
        std::perror(out.c_str());
        return 1;
    }
    std::fprintf(stderr, "nodes %lld elements %lld bytes %ld\n", nodes, written, bytes);
    return 0;
}
