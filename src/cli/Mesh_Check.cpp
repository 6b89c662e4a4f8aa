#include "cli/Mesh_Check.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <vector>

#include "base/Fixed_Text.hpp"
#include "base/Parallel.hpp"
#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"
#include "check/Node_Coordinates.hpp"
#include "check/Quality_Section.hpp"
#include "deck/Deck_Block.hpp"
#include "view/Mesh_Views.hpp"

namespace a2m {

namespace {

// Reads `want` bytes of the file from `offset` on into `data`; false, with
// `failure` saying why, for a read that fails or a file that ends first.
bool read_whole_range(platform::File file, const std::string& path, std::uint64_t offset, char* data, std::size_t want,
                      std::string& failure) {
    std::size_t have = 0;
    while (have < want) {
        std::size_t got = 0;
        auto status = platform::read_file_at(file, offset + have, data + have, want - have, got);
        if (!status || got == 0) {
            failure =
                "Cannot read file '" + path + "': " + (status ? std::string("the file ended early") : status.reason);
            return false;
        }
        have += got;
    }
    return true;
}

// A 10-character node number field. Its usual shape, blanks and then at
// most eight digits, is read eight characters at once; any other goes to
// read_integer_field.
std::int32_t node_number_field(const char* field) {
    if (field[0] == ' ' && field[1] == ' ') {
        std::uint64_t v = 0;
        std::memcpy(&v, field + 2, sizeof v);
        constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL, high = 0x8080808080808080ULL;
        // The high bit of each byte that is a blank, and of each that is a
        // digit (no carry passes from one byte to the next).
        const std::uint64_t x = v ^ 0x2020202020202020ULL;
        const std::uint64_t blank = ~(((x & low7) + low7) | x | low7);
        const std::uint64_t y = v ^ 0x3030303030303030ULL;
        const std::uint64_t digit = ~(((y & low7) + 0x7676767676767676ULL) | y) & high;
        if ((blank | digit) == high && digit != 0) {
            const int blanks = std::countr_zero(digit) / 8;
            if (digit == high << (8 * blanks)) {
                // Blanks count as leading zeros; the digits summed in pairs,
                // fours and eights.
                std::uint64_t d = v & 0x0F0F0F0F0F0F0F0FULL;
                d = (d * 2561) >> 8;
                d = ((d & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
                return static_cast<std::int32_t>(((d & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32);
            }
        }
    }
    return read_integer_field(field, 10);
}

// The element records of the element file, read where they stand: node
// numbers only, on several threads at once.
class File_Records : public check::Element_Records {
public:
    File_Records(std::string_view path, int per_element) : path_(path), per_(per_element) {
        record_size_ = static_cast<std::size_t>(per_ + 1) * 10 + 2;
        auto status = platform::open_for_reading(path_, file_);
        if (!status) Runtime_Error("Cannot open file '" + path_ + "': " + status.reason, "reading the mesh back");
    }
    ~File_Records() override {
        // Closing a file only read cannot lose data: a failure is not
        // reported.
        (void)platform::close_file(file_);
    }
    File_Records(const File_Records&) = delete;
    File_Records& operator=(const File_Records&) = delete;

    bool read(std::size_t first, std::size_t last, std::int32_t* nodes, std::string& failure) const override {
        thread_local std::vector<char> bytes;
        const std::size_t want = (last - first) * record_size_;
        if (bytes.size() < want) bytes.resize(want);
        if (!read_whole_range(file_, path_, first * record_size_, bytes.data(), want, failure)) return false;
        const auto per = static_cast<std::size_t>(per_);
        for (std::size_t r = 0; r < last - first; ++r) {
            const char* record = bytes.data() + r * record_size_;
            for (std::size_t k = 0; k < per; ++k) nodes[r * per + k] = node_number_field(record + k * 10);
        }
        return true;
    }

private:
    std::string path_;
    int per_;
    std::size_t record_size_ = 0;
    platform::File file_;
};

// The node file's usual field, " s0.ddddddddddddE+xx" (s a blank or '-'),
// with its power of ten within the exact ones: into coordinate i, as
// read_exponent_field reads it. False for any other shape.
bool eight_digits(const char* p, std::uint64_t& value) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    // Every byte 0x30 to 0x39: its high half 3, and still 3 with 6 added
    // (no byte carries into the next, all being below 0x40).
    constexpr std::uint64_t high_halves = 0xF0F0F0F0F0F0F0F0ULL, threes = 0x3030303030303030ULL;
    if ((v & high_halves) != threes || ((v + 0x0606060606060606ULL) & high_halves) != threes) return false;
    // The first character in the lowest byte: pairs, fours, eights.
    v &= 0x0F0F0F0F0F0F0F0FULL;
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
    value = (v * 10000 + (v >> 32)) & 0xFFFFFFFFULL;
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool set_usual_field(check::Node_Coordinates& coordinates, std::size_t i, const char* field) {
    if (field[0] != ' ' || (field[1] != ' ' && field[1] != '-') || field[2] != '0' || field[3] != '.' ||
        field[16] != 'E' || (field[17] != '+' && field[17] != '-') || !is_digit(field[18]) || !is_digit(field[19]))
        return false;
    std::uint64_t high = 0, low = 0;
    if (!eight_digits(field + 4, high)) return false;
    for (int k = 12; k < 16; ++k) {
        if (!is_digit(field[k])) return false;
        low = low * 10 + static_cast<std::uint64_t>(field[k] - '0');
    }
    const int power = (field[17] == '-' ? -1 : 1) * ((field[18] - '0') * 10 + (field[19] - '0')) - 12;
    if (power < -check::Node_Coordinates::largest_power || power > check::Node_Coordinates::largest_power) return false;
    coordinates.set_usual(i, field[1] == '-', high * 10000 + low, power);
    return true;
}

// Parts run on threads of their own, started for the call and joined at its
// end, for the work that goes on beside the element stage: the kept workers
// are busy with the stage's calls then. Threads that cannot be started
// only cost speed.
void run_on_own_threads(unsigned parts, const std::function<void(unsigned part)>& body) {
    std::atomic<unsigned> next{0};
    auto claim = [&] {
        for (unsigned part = next.fetch_add(1); part < parts; part = next.fetch_add(1)) body(part);
    };
    std::vector<std::thread> threads;
    try {
        for (unsigned k = 1; k < parts; ++k) threads.emplace_back(claim);
    } catch (const std::exception&) {
        // The threads that did start, and this one, take every part.
    }
    claim();
    for (auto& thread : threads) thread.join();
}

// The node file's records: their size and count as the views read them
// (Mesh_Files), and the coordinates of every record, read on every worker
// (three per record, z 0 for plane records). False, with the report's
// text, when the file cannot be read.
struct Node_File_Shape {
    std::size_t records = 0;
    int columns = 0;  // 2 or 3; 0 when the file holds no known record
};

bool read_node_file(const std::string& path, std::optional<check::Node_Coordinates>& coordinates,
                    Node_File_Shape& shape, std::string& failure, check::Part_Runner run_parts = parallel::run) {
    constexpr std::size_t field = 20;
    platform::File file;
    auto status = platform::open_for_reading(path, file);
    if (!status) {
        failure = "Cannot open file '" + path + "': " + status.reason;
        return false;
    }
    struct Closing {
        platform::File& file;
        // A file only read: a failure to close it loses nothing.
        ~Closing() { (void)platform::close_file(file); }
    } closing{file};
    std::uint64_t size = 0;
    status = platform::file_size(file, size);
    char head[128];
    std::size_t got = 0;
    if (status) status = platform::read_file_at(file, 0, head, sizeof head, got);
    if (!status) {
        failure = "Cannot read file '" + path + "': " + status.reason;
        return false;
    }
    std::size_t record_size = 0;
    for (std::size_t columns : {2, 3}) {
        const std::size_t bytes = columns * field;
        if (got >= bytes + 2 && head[bytes] == '\r' && head[bytes + 1] == '\n') {
            record_size = bytes + 2;
            shape.columns = static_cast<int>(columns);
            shape.records = static_cast<std::size_t>(size / record_size);
            break;
        }
    }
    const std::size_t count = shape.records;
    const auto columns = static_cast<std::size_t>(shape.columns);
    coordinates.emplace(count * columns, shape.columns);
    check::Node_Coordinates& xyz = *coordinates;
    constexpr std::size_t block = 4096;
    const std::size_t blocks = (count + block - 1) / block;
    const auto parts =
        static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(parallel::worker_count(), blocks)));
    std::atomic<std::size_t> next{0};
    std::vector<std::string> failures(parts);
    std::vector<std::vector<std::pair<std::size_t, double>>> others(parts);
    run_parts(parts, [&](unsigned part) {
        std::vector<char> bytes(block * record_size);
        for (std::size_t b = next.fetch_add(1); b < blocks; b = next.fetch_add(1)) {
            const std::size_t first = b * block, last = std::min(count, first + block);
            const std::size_t want = (last - first) * record_size;
            if (!read_whole_range(file, path, first * record_size, bytes.data(), want, failures[part])) {
                next.store(blocks);
                return;
            }
            for (std::size_t r = first; r < last; ++r) {
                const char* record = bytes.data() + (r - first) * record_size;
                for (std::size_t c = 0; c < columns; ++c) {
                    const std::size_t i = r * columns + c;
                    if (!set_usual_field(xyz, i, record + c * field))
                        xyz.set_other(i, read_exponent_field(record + c * field), others[part]);
                }
            }
        }
    });
    xyz.take_others(others);
    for (const std::string& f : failures)
        if (!f.empty()) {
            failure = f;
            return false;
        }
    return true;
}

}  // namespace

Mesh_Check::~Mesh_Check() {
    if (early_.joinable()) early_.join();
}

void Mesh_Check::start_reading_nodes() {
    if (early_.joinable() || nodes_) return;
    early_ = std::thread([this] {
        try {
            Node_File_Shape shape;
            if (!read_node_file(node_path_, coordinates_, shape, early_failure_, run_on_own_threads)) return;
            node_count_ = shape.records;
            node_columns_ = shape.columns;
            check::Mesh_Arrays nodes;
            nodes.packed = &*coordinates_;
            nodes.nodes = node_count_;
            coincident_ = check::coincident_nodes(nodes, check::coincidence_share, run_on_own_threads);
        } catch (const std::bad_alloc&) {
            early_out_of_memory_ = true;
        }
    });
}

bool Mesh_Check::finish_early_reading() {
    if (!early_.joinable()) return false;
    early_.join();
    if (early_out_of_memory_) {
        coordinates_.reset();
        coincident_.reset();
        return false;
    }
    if (!early_failure_.empty()) Runtime_Error(early_failure_, "reading the mesh back");
    return true;
}

const check::Mesh_Arrays& Mesh_Check::nodes() {
    if (!nodes_) {
        if (!finish_early_reading()) {
            Node_File_Shape shape;
            std::string failure;
            if (!read_node_file(node_path_, coordinates_, shape, failure))
                Runtime_Error(failure, "reading the mesh back");
            node_count_ = shape.records;
            node_columns_ = shape.columns;
        }
        const Mesh_Files files(node_path_, elem_path_);
        check::Mesh_Arrays& nodes = nodes_.emplace();
        nodes.packed = &*coordinates_;
        nodes.nodes = node_count_;
        nodes.plane = node_columns_ != 3;
        nodes.per_element = files.nodes_per_element();
        nodes.elements = nodes.per_element == 0 ? 0 : files.element_count();
    }
    return *nodes_;
}

void Mesh_Check::print_check(const Mesh_Names& names) {
    if (!run_.options.check) return;
    // The coordinates held (the elements name them in any order), the
    // element records streamed.
    const check::Mesh_Arrays& mesh = nodes();
    check::print_quality_section(run_, mesh, File_Records(elem_path_, mesh.per_element), names,
                                 coincident_ ? &*coincident_ : nullptr);
}

void Mesh_Check::write_views() {
    const Run_Options& options = run_.options;
    if (options.preview_path.empty() && options.vtu_path.empty()) return;
    View_Quality quality;
    if (options.check || options.preview_colours == Picture_Colours::quality) {
        // The measures of an element from its node numbers, as the views
        // read them, and the coordinates that the check holds.
        const check::Mesh_Arrays& mesh = nodes();
        quality.measures = [mesh](const std::int32_t* element_nodes, double* values) {
            check::Mesh_Arrays one = mesh;
            one.element_nodes = element_nodes;
            one.elements = 1;
            const check::Element_Quality q = check::element_quality(one, 0);
            for (int k = 0; k < check::most_measures; ++k) values[k] = q.value[k];
            return q.validity != check::Validity::invalid;
        };
        for (const check::Measure_Info& info : check::measures_of(mesh.per_element))
            quality.names.emplace_back(info.array_name);
        quality.in_file = options.check;
    }
    write_mesh_views(run_, node_path_, elem_path_, quality);
}

Element_Line_Names::Element_Line_Names(const Deck_Store& deck)
    : deck_(deck), block_(find_deck_block(deck, "*Element")) {}

std::string Element_Line_Names::element(std::size_t record) const {
    const std::string line = block_line(deck_, block_, static_cast<std::int32_t>(record));
    const std::size_t comma = line.find(',');
    const std::string label(fixed_text::trimmed(comma == std::string::npos ? std::string_view(line)
                                                                           : std::string_view(line).substr(0, comma)));
    return label.empty() ? "on line " + std::to_string(record + 1) + " of the block" : label;
}

}  // namespace a2m
