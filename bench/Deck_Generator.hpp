// Structured meshes written as input decks, for the benchmarks: a plane grid
// of 4-node quadrilaterals or a solid grid of 8-node hexahedra with a given
// number of nodes, in the shapes real decks have (keyword lines, comments,
// padded and compact data lines, coordinates written as integers, short and
// long decimals and exponent forms, element-set blocks with and without an
// instance).
//
// The deck depends only on its shape and options, so a stored checksum of
// the converter's output stays valid from one run to the next.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bench {

enum class Mesh_Kind { plane, solid };

struct Deck_Shape {
    Mesh_Kind kind = Mesh_Kind::plane;
    std::int64_t nx = 0, ny = 0, nz = 1;  // nodes along each axis (nz is 1 for a plane mesh)
    bool crlf = false;                    // lines end with CR LF instead of LF

    std::int64_t nodes() const { return nx * ny * nz; }
    std::int64_t elements() const {
        return kind == Mesh_Kind::plane ? (nx - 1) * (ny - 1) : (nx - 1) * (ny - 1) * (nz - 1);
    }
};

// A grid with exactly `nodes` nodes when the count factors into sides of
// reasonable aspect (at most 1:16), otherwise the largest near-square or
// near-cubic grid with fewer nodes. Every side has at least 2 nodes.
Deck_Shape shape_for(Mesh_Kind kind, std::int64_t nodes);

// Receives the deck text in consecutive pieces.
using Deck_Sink = std::function<void(std::string_view)>;

// Writes the whole deck through `sink`, in pieces of about 4 MiB.
void write_deck(const Deck_Shape& shape, std::string_view job_name, const Deck_Sink& sink);

// The whole deck as one text (for decks that fit in memory comfortably).
std::string deck_text(const Deck_Shape& shape, std::string_view job_name);

}  // namespace bench
