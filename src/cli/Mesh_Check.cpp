#include "cli/Mesh_Check.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <vector>

#include "base/Fixed_Text.hpp"
#include "base/Parallel.hpp"
#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"
#include "check/Quality_Section.hpp"
#include "deck/Deck_Block.hpp"
#include "view/Mesh_Views.hpp"

namespace a2m {

namespace {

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
        std::size_t have = 0;
        while (have < want) {
            std::size_t got = 0;
            auto status =
                platform::read_file_at(file_, first * record_size_ + have, bytes.data() + have, want - have, got);
            if (!status || got == 0) {
                failure = "Cannot read file '" + path_ +
                          "': " + (status ? std::string("the file ended early") : status.reason);
                return false;
            }
            have += got;
        }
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

// The coordinates of every node record, read on every worker.
std::vector<double> read_coordinates(const Mesh_Files& files) {
    const std::size_t count = files.node_count();
    std::vector<double> xyz(count * 3);
    constexpr std::size_t block = 65536;
    const std::size_t blocks = (count + block - 1) / block;
    const auto parts =
        static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(parallel::worker_count(), blocks)));
    std::atomic<std::size_t> next{0};
    std::vector<std::string> failures(parts);
    parallel::run(parts, [&](unsigned part) {
        for (std::size_t b = next.fetch_add(1); b < blocks; b = next.fetch_add(1)) {
            const std::size_t first = b * block, last = std::min(count, first + block);
            if (!files.read_nodes(first, last, xyz.data() + first * 3, failures[part])) {
                next.store(blocks);
                return;
            }
        }
    });
    for (const std::string& failure : failures)
        if (!failure.empty()) Runtime_Error(failure, "reading the mesh back");
    return xyz;
}

}  // namespace

const check::Mesh_Arrays& Mesh_Check::nodes() {
    if (!nodes_) {
        const Mesh_Files files(node_path_, elem_path_);
        xyz_ = read_coordinates(files);
        check::Mesh_Arrays& nodes = nodes_.emplace();
        nodes.xyz = xyz_.data();
        nodes.nodes = files.node_count();
        nodes.plane = files.coordinates() != 3;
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
    check::print_quality_section(run_, mesh, File_Records(elem_path_, mesh.per_element), names);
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
