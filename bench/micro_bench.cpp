// Micro-benchmarks of the converter's inner loops: list reading of node and
// element lines, the exponent and integer fields, and the deck store's line
// filter. Lines and values come from a generated deck, so that they show the
// mix of shapes of a real one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "Deck_Generator.hpp"
#include "deck/Deck_Store.hpp"
#include "stages/Element_Extraction.hpp"
#include "record/Decimal_Exponent_Field.hpp"
#include "record/Plain_Decimal.hpp"
#include "record/Record_Fields.hpp"
#include "record/Record_List_Reading.hpp"

using namespace a2m;

namespace {

using bench::Mesh_Kind;

struct Sample {
    std::string deck;
    std::vector<std::string> node_lines, element_lines;
    std::vector<double> coordinates;
    std::vector<std::string> coordinate_texts;  // as the node lines write them
    std::vector<std::int32_t> integers;
};

int item_count(std::string_view line) {
    int commas = 0;
    for (char c : line) commas += c == ',';
    return commas + 1;
}

// The data lines of the first block whose header starts with `keyword`, as
// the deck's line filter keeps them.
std::vector<std::string> block_lines(std::string_view deck, std::string_view keyword, std::size_t limit) {
    std::vector<std::string> lines;
    bool inside = false;
    const char* end = deck.data() + deck.size();
    for (const char* p = deck.data(); p < end && lines.size() < limit;) {
        const Deck_Store::Kept_Line kept = Deck_Store::take_kept_line(p, end);
        p = kept.next;
        if (!kept.kept) continue;
        std::string_view line = kept.text;
        if (line[0] == '*') {
            if (inside) break;
            inside = line.substr(0, keyword.size()) == keyword;
            continue;
        }
        if (inside) lines.emplace_back(line);
    }
    return lines;
}

const Sample& sample(Mesh_Kind kind) {
    static Sample samples[2];
    Sample& s = samples[kind == Mesh_Kind::plane ? 0 : 1];
    if (!s.deck.empty()) return s;
    // Some 200,000 nodes: a deck of 8 MB (plane) to 15 MB (solid).
    s.deck = bench::deck_text(bench::shape_for(kind, 200000), "micro");
    s.node_lines = block_lines(s.deck, "*Node", 4096);
    s.element_lines = block_lines(s.deck, "*Element", 4096);
    for (const std::string& line : s.node_lines) {
        double v[4] = {0, 0, 0, 0};
        int count = item_count(line);
        if (!record::read_list(line, v, count).ok()) {
            std::fprintf(stderr, "micro_bench: node line not read: %s\n", line.c_str());
            std::abort();
        }
        for (int i = 1; i < count; ++i) s.coordinates.push_back(v[i]);
        std::size_t at = line.find(',');
        while (at != std::string::npos) {
            const std::size_t next = line.find(',', at + 1);
            std::string text = line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            text.erase(0, text.find_first_not_of(' '));
            text.erase(text.find_last_not_of(' ') + 1);
            s.coordinate_texts.push_back(text);
            at = next;
        }
    }
    for (const std::string& line : s.element_lines) {
        std::int32_t v[9] = {};
        int count = item_count(line);
        if (!record::read_list(line, v, count).ok()) {
            std::fprintf(stderr, "micro_bench: element line not read: %s\n", line.c_str());
            std::abort();
        }
        for (int i = 0; i < count; ++i) s.integers.push_back(v[i]);
    }
    return s;
}

Mesh_Kind kind_of(const benchmark::State& state) { return state.range(0) == 2 ? Mesh_Kind::plane : Mesh_Kind::solid; }

std::int64_t total_bytes(const std::vector<std::string>& lines) {
    std::int64_t bytes = 0;
    for (const std::string& l : lines) bytes += static_cast<std::int64_t>(l.size());
    return bytes;
}

template <typename T, int Places>
void read_lines(benchmark::State& state, const std::vector<std::string>& lines) {
    std::vector<int> counts;
    for (const std::string& l : lines) counts.push_back(item_count(l));
    T places[Places] = {};
    std::size_t i = 0;
    for (auto _ : state) {
        auto result = record::read_list(lines[i], places, counts[i]);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(places);
        if (++i == lines.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * total_bytes(lines) / static_cast<std::int64_t>(lines.size()));
}

// One node line at a time, from a generated deck's node block (arg: dimension).
void BM_read_list_node_line(benchmark::State& state) {
    read_lines<double, 4>(state, sample(kind_of(state)).node_lines);
}
BENCHMARK(BM_read_list_node_line)->ArgName("dim")->Arg(2)->Arg(3);

// One element line at a time, from a generated deck's element block (arg: dimension).
void BM_read_list_element_line(benchmark::State& state) {
    read_lines<std::int32_t, 9>(state, sample(kind_of(state)).element_lines);
}
BENCHMARK(BM_read_list_element_line)->ArgName("dim")->Arg(2)->Arg(3);

// One element line at a time, as the file holds it, to its record straight
// from its digits (node labels 1, 2, 3, ...; arg: dimension).
void BM_element_record_from_digits(benchmark::State& state) {
    const std::vector<std::string>& lines = sample(kind_of(state)).element_lines;
    std::string text;
    std::vector<std::size_t> starts;
    for (const std::string& l : lines) {
        starts.push_back(text.size());
        text += l + "\n";
    }
    text.append(64, ' ');  // the room after a window of lines
    const char* end = text.data() + text.size() - 64;
    const int columns = kind_of(state) == Mesh_Kind::plane ? 4 : 8;
    const record::Integer_Field_Table<10> materials(4095);
    char record[9 * 10 + 2 + 64];
    std::size_t i = 0;
    for (auto _ : state) {
        const Plain_Element_Line line =
            read_plain_element_line(text.data() + starts[i], end, columns, 2147483647, materials, 1, record);
        if (!line.written) state.SkipWithError("an element line not written from its digits");
        benchmark::DoNotOptimize(line.end);
        benchmark::ClobberMemory();
        if (++i == lines.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * total_bytes(lines) / static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_element_record_from_digits)->ArgName("dim")->Arg(2)->Arg(3);

// Single node-line shapes, each on its own.
const char* const node_shapes[] = {
    "12345, 3, -2, 0",                                              // integers
    "12345, 0.49999997671, -2.25, -3",                              // typical mix
    "12345, 1.25E-03, -4.5e+02, 3.0000001E-5",                      // exponent forms
    "  12345,          0.5,        -2.25,          -0.",            // padded layout
    "9876543, -123.45678901234, 0.000123456789012, 98765.4321098",  // long decimals
};
void BM_read_list_node_shape(benchmark::State& state) {
    std::string_view line = node_shapes[state.range(0)];
    double places[4] = {};
    for (auto _ : state) {
        auto result = record::read_list(line, places, 4);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(places);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(line));
}
BENCHMARK(BM_read_list_node_shape)->ArgName("shape")->DenseRange(0, 4);

// One 20-character exponent field, values from a generated deck's coordinates.
void BM_write_exponent_field(benchmark::State& state) {
    const std::vector<double>& values = sample(Mesh_Kind::solid).coordinates;
    char field[record::exponent_field_width * 4];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(record::write_exponent_field(field, values[i]));
        benchmark::ClobberMemory();
        if (++i == values.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * record::exponent_field_width);
}
BENCHMARK(BM_write_exponent_field);

// A coordinate's text to its field: scanned, then written from its digits
// (shape 0) or through the nearest double (shape 1), texts from a generated
// deck's node lines.
void BM_coordinate_text_to_field(benchmark::State& state) {
    const std::vector<std::string>& texts = sample(Mesh_Kind::solid).coordinate_texts;
    const bool through_double = state.range(0) == 1;
    char field[record::exponent_field_width * 4];
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& text = texts[i];
        record::Plain_Decimal decimal;
        const char* end = record::scan_plain_decimal(text.data(), text.data() + text.size(), decimal);
        if (through_double || record::write_decimal_exponent_field(field, decimal) == nullptr) {
            double value = 0;
            record::double_of(decimal, text.data(), end, value);
            record::write_exponent_field(field, value);
        }
        benchmark::ClobberMemory();
        if (++i == texts.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_coordinate_text_to_field)->ArgName("through_double")->Arg(0)->Arg(1);

// One 10-character integer field, values from a generated deck's element lines.
void BM_write_integer_field(benchmark::State& state) {
    const std::vector<std::int32_t>& values = sample(Mesh_Kind::solid).integers;
    char field[32];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(record::write_integer_field(field, values[i], 10));
        benchmark::ClobberMemory();
        if (++i == values.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 10);
}
BENCHMARK(BM_write_integer_field);

// The generated deck (arg: dimension) written to a file in the system's
// temporary folder; empty when it cannot be written.
std::string deck_file(benchmark::State& state, const std::string& deck) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("a2m_micro_outline_" + std::to_string(state.range(0)) + ".inp")).string();
    std::ofstream file(path, std::ios::binary);
    file << deck;
    if (!file) {
        state.SkipWithError("cannot write the deck file");
        return {};
    }
    return path;
}

// The deck's first pass (its outline) over the deck's file (arg:
// dimension): the file is read in windows, as a run reads it, from the page
// cache.
void BM_deck_store_load_outline(benchmark::State& state) {
    const std::string& deck = sample(kind_of(state)).deck;
    const std::string path = deck_file(state, deck);
    if (path.empty()) return;
    Deck_Store store;
    for (auto _ : state) {
        store.load_outline(path);
        benchmark::DoNotOptimize(store.runs().size());
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(deck.size()));
    state.counters["runs"] = static_cast<double>(store.runs().size());
}
BENCHMARK(BM_deck_store_load_outline)->ArgName("dim")->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The line filter of the stages' reading: the whole deck's file read again
// in windows, its kept lines handed over in chunks (arg: dimension).
void BM_deck_store_read_kept_lines(benchmark::State& state) {
    const std::string& deck = sample(kind_of(state)).deck;
    const std::string path = deck_file(state, deck);
    if (path.empty()) return;
    Deck_Store store;
    store.load_outline(path);
    std::int64_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        store.read_kept_lines(0, deck.size(), [&](const std::vector<Deck_Store::Kept_Part>& parts) {
            for (const auto& part : parts) lines += part.rows;
        });
        benchmark::DoNotOptimize(lines);
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(deck.size()));
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_deck_store_read_kept_lines)->ArgName("dim")->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
