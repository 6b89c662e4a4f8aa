/*
 * Reads fixed-width text records of nodes and elements back into numbers, either whole into a
 * View_Mesh or by position through Mesh_Files. Both ways start in open_source, which tells the
 * record length from where the first CR LF stands; record counts, field counts and file offsets
 * all follow from that length. The whole-mesh path splits the records among threads and ends the
 * run on a failure, while Mesh_Files keeps its files open until destruction and hands read
 * failures back as text. Both decode fields with read_exponent_field and read_integer_field, which
 * give 0 for a field they cannot read.
 */
#include "view/Mesh_Readback.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>

#include "base/Parallel.hpp"
#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"

namespace a2m {

namespace {

constexpr int exponent_width = 20;
constexpr int integer_width = 10;

// An open mesh file and the size of its records (without CR LF).
struct Record_Source {
    std::string path;
    // Opened by open_source; close_source or ~Mesh_Files closes it.
    platform::File file;
    std::uint64_t size = 0;
    std::size_t record_size = 0;  // with CR LF; 0 when the file holds no known record
    // Whole records only; stays 0 together with record_size.
    std::size_t records = 0;
};

// The candidate sizes exclude CR LF and are tried in the order given; the first one followed by CR
// LF wins. With no match the file stays open and both record_size and records stay 0.
Record_Source open_source(std::string_view path, std::initializer_list<std::size_t> record_sizes) {
    Record_Source source;
    source.path.assign(path);
    auto status = platform::open_for_reading(path, source.file);
    if (!status) Runtime_Error("Cannot open file '" + source.path + "': " + status.reason, "reading the mesh back");
    status = platform::file_size(source.file, source.size);
    if (!status) Runtime_Error("Cannot read file '" + source.path + "': " + status.reason, "reading the mesh back");
    // Must hold the longest candidate with its CR LF, at present 90 + 2 bytes.
    char head[128];
    std::size_t got = 0;
    status = platform::read_file_at(source.file, 0, head, sizeof head, got);
    if (!status) Runtime_Error("Cannot read file '" + source.path + "': " + status.reason, "reading the mesh back");
    for (std::size_t size : record_sizes) {
        // Testing `got` first keeps a short or empty file from being judged by bytes that were not
        // read.
        if (got >= size + 2 && head[size] == '\r' && head[size + 1] == '\n') {
            source.record_size = size + 2;
            // The division drops an incomplete last record: 130 bytes at 42 a record give 3
            // records, and the last 4 bytes are ignored.
            source.records = static_cast<std::size_t>(source.size / source.record_size);
            break;
        }
    }
    return source;
}

void close_source(Record_Source& source) {
    auto status = platform::close_file(source.file);
    if (!status) Runtime_Error("Cannot close file '" + source.path + "': " + status.reason, "reading the mesh back");
}

// Calls parse(record, bytes) for every record, several threads at once, each
// reading its share in blocks of its own.
template <class Parse>
void read_records(const Record_Source& source, const Parse& parse) {
    // Also guards the division by record_size below, which is 0 when no record was recognised.
    if (source.records == 0) return;
    // One part per 4096 records, rounded up and capped by the workers: 10000 records ask for 3
    // parts.
    const unsigned parts =
        static_cast<unsigned>(std::min<std::size_t>(parallel::worker_count(), (source.records + 4095) / 4096));
    // One string per part, so threads report failures without a lock; they are looked at only
    // after the parallel run.
    std::vector<std::string> failures(parts);
    parallel::run(parts, [&](unsigned part) {
        const std::size_t first = parallel::share_begin(source.records, part, parts);
        const std::size_t last = parallel::share_begin(source.records, part + 1, parts);
        // As many whole records as fit in 1 MiB, 16912 of 62 bytes; the minimum of 1 keeps the
        // loop below advancing.
        const std::size_t per_block = std::max<std::size_t>(1, (std::size_t{1} << 20) / source.record_size);
        std::unique_ptr<char[]> block(new char[per_block * source.record_size]);
        for (std::size_t r = first; r < last; r += per_block) {
            const std::size_t count = std::min(per_block, last - r);
            const std::size_t want = count * source.record_size;
            std::size_t have = 0;
            // A read may deliver less than was asked for, so it continues at the byte reached.
            while (have < want) {
                std::size_t got = 0;
                auto status = platform::read_file_at(source.file, r * source.record_size + have, block.get() + have,
                                                     want - have, got);
                // A successful read of no bytes means the file ended; without this test the loop
                // would not finish.
                if (!status || got == 0) {
                    failures[part] = status ? "the file ended early" : status.reason;
                    return;
                }
                have += got;
            }
            // parse runs on several threads at once, so it must write only to places belonging to
            // its own record index.
            for (std::size_t k = 0; k < count; ++k) parse(r + k, block.get() + k * source.record_size);
        }
    });
    for (const auto& failure : failures)
        if (!failure.empty())
            Runtime_Error("Cannot read file '" + source.path + "': " + failure, "reading the mesh back");
}

}  // namespace

namespace {

// Indexed by the size of the exponent; 10^22 is the largest power of ten that a double holds
// exactly.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The field's usual shape, " s0.dddddddddddddE+xx" (s a blank or '-'): its
// twelve digits are an integer below 2^53 and the power of ten, when it is
// at most 10^22, is exact too, so one multiplication or division gives the
// correctly rounded value.
bool read_usual_exponent_field(const char* field, double& value) {
    // On false, `value` is left untouched and the caller falls back to the general reader.
    if (field[0] != ' ' || (field[1] != ' ' && field[1] != '-') || field[2] != '0' || field[3] != '.' ||
        field[16] != 'E' || (field[17] != '+' && field[17] != '-') || !is_digit(field[18]) || !is_digit(field[19]))
        return false;
    std::int64_t digits = 0;
    for (int k = 4; k < 16; ++k) {
        if (!is_digit(field[k])) return false;
        digits = digits * 10 + (field[k] - '0');
    }
    // The 12 is taken off because the decimals were read as a whole number: "  0.125000000000E+03"
    // gives 125000000000 and exponent -9, hence 125.
    const int exponent = (field[17] == '-' ? -1 : 1) * ((field[18] - '0') * 10 + (field[19] - '0')) - 12;
    // Written exponents from -10 to +34 pass; the others would index outside the table.
    if (exponent < -22 || exponent > 22) return false;
    const double mantissa = static_cast<double>(digits);
    value = exponent >= 0 ? mantissa * exact_powers_of_ten[exponent] : mantissa / exact_powers_of_ten[-exponent];
    // Negating the double rather than the integer keeps the sign of a negative zero.
    if (field[1] == '-') value = -value;
    return true;
}

}  // namespace

// Tries the fast fixed shape first, then std::from_chars on what follows the leading blanks, which
// from_chars would not skip itself.
double read_exponent_field(const char* field) {
    double usual = 0;
    if (read_usual_exponent_field(field, usual)) return usual;
    const char* p = field;
    const char* end = field + exponent_width;
    while (p < end && *p == ' ') ++p;
    double value = 0.0;
    auto [stop, error] = std::from_chars(p, end, value);
    // A blank field ends here, and so does a number outside the range of double.
    if (error != std::errc{}) return 0.0;
    // from_chars stops at a sign that has no E before it, so a sign at `stop` marks the short
    // exponent form.
    if (stop < end && (*stop == '+' || *stop == '-')) {
        // A three-digit exponent is written without its E: 0.1...+100.
        char text[exponent_width + 2];
        // Rebuilds the text with the E put in, one character longer than the field at most:
        // "0.123456789012+100" becomes "0.123456789012E+100".
        const auto mantissa = static_cast<std::size_t>(stop - p);
        std::memcpy(text, p, mantissa);
        text[mantissa] = 'E';
        std::memcpy(text + mantissa + 1, stop, static_cast<std::size_t>(end - stop));
        const char* text_end = text + mantissa + 1 + (end - stop);
        if (std::from_chars(text, text_end, value).ec != std::errc{}) return 0.0;
    }
    return value;
}

std::int32_t read_integer_field(const char* field, int width) {
    const char* p = field;
    const char* end = field + width;
    while (p < end && *p == ' ') ++p;
    // Blanks and then digits, the field's usual shape, directly.
    if (end - p <= 9) {
        std::int32_t value = 0;
        const char* q = p;
        while (q < end && is_digit(*q)) value = value * 10 + (*q++ - '0');
        // Requires at least one digit and nothing after the digits; a minus sign or a trailing
        // blank goes to from_chars.
        if (q == end && q > p) return value;
    }
    std::int32_t value = 0;
    if (std::from_chars(p, end, value).ec != std::errc{}) return 0;
    return value;
}

bool View_Mesh::element_is_complete(std::size_t e) const {
    const std::int32_t* n = element(e);
    // Compared in 64 bits, so that a large node count is not cut to the width of a node number.
    const auto count = static_cast<std::int64_t>(node_count());
    for (int k = 0; k < nodes_per_element; ++k)
        if (n[k] < 1 || n[k] > count) return false;
    return true;
}

View_Mesh read_back_mesh(std::string_view node_path, std::string_view elem_path) {
    View_Mesh mesh;
    Record_Source node_file = open_source(node_path, {2 * exponent_width, 3 * exponent_width});
    // A record of 62 bytes gives (62 - 2) / 20 = 3 coordinates, one of 42 gives 2.
    mesh.coordinates = node_file.record_size == 0 ? 0 : static_cast<int>((node_file.record_size - 2) / exponent_width);
    // Sized before the threads start, since they write into it by index; the zeros remain as z for
    // plane records.
    mesh.xyz.assign(node_file.records * 3, 0.0);
    read_records(node_file, [&](std::size_t r, const char* record) {
        double* xyz = &mesh.xyz[r * 3];
        for (int c = 0; c < mesh.coordinates; ++c) xyz[c] = read_exponent_field(record + c * exponent_width);
    });
    close_source(node_file);

    Record_Source elem_file = open_source(elem_path, {5 * integer_width, 9 * integer_width});
    // The last field is the material, hence the 1 taken off: (92 - 2) / 10 - 1 = 8 nodes, and 4
    // for 52 bytes.
    mesh.nodes_per_element =
        elem_file.record_size == 0 ? 0 : static_cast<int>((elem_file.record_size - 2) / integer_width) - 1;
    mesh.nodes.assign(elem_file.records * static_cast<std::size_t>(mesh.nodes_per_element), 0);
    mesh.material.assign(elem_file.records, 0);
    read_records(elem_file, [&](std::size_t r, const char* record) {
        std::int32_t* n = &mesh.nodes[r * static_cast<std::size_t>(mesh.nodes_per_element)];
        for (int k = 0; k < mesh.nodes_per_element; ++k)
            n[k] = read_integer_field(record + k * integer_width, integer_width);
        mesh.material[r] = read_integer_field(record + mesh.nodes_per_element * integer_width, integer_width);
    });
    close_source(elem_file);
    return mesh;
}

// Gives the header a type it can declare without seeing Record_Source, which is local to this
// file.
struct Mesh_Files::Source : Record_Source {};

Mesh_Files::Mesh_Files(std::string_view node_path, std::string_view elem_path)
    : node_file_(new Source{open_source(node_path, {2 * exponent_width, 3 * exponent_width})}),
      elem_file_(new Source{open_source(elem_path, {5 * integer_width, 9 * integer_width})}) {
    coordinates_ = node_file_->record_size == 0 ? 0 : static_cast<int>((node_file_->record_size - 2) / exponent_width);
    node_count_ = node_file_->records;
    nodes_per_element_ =
        elem_file_->record_size == 0 ? 0 : static_cast<int>((elem_file_->record_size - 2) / integer_width) - 1;
    element_count_ = elem_file_->records;
}

Mesh_Files::~Mesh_Files() {
    // Closing a file only read cannot lose data: a failure is not reported.
    (void)platform::close_file(node_file_->file);
    (void)platform::close_file(elem_file_->file);
    // Freed only after closing, because the file handle lives inside the Source.
    delete node_file_;
    delete elem_file_;
}

// `bytes` must have room for (last - first) * record_size characters. Failure comes back as text
// instead of ending the run, and an empty range succeeds without reading.
bool Mesh_Files::read_records(const Source& source, std::size_t first, std::size_t last, char* bytes,
                              std::string& failure) const {
    const std::size_t want = (last - first) * source.record_size;
    std::size_t have = 0;
    while (have < want) {
        std::size_t got = 0;
        auto status =
            platform::read_file_at(source.file, first * source.record_size + have, bytes + have, want - have, got);
        if (!status || got == 0) {
            failure = "Cannot read file '" + source.path +
                      "': " + (status ? std::string("the file ended early") : status.reason);
            return false;
        }
        have += got;
    }
    return true;
}

// Works in pieces of 1024 records through a stack buffer sized for the longer record. The range is
// not checked against node_count(), and `xyz` needs three doubles per record.
bool Mesh_Files::read_nodes(std::size_t first, std::size_t last, double* xyz, std::string& failure) const {
    constexpr std::size_t step = 1024;
    char bytes[step * (3 * exponent_width + 2)];
    for (std::size_t from = first; from < last; from += step) {
        const std::size_t to = std::min(last, from + step);
        if (!read_records(*node_file_, from, to, bytes, failure)) return false;
        for (std::size_t r = from; r < to; ++r) {
            const char* record = bytes + (r - from) * node_file_->record_size;
            // Output is placed relative to `first`, while the file is addressed by the absolute
            // record number.
            double* p = xyz + (r - first) * 3;
            // The caller's array may hold old values; plane records do not write z afterwards.
            p[0] = p[1] = p[2] = 0.0;
            for (int c = 0; c < coordinates_; ++c) p[c] = read_exponent_field(record + c * exponent_width);
        }
    }
    return true;
}

// Fills nodes_per_element() numbers and one material per record, both counted from `first`: with
// first 5000 and 8 nodes, record 5002 starts at nodes + 16. After a failure, earlier pieces are
// already stored.
bool Mesh_Files::read_elements(std::size_t first, std::size_t last, std::int32_t* nodes, std::int32_t* material,
                               std::string& failure) const {
    constexpr std::size_t step = 1024;
    char bytes[step * (9 * integer_width + 2)];
    const auto per = static_cast<std::size_t>(nodes_per_element_);
    for (std::size_t from = first; from < last; from += step) {
        const std::size_t to = std::min(last, from + step);
        if (!read_records(*elem_file_, from, to, bytes, failure)) return false;
        for (std::size_t r = from; r < to; ++r) {
            const char* record = bytes + (r - from) * elem_file_->record_size;
            std::int32_t* n = nodes + (r - first) * per;
            for (std::size_t k = 0; k < per; ++k) n[k] = read_integer_field(record + k * integer_width, integer_width);
            material[r - first] = read_integer_field(record + per * integer_width, integer_width);
        }
    }
    return true;
}

}  // namespace a2m
