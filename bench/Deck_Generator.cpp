/*
 * Builds an input deck for a structured grid in two steps: a wished node count becomes grid sides,
 * and the sides become keyword, node, element and set lines. All text passes through one buffering
 * writer, which calls the caller's sink in order while the deck is being written. The variation
 * between node lines comes from hashing the node label, so equal shapes and job names give equal
 * text. Node and element lines share the numbering rule label = 1 + i + nx * j + nx * ny * k and
 * must change together.
 */
#include "Deck_Generator.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace bench {
namespace {

constexpr std::size_t piece_size = std::size_t{4} << 20;
constexpr std::int64_t max_aspect = 16;

// A fixed mixing function: the same label always gets the same shapes.
std::uint64_t mix(std::uint64_t x) {
    // The arithmetic is unsigned and wraps, and each step can be undone, so different inputs give
    // different results. Changing a constant changes the node lines and with them any stored
    // checksum.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Collects the deck text and hands it on in pieces of about piece_size.
class Writer {
public:
    // end_line flushes once piece_size is reached, so a line starts below that mark and the 4096
    // spare bytes let an ordinary line finish without being split between pieces.
    explicit Writer(const Deck_Sink& sink, bool crlf) : sink_(sink), crlf_(crlf), buffer_(piece_size + 4096) {}
    // The destructor hands nothing on: text still in the buffer is lost unless flush() is called
    // first.
    ~Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void text(std::string_view s) {
        reserve(s.size());
        std::memcpy(buffer_.data() + used_, s.data(), s.size());
        used_ += s.size();
    }
    void integer(std::int64_t value) {
        reserve(24);
        // Taken after reserve, which may empty or move the buffer. 24 characters hold any 64-bit
        // value, the longest having 20 with its sign.
        char* p = buffer_.data() + used_;
        used_ = static_cast<std::size_t>(std::to_chars(p, p + 24, value).ptr - buffer_.data());
    }
    // A number right-justified in `width` characters (longer ones stand as they are).
    void padded(std::string_view s, std::size_t width) {
        if (s.size() < width) blanks(width - s.size());
        text(s);
    }
    void blanks(std::size_t count) {
        reserve(count);
        std::memset(buffer_.data() + used_, ' ', count);
        used_ += count;
    }
    void end_line() {
        if (crlf_) text("\r\n");
        else text("\n");
        if (used_ >= piece_size) flush();
    }
    void line(std::string_view s) {
        text(s);
        end_line();
    }
    void flush() {
        // The view points into the buffer that the next text overwrites, so a sink must copy what
        // it wants to keep.
        if (used_ > 0) sink_(std::string_view(buffer_.data(), used_));
        used_ = 0;
    }

private:
    // Makes room for `more` bytes, flushing first even in the middle of a line. The buffer grows
    // only when a single request exceeds all of it, and then it is already empty.
    void reserve(std::size_t more) {
        if (used_ + more > buffer_.size()) {
            flush();
            if (more > buffer_.size()) buffer_.resize(more);
        }
    }
    // Held by reference, so the sink must outlive the writer.
    const Deck_Sink& sink_;
    bool crlf_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

// One coordinate in one of the shapes that real decks show. `h` picks the
// shape; `exact` is the grid value.
std::string_view coordinate_text(char* out, double exact, std::uint64_t h) {
    // `out` must have room for 48 characters. The returned view points into it and has no
    // terminating zero.
    char* const end = out + 48;
    // Separate parts of `h` drive separate choices: the remainder picks the form (50, 38, 8 and 4
    // of 100), bits 12 to 27 the wobble, bit 32 noisy or exact, bits 40 and 41 the trailing point.
    unsigned form = static_cast<unsigned>(h % 100);
    // Round-off of a single-precision modeller: a relative wobble of some 1e-8,
    // or a tiny absolute value where the grid value is zero.
    double wobble = (static_cast<double>((h >> 12) & 0xFFFF) / 65536.0 - 0.5) * 1e-7;
    // The wobble lies within 5e-8 either way. A product with zero would stay zero, so there the
    // wobble itself is used, scaled down to at most 5e-11. Negative zero compares equal to 0.0 and
    // takes this path too.
    double noisy = exact == 0.0 ? wobble * 1e-3 : exact * (1.0 + wobble);
    char* p = out;
    if (form < 50) {
        // Shortest exact form: "3", "-2.25", "0.125", "-0"; some integers as "3.".
        p = std::to_chars(out, end, exact).ptr;
        // The search for 'e' matters because the shortest form of 100000 is "1e+05", where an
        // added point would spoil the number.
        if (((h >> 40) & 3) == 0 && exact == std::floor(exact) &&
            std::memchr(out, 'e', static_cast<std::size_t>(p - out)) == nullptr)
            *p++ = '.';
    } else if (form < 88) {
        // Eleven significant digits: "0.49999997671", "-1.7346234567e-11".
        p = std::to_chars(out, end, noisy, std::chars_format::general, 11).ptr;
    } else if (form < 96) {
        // Upper-case exponent form with nine digits: "-2.25000003E+00".
        double v = ((h >> 32) & 1) ? noisy : exact;
        p = std::to_chars(out, end, v, std::chars_format::scientific, 8).ptr;
        std::replace(out, p, 'e', 'E');
    } else {
        // Shortest lower-case exponent form: "2.25e+00", "1e-03".
        p = std::to_chars(out, end, exact, std::chars_format::scientific).ptr;
    }
    return {out, static_cast<std::size_t>(p - out)};
}

void write_nodes(Writer& w, const Deck_Shape& shape) {
    bool solid = shape.kind == Mesh_Kind::solid;
    std::int64_t label = 0;
    // With 12 nodes this is 7, so the comment line stands between labels 6 and 7.
    std::int64_t comment_at = shape.nodes() / 2 + 1;  // one comment amid the data lines
    // One buffer for each coordinate, since the views in text[] must all stay valid until the line
    // is written.
    char number[3][48];
    for (std::int64_t k = 0; k < shape.nz; ++k) {
        for (std::int64_t j = 0; j < shape.ny; ++j) {
            for (std::int64_t i = 0; i < shape.nx; ++i) {
                ++label;
                if (label == comment_at) w.line("** the node block goes on after this comment");
                std::uint64_t h = mix(static_cast<std::uint64_t>(label));
                // Whole-number division shifts the grid so that it usually has coordinates of both
                // signs: with nx = 10, x runs from -0.75 to 1.5. In the layer k = 0 the negation
                // gives -0.0, which is where "-0" comes from.
                double exact[3] = {static_cast<double>(i - shape.nx / 3) * 0.25,
                                   static_cast<double>(j - shape.ny / 4) * 0.125, -static_cast<double>(k) * 0.5};
                int count = solid ? 3 : 2;
                std::string_view text[3];
                for (int c = 0; c < count; ++c)
                    text[c] = coordinate_text(number[c], exact[c], mix(h + static_cast<std::uint64_t>(c) + 1));
                // The top byte is below 31 for about 12 percent of the labels.
                if ((h >> 56) < 31) {
                    // The padded layout of generated decks: label in 7, values in 13.
                    char digits[24];
                    char* e = std::to_chars(digits, digits + sizeof digits, label).ptr;
                    w.padded({digits, static_cast<std::size_t>(e - digits)}, 7);
                    for (int c = 0; c < count; ++c) {
                        w.text(",");
                        w.padded(text[c], 13);
                    }
                } else {
                    w.integer(label);
                    for (int c = 0; c < count; ++c) {
                        w.text(", ");
                        w.text(text[c]);
                    }
                }
                w.end_line();
            }
        }
    }
}

void write_elements(Writer& w, const Deck_Shape& shape) {
    std::int64_t nx = shape.nx, nxy = shape.nx * shape.ny;
    std::int64_t label = 0;
    // Inverse of the loop order in write_nodes, where i runs fastest and labels start at 1.
    auto node = [&](std::int64_t i, std::int64_t j, std::int64_t k) { return 1 + i + nx * j + nxy * k; };
    if (shape.kind == Mesh_Kind::plane) {
        for (std::int64_t j = 0; j + 1 < shape.ny; ++j) {
            for (std::int64_t i = 0; i + 1 < shape.nx; ++i) {
                // Goes round the cell: with nx = 4 the first element is 1, 2, 6, 5.
                std::int64_t n[4] = {node(i, j, 0), node(i + 1, j, 0), node(i + 1, j + 1, 0), node(i, j + 1, 0)};
                w.integer(++label);
                for (std::int64_t v : n) {
                    w.text(", ");
                    w.integer(v);
                }
                w.end_line();
            }
        }
        return;
    }
    for (std::int64_t k = 0; k + 1 < shape.nz; ++k) {
        for (std::int64_t j = 0; j + 1 < shape.ny; ++j) {
            for (std::int64_t i = 0; i + 1 < shape.nx; ++i) {
                // The four nodes of layer k, then those above them in k + 1, in the same order: a
                // grid with nx = 3 and ny = 3 starts with 1, 2, 5, 4, 10, 11, 14, 13.
                std::int64_t n[8] = {
                    node(i, j, k),     node(i + 1, j, k),     node(i + 1, j + 1, k),     node(i, j + 1, k),
                    node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)};
                w.integer(++label);
                for (std::int64_t v : n) {
                    w.text(", ");
                    w.integer(v);
                }
                w.end_line();
            }
        }
    }
}

void range_line(Writer& w, std::int64_t first, std::int64_t last, std::int64_t step) {
    w.text(" ");
    w.integer(first);
    w.text(", ");
    w.integer(last);
    w.text(", ");
    w.integer(step);
    w.end_line();
}

std::int64_t integer_root(std::int64_t n, int degree) {
    // The floating-point root can fall just beside a whole number, for instance slightly under 4
    // for the cube root of 64, so the loops below correct it to the largest r whose power does not
    // exceed n.
    auto r = static_cast<std::int64_t>(std::floor(std::pow(static_cast<double>(n), 1.0 / degree)));
    auto power = [degree](std::int64_t x) { return degree == 2 ? x * x : x * x * x; };
    while (r > 1 && power(r) > n) --r;
    while (power(r + 1) <= n) ++r;
    return r;
}

// Best exact factorisation n = a * b with a <= b, b <= max_aspect * a, a >= 2; a is 0 when none.
void exact_pair(std::int64_t n, std::int64_t& a, std::int64_t& b) {
    a = 0;
    for (std::int64_t x = integer_root(n, 2); x >= 2; --x) {
        if (n % x == 0) {
            // The first divisor found below the square root gives the pair nearest to a square.
            // Smaller divisors only make it longer, so the search ends here even when the pair is
            // too long: 74 gives 2 x 37, beyond 1:16, and a stays 0.
            if (n / x <= max_aspect * x) {
                a = x;
                b = n / x;
            }
            return;
        }
    }
}

}  // namespace

Deck_Shape shape_for(Mesh_Kind kind, std::int64_t nodes) {
    Deck_Shape s;
    s.kind = kind;
    // The smallest grids, 2 x 2 and 2 x 2 x 2, which also keep the fallback sides below at 2 or
    // more.
    nodes = std::max<std::int64_t>(nodes, kind == Mesh_Kind::plane ? 4 : 8);
    if (kind == Mesh_Kind::plane) {
        std::int64_t a = 0, b = 0;
        exact_pair(nodes, a, b);
        if (a == 0) {
            // No exact grid: 74 nodes become 8 x 9 = 72.
            a = integer_root(nodes, 2);
            b = nodes / a;
        }
        s.nx = a;
        s.ny = b;
        s.nz = 1;
        return s;
    }
    // The third side as close to the cube root as an exact grid allows.
    for (std::int64_t x = integer_root(nodes, 3); x >= 2; --x) {
        if (nodes % x != 0) continue;
        std::int64_t a = 0, b = 0;
        exact_pair(nodes / x, a, b);
        // exact_pair has already bounded b against a. As a <= b, these two tests bound x against
        // both. For 200000 nodes x = 50 is the first to pass, giving 50 x 80 x 50.
        if (a != 0 && b <= max_aspect * x && x <= max_aspect * a) {
            s.nx = a;
            s.ny = b;
            s.nz = x;
            return s;
        }
    }
    std::int64_t x = integer_root(nodes, 3);
    s.nz = x;
    s.nx = x;
    // Rounds down, so the count is never exceeded: 23 nodes give 2 x 5 x 2 = 20.
    s.ny = nodes / (x * x);
    return s;
}

void write_deck(const Deck_Shape& shape, std::string_view job_name, const Deck_Sink& sink) {
    Writer w(sink, shape.crlf);
    bool solid = shape.kind == Mesh_Kind::solid;
    std::int64_t elements = shape.elements();

    w.line("*Heading");
    w.text("** Job name: ");
    w.text(job_name);
    w.line(" Model name: Model-1");
    w.text("** Generated by: a2m_make_deck, ");
    w.text(solid ? "solid" : "plane");
    w.text(" grid of ");
    w.integer(shape.nx);
    w.text(" x ");
    w.integer(shape.ny);
    if (solid) {
        w.text(" x ");
        w.integer(shape.nz);
    }
    w.line(" nodes");
    w.line("*Preprint, echo=NO, model=NO, history=NO, contact=NO");
    w.line("**");
    w.line("** PARTS");
    w.line("**");
    w.line("*Part, name=Part-1");
    w.line("*Node");
    write_nodes(w, shape);
    w.line(solid ? "*Element, type=C3D8R" : "*Element, type=CPS4R");
    write_elements(w, shape);

    // With 10 elements third is 3: Set-Lower ends at 3, Set-Core lies within 4 to 6, and Set-Upper
    // starts at 7 and takes the remainder.
    std::int64_t third = elements / 3;
    w.line("*Nset, nset=Set-All, generate");
    range_line(w, 1, shape.nodes(), 1);
    w.line("*Elset, elset=Set-All, generate");
    range_line(w, 1, elements, 1);
    w.line("*Elset, elset=Set-Lower, generate");
    range_line(w, 1, third, 1);
    w.line("   ** indented comment between element sets");
    w.line("*Elset, elset=Set-Upper, generate");
    range_line(w, 2 * third + 1, elements, 1);
    w.line("*Elset, elset=Set-Core, generate");
    range_line(w, third + 1, 2 * third, 2);
    w.line("** Section: Section-1");
    w.line("*Solid Section, elset=Set-All, material=Material-1");
    w.line(solid ? "," : "1.,");
    w.line("*End Part");
    w.line("**");
    w.line("** ASSEMBLY");
    w.line("**");
    w.line("*Assembly, name=Assembly");
    w.line("**");
    w.line("*Instance, name=Part-1-1, part=Part-1");
    w.line("*End Instance");
    w.line("**");
    w.line("*Elset, elset=Set-Load, instance=Part-1-1, generate");
    // Capped by the element count, so that small decks name no element that does not exist.
    range_line(w, 1, std::min<std::int64_t>(elements, 100), 1);
    w.line("*End Assembly");
    w.line("**");
    w.line("** MATERIALS");
    w.line("**");
    w.line("*Material, name=Material-1");
    w.line("*Elastic");
    w.line(" 210000., 0.3");
    w.line("** ----------------------------------------------------------------");
    w.line("**");
    w.line("** STEP: Step-1");
    w.line("**");
    w.line("*Step, name=Step-1, nlgeom=NO");
    w.line("*Static");
    w.line("1., 1., 1e-05, 1.");
    w.line("*End Step");
    // Hands on the last, partly filled piece.
    w.flush();
}

std::string deck_text(const Deck_Shape& shape, std::string_view job_name) {
    std::string text;
    write_deck(shape, job_name, [&text](std::string_view piece) { text.append(piece); });
    return text;
}

}  // namespace bench
