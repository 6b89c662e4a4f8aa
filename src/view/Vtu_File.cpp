/*
 * Writes a mesh as a VTK XML unstructured grid with raw appended arrays. A first pass over the
 * element records lists the complete cells; their number fixes the size and offset of each array,
 * which go into the XML head. The data blocks must then be written in exactly the order in which
 * the offsets were added up. Blocks that need element or node records read them again, so that
 * only the list of cells stays in memory. Threads note read failures in one shared object, which
 * is checked between blocks, and the file takes its place only after the last check.
 */
#include "view/Vtu_File.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/Parallel.hpp"
#include "base/Runtime_Error.hpp"
#include "view/View_File.hpp"

namespace a2m {

namespace {

constexpr std::uint8_t vtk_quad = 9;
constexpr std::uint8_t vtk_hexahedron = 12;

// Records are read in steps of this many, into buffers of the composing
// thread's own.
constexpr std::size_t step = 1024;

void write_text(record::Record_File& file, std::string_view text) {
    char* out = file.reserve(text.size());
    std::memcpy(out, text.data(), text.size());
    file.commit(text.size());
}

// Each raw block starts with its length in bytes, as the UInt64 that header_type in the head
// declares. The count does not include its own eight bytes, but the offsets do.
void write_byte_count(record::Record_File& file, std::uint64_t bytes) {
    char* out = file.reserve(sizeof bytes);
    std::memcpy(out, &bytes, sizeof bytes);
    file.commit(sizeof bytes);
}

// Copying the bytes allows any alignment of `out`, which is moved on past the value.
template <class Value>
void put(char*& out, Value value) {
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}

// The first failure of the reads that the composing threads make; reported
// once the block is written, before the file takes its place.
class Read_Failure {
public:
    // Several composing threads may fail at once, hence the lock; reasons after the first are
    // dropped.
    void note(const std::string& reason) {
        std::lock_guard<std::mutex> hold(lock_);
        if (reason_.empty()) reason_ = reason;
    }
    // Takes no lock, so it is called only when the parallel work has ended.
    void report() const {
        if (!reason_.empty()) Runtime_Error(reason_, "reading the mesh back");
    }

private:
    std::mutex lock_;
    std::string reason_;
};

}  // namespace

void write_vtu_file(std::string_view path, const Mesh_Files& files, const View_Quality* quality) {
    const std::size_t points = files.node_count();
    const std::size_t per_cell = static_cast<std::size_t>(files.nodes_per_element());
    const std::size_t elements = per_cell == 0 ? 0 : files.element_count();
    Read_Failure failure;

    // The elements written, in file order: those whose node numbers all name
    // a node record. Each thread takes a share of the records.
    std::vector<std::uint32_t> cells;
    {
        // One thread more for every 65536 elements, up to the worker count: 200000 elements ask
        // for 200000 / 65536 + 1 = 4 parts.
        const unsigned parts = static_cast<unsigned>(
            std::max<std::size_t>(1, std::min<std::size_t>(parallel::worker_count(), elements / 65536 + 1)));
        std::vector<std::vector<std::uint32_t>> kept(parts);
        parallel::run(parts, [&](unsigned part) {
            const std::size_t first = parallel::share_begin(elements, part, parts);
            const std::size_t last = parallel::share_begin(elements, part + 1, parts);
            // The node buffer has room for eight nodes per element, the most a cell may have here.
            std::int32_t nodes[step * 8], material[step];
            std::string reason;
            for (std::size_t from = first; from < last; from += step) {
                const std::size_t to = std::min(last, from + step);
                if (!files.read_elements(from, to, nodes, material, reason)) {
                    failure.note(reason);
                    return;
                }
                for (std::size_t e = from; e < to; ++e) {
                    const std::int32_t* n = nodes + (e - from) * per_cell;
                    bool complete = true;
                    // Node numbers count from 1. With 100 points, an element with nodes 5, 6, 101,
                    // 7 is left out, as is one with a node number 0.
                    for (std::size_t k = 0; k < per_cell; ++k)
                        complete &= n[k] >= 1 && static_cast<std::uint64_t>(n[k]) <= points;
                    if (complete) kept[part].push_back(static_cast<std::uint32_t>(e));
                }
            }
        });
        // Checked before the output is opened, so that a failed first pass begins no file.
        failure.report();
        std::size_t total = 0;
        for (const auto& k : kept) total += k.size();
        cells.reserve(total);
        // Joining the parts in their order keeps the cells in increasing record order, which
        // for_cells relies on. Each part's list is freed as soon as it is copied, rather than all
        // of them together at the end of the scope.
        for (auto& k : kept) {
            cells.insert(cells.end(), k.begin(), k.end());
            std::vector<std::uint32_t>().swap(k);
        }
    }
    const std::uint8_t type = per_cell == 8 ? vtk_hexahedron : vtk_quad;

    const std::uint64_t point_bytes = points * 3 * sizeof(double);
    const std::uint64_t connectivity_bytes = cells.size() * per_cell * sizeof(std::int32_t);
    const std::uint64_t offset_bytes = cells.size() * sizeof(std::int32_t);
    const std::uint64_t type_bytes = cells.size();
    const std::uint64_t material_bytes = cells.size() * sizeof(std::int32_t);
    // The arrays follow each other in the reverse order of their tags:
    // readers that walk the data block by block and look each block's tag
    // up by its offset then never take an earlier tag whose offset they have
    // already rewritten for themselves (the well-known Python reader does).
    const std::uint64_t header = sizeof(std::uint64_t);
    // The quality arrays (each measure as Float64, then "valid" as UInt8)
    // stand after "material" among the tags, so before it in the data.
    const std::size_t measure_count = quality ? quality->names.size() : 0;
    const std::uint64_t measure_bytes = cells.size() * sizeof(double);
    const std::uint64_t valid_bytes = cells.size();
    // Each offset is the previous one plus the eight-byte count and the bytes of that block. Ten
    // hexahedra without quality give material at 0, types at 48, offsets at 66, connectivity at
    // 114 and points at 442.
    const std::uint64_t at_valid = 0;
    std::vector<std::uint64_t> at_measure(measure_count);
    std::uint64_t at = quality ? at_valid + header + valid_bytes : 0;
    // Runs from the last measure to the first, as the writing loop below does. With ten cells and
    // two measures, "valid" is at 0, measure 1 at 18, measure 0 at 106 and material at 194.
    for (std::size_t k = measure_count; k-- > 0;) {
        at_measure[k] = at;
        at += header + measure_bytes;
    }
    const std::uint64_t at_material = at;
    const std::uint64_t at_types = at_material + header + material_bytes;
    const std::uint64_t at_offsets = at_types + header + type_bytes;
    const std::uint64_t at_connectivity = at_offsets + header + offset_bytes;
    const std::uint64_t at_points = at_connectivity + header + connectivity_bytes;

    auto array = [](const char* type_name, const char* name, const char* components, std::uint64_t offset) {
        return std::string("        <DataArray type=\"") + type_name + "\" Name=\"" + name + "\"" + components +
               " format=\"appended\" offset=\"" + std::to_string(offset) + "\"/>\r\n";
    };
    std::string head = "<?xml version=\"1.0\"?>\r\n";
    head += std::string("<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"") +
            (std::endian::native == std::endian::little ? "LittleEndian" : "BigEndian") +
            "\" header_type=\"UInt64\">\r\n";
    head += "  <UnstructuredGrid>\r\n";
    head += "    <Piece NumberOfPoints=\"" + std::to_string(points) + "\" NumberOfCells=\"" +
            std::to_string(cells.size()) + "\">\r\n";
    head += "      <Points>\r\n" + array("Float64", "Points", " NumberOfComponents=\"3\"", at_points) +
            "      </Points>\r\n";
    head += "      <Cells>\r\n" + array("Int32", "connectivity", "", at_connectivity) +
            array("Int32", "offsets", "", at_offsets) + array("UInt8", "types", "", at_types) + "      </Cells>\r\n";
    head += "      <CellData Scalars=\"material\">\r\n" + array("Int32", "material", "", at_material);
    for (std::size_t k = 0; k < measure_count; ++k)
        head += array("Float64", quality->names[k].c_str(), "", at_measure[k]);
    if (quality) head += array("UInt8", "valid", "", at_valid);
    head += "      </CellData>\r\n";
    // The underscore marks the start of the raw data: offset 0 is the byte right after it, so
    // nothing may be written between this head and the first block.
    head += "    </Piece>\r\n  </UnstructuredGrid>\r\n  <AppendedData encoding=\"raw\">\r\n   _";

    View_File output(path);
    record::Record_File& file = output.records();
    write_text(file, head);

    // Cells first to last, with the element records they come from read in
    // steps: each(cell, nodes, material).
    auto for_cells = [&](std::size_t first, std::size_t last, const auto& each) {
        std::int32_t nodes[step * 8], material[step];
        std::string reason;
        std::size_t c = first;
        while (c < last) {
            // The records of the next cells, at most `step` of them.
            const std::size_t from = cells[c];
            // The read stops after the record of the last cell wanted. For cells 5, 6 and 2000,
            // the first read takes records 5 to 1028 and serves two cells; the second starts at
            // 2000 and takes that record alone, so long gaps of left-out elements are skipped.
            const std::size_t to = std::min<std::size_t>(from + step, std::size_t{cells[last - 1]} + 1);
            if (!files.read_elements(from, to, nodes, material, reason)) {
                // The rest of this share's output stays unfilled; the report that follows the
                // block ends the run before such a file can take its place.
                failure.note(reason);
                return;
            }
            for (; c < last && cells[c] < to; ++c)
                each(c, nodes + (cells[c] - from) * per_cell, material[cells[c] - from]);
        }
    };

    if (quality) {
        // The measures of each cell from its element record, read again for
        // each array.
        write_byte_count(file, valid_bytes);
        // `out` holds the records from `first` on, so a cell's place in it is c - first, here and
        // in the blocks below.
        file.write_fixed_records(cells.size(), 1, [&](std::size_t first, std::size_t last, char* out) {
            double values[8];
            for_cells(first, last, [&](std::size_t c, const std::int32_t* n, std::int32_t) {
                out[c - first] = quality->measures(n, values) ? 1 : 0;
            });
        });
        failure.report();
        // The order must match at_measure, last measure first. All measures of a cell are computed
        // on every pass and only values[k] is kept, which costs time but spares holding the
        // arrays.
        for (std::size_t k = measure_count; k-- > 0;) {
            write_byte_count(file, measure_bytes);
            file.write_fixed_records(cells.size(), sizeof(double), [&](std::size_t first, std::size_t last, char* out) {
                double values[8];
                for_cells(first, last, [&](std::size_t c, const std::int32_t* n, std::int32_t) {
                    quality->measures(n, values);
                    char* at_cell = out + (c - first) * sizeof(double);
                    put(at_cell, values[k]);
                });
            });
            failure.report();
        }
    }

    write_byte_count(file, material_bytes);
    file.write_fixed_records(cells.size(), sizeof(std::int32_t), [&](std::size_t first, std::size_t last, char* out) {
        for_cells(first, last, [&](std::size_t c, const std::int32_t*, std::int32_t material) {
            char* at_cell = out + (c - first) * sizeof(std::int32_t);
            put(at_cell, material);
        });
    });
    failure.report();
    write_byte_count(file, type_bytes);
    // All cells share one type of one byte, so no records need to be read.
    file.write_fixed_records(cells.size(), 1, [&](std::size_t first, std::size_t last, char* out) {
        std::memset(out, type, last - first);
    });
    write_byte_count(file, offset_bytes);
    file.write_fixed_records(cells.size(), sizeof(std::int32_t), [&](std::size_t first, std::size_t last, char* out) {
        // VTK wants the end of each cell's node list: 8, 16, 24 for hexahedra. Computing it from c
        // rather than as a running sum lets each share start anywhere.
        for (std::size_t c = first; c < last; ++c) put(out, static_cast<std::int32_t>((c + 1) * per_cell));
    });
    write_byte_count(file, connectivity_bytes);
    file.write_fixed_records(cells.size(), per_cell * sizeof(std::int32_t),
                             [&](std::size_t first, std::size_t last, char* out) {
                                 for_cells(first, last, [&](std::size_t c, const std::int32_t* n, std::int32_t) {
                                     char* at_cell = out + (c - first) * per_cell * sizeof(std::int32_t);
                                     // VTK counts points from 0, so nodes 1 to 8 become points 0
                                     // to 7. The first pass kept only cells whose numbers name a
                                     // node record, so the result stays within the points.
                                     for (std::size_t k = 0; k < per_cell; ++k)
                                         put(at_cell, static_cast<std::int32_t>(n[k] - 1));
                                 });
                             });
    failure.report();
    write_byte_count(file, point_bytes);
    // Every node record is written, including those no cell uses; this is what lets the
    // connectivity be a plain subtraction of 1 without a renumbering table.
    file.write_fixed_records(points, 3 * sizeof(double), [&](std::size_t first, std::size_t last, char* out) {
        double xyz[step * 3];
        std::string reason;
        for (std::size_t from = first; from < last; from += step) {
            const std::size_t to = std::min(last, from + step);
            if (!files.read_nodes(from, to, xyz, reason)) {
                failure.note(reason);
                return;
            }
            std::memcpy(out + (from - first) * 3 * sizeof(double), xyz, (to - from) * 3 * sizeof(double));
        }
    });
    failure.report();
    // The raw data ends with a line feed alone: readers take everything up
    // to the last line feed before the closing tag as data.
    write_text(file, "\n  </AppendedData>\r\n</VTKFile>\r\n");
    // Reached only when no read has failed, since each report above ends the run.
    output.finish();
}

}  // namespace a2m
