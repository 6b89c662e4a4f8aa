// The whole conversion, from the deck's bytes to the console and the two
// files, with the console reads answered.
//
// How a run is driven: every run of the program ends through _Exit (a
// run-time error report, or the end of main), and its statics (console
// reader, units, logger, the report's guard) are meant for one run per
// process. So each input is run in a forked child of the fuzzer process:
// the child starts from the parent's pristine state (the parent itself never
// runs the conversion), runs the driver as the program's main does, with
// `-i model.inp`, its standard input a file of answers and its standard
// output and error files, and ends through _Exit like the program does.
// Nothing of a run can leak into the next one, and a run-time error is an
// ordinary end of the child, not a crash of the fuzzer.
//
// Coverage guidance: the child's coverage counters are its own copy, so
// _Exit is wrapped (the target links with --wrap=_Exit; the counters' place
// is learnt by wrapping their registration too): in the child it
// first copies the counters into memory shared with the parent, which puts
// them back into its own counters after the child ends. A child that dies
// otherwise (a sanitizer report, a signal) is a crash: its standard error is
// shown and the parent aborts, so the fuzzer keeps the input.
//
// Input: byte 0 chooses the answers on standard input: below 128 an Enter
// for every console read; from 128 on, only (byte - 128) lines, then the end
// of input. The rest is the deck. With byte 0 at 64, a large deck
// is also made of the input's lines (see the end of the run below) and run
// twice, once confined to one processor.
//
// Each input is also run with every line read by the general list reading
// (the fast readers of plain lines off), and every other input with the
// deck read in small windows (1024 to 1,789 bytes, chosen by the input):
// both runs must give the very same console, status and files as the first.
//
// Checked for every run:
// - it ends with status 0 or 3 (the deck had problems), or 2 with a report
//   whose last line is "Error termination." (status 1, an allocation
//   failure, cannot happen for decks this small);
// - a run that ends with 0 or 3 printed the closing lines, has nothing on
//   standard error, and read every answer it needed;
// - status 0 shows no error or note line, status 3 at least one;
// - every console record ends with CR LF;
// - the node file, once the element stage has begun, holds exactly the
//   number of records the console announced, of the width its dimension
//   gives, each made of 20-character exponent fields; the element file, once
//   written, likewise (10-character integer fields). A run that ends early
//   loses nothing that was already complete.
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "base/Platform.hpp"
#include "base/Runtime_Error.hpp"
#include "base/Whole_File.hpp"
#include "cli/Command_Line.hpp"
#include "cli/Process_Run.hpp"
#include "cli/Tool_Abaqus2Morvex.hpp"
#include "deck/Block_Reading.hpp"
#include "record/Record_Units.hpp"

using namespace a2m;

extern "C" {
[[noreturn]] void __real__Exit(int status);
[[noreturn]] void __wrap__Exit(int status);
void __real___sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);
void __wrap___sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);
}

namespace {

bool in_child = false;
// The coverage counters of the whole program (one block: the program is
// linked statically), as the instrumentation registers them at start-up.
std::uint8_t* counters = nullptr;
std::size_t counter_bytes = 0;
std::uint8_t* shared_counters = nullptr;
std::string work_dir;

std::string path(const char* name) { return work_dir + "/" + name; }

std::string read_all(const std::string& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

bool file_exists(const std::string& file) {
    struct stat info;
    return stat(file.c_str(), &info) == 0;
}

void write_all(const std::string& file, std::string_view bytes) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "conversion_fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// The integer after `label` on the console line that begins with it; -1
// when there is no such line.
long long announced(const std::string& out, std::string_view label) {
    std::string key = " " + std::string(label);
    std::size_t at = out.find(key);
    if (at == std::string::npos) return -1;
    return std::strtoll(out.c_str() + at + key.size(), nullptr, 10);
}

bool exponent_field(std::string_view f) {
    // Right-justified "0." + 12 digits + exponent part, or NaN / Infinity.
    std::string_view t =
        f.substr(f.find_first_not_of(' ') == std::string_view::npos ? f.size() : f.find_first_not_of(' '));
    if (t == "NaN" || t == "Infinity" || t == "-Infinity") return true;
    if (!t.empty() && t[0] == '-') t.remove_prefix(1);
    if (t.size() != 18 || f.size() - t.size() < 1 || !t.starts_with("0.")) return false;
    for (std::size_t i = 2; i < 14; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    std::string_view e = t.substr(14);
    bool with_letter = e[0] == 'E' && (e[1] == '+' || e[1] == '-');
    bool without = e[0] == '+' || e[0] == '-';
    if (!with_letter && !without) return false;
    for (std::size_t i = with_letter ? 2 : 1; i < 4; ++i)
        if (e[i] < '0' || e[i] > '9') return false;
    return true;
}

bool integer_field(std::string_view f) {
    if (f.find_first_not_of('*') == std::string_view::npos) return true;
    std::size_t first = f.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    std::string_view t = f.substr(first);
    if (t[0] == '-') t.remove_prefix(1);
    if (t.empty() || (t.size() > 1 && t[0] == '0')) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

// A file of `records` records of `fields` fields of `width` characters.
void check_file(const std::string& name, long long records, int fields, int width, bool (*field)(std::string_view)) {
    std::string bytes = read_all(path(name.c_str()));
    const std::size_t record_size = static_cast<std::size_t>(fields * width + 2);
    if (bytes.size() != static_cast<std::size_t>(records) * record_size)
        fail("output file has not the announced records",
             name + ": " + std::to_string(bytes.size()) + " bytes, " + std::to_string(records) + " records expected");
    for (std::size_t at = 0; at < bytes.size(); at += record_size) {
        std::string_view record(bytes.data() + at, record_size);
        if (!record.ends_with("\r\n")) fail("record without CR LF", name);
        for (int k = 0; k < fields; ++k)
            if (!field(record.substr(static_cast<std::size_t>(k * width), static_cast<std::size_t>(width))))
                fail("malformed field", name + ": " + std::string(record));
    }
}

// How a run reads its deck.
struct Run_Way {
    bool one_processor = false;
    bool general_lines = false;  // every line by the general list reading
    std::size_t window = 0;      // bytes of a read window; 0: the program's own
};

[[noreturn]] void run_child(int answers_fd, int out_fd, int err_fd, const Run_Way& way) {
    in_child = true;
    // A run that hangs is a timeout of the parent; this ends the child too.
    alarm(60);
    // The program writes its files into the working directory.
    if (chdir(work_dir.c_str()) != 0) fail("cannot enter the scratch directory");
    if (way.general_lines) a2m::general_line_reading_forced() = true;
    if (way.window != 0) a2m::set_read_window_bytes(way.window);
    if (way.one_processor) {
        // The program splits its work over the processors it may run on;
        // confined to one, it does everything in order on one thread.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) fail("cannot confine the run to one processor");
    }
    dup2(answers_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    // As main does.
    Tool_Abaqus2Morvex();
    std::string reason;
    if (!record::flush_all_units(reason)) Runtime_Error("Cannot write standard output: " + reason, "ending the run");
    platform::exit_process(a2m::deck_problems().exit_status());
}

struct Run {
    int status = -1;
    std::string out, err;
    bool node_exists = false, elem_exists = false;
    std::string node, elem;
};

// One run of the program on the deck, with `answers` lines on standard input.
Run run_program(std::string_view deck, std::size_t answers, const Run_Way& way = {}) {
    write_all(path("model.inp"), deck);
    write_all(path("answers"), std::string(answers, '\n'));
    std::remove(path("model.node").c_str());
    std::remove(path("model.elem").c_str());
    int answers_fd = open(path("answers").c_str(), O_RDONLY | O_CLOEXEC);
    int out_fd = open(path("console.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int err_fd = open(path("console.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (answers_fd < 0 || out_fd < 0 || err_fd < 0) fail("cannot open the console files");

    if (shared_counters != nullptr) std::memset(shared_counters, 0, counter_bytes);
    pid_t child = fork();
    if (child < 0) fail("fork failed");
    if (child == 0) run_child(answers_fd, out_fd, err_fd, way);
    close(answers_fd);
    close(out_fd);
    close(err_fd);
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0) {
        if (errno != EINTR) fail("waitpid failed");
    }
    if (shared_counters != nullptr) std::memcpy(counters, shared_counters, counter_bytes);

    Run run;
    run.out = read_all(path("console.out"));
    run.err = read_all(path("console.err"));
    if (!WIFEXITED(wait_status)) fail("the run died of a signal", run.err);
    run.status = WEXITSTATUS(wait_status);
    run.node_exists = file_exists(path("model.node"));
    run.elem_exists = file_exists(path("model.elem"));
    if (run.node_exists) run.node = read_all(path("model.node"));
    if (run.elem_exists) run.elem = read_all(path("model.elem"));
    return run;
}

// The lines of `text` whose comma count is one of the two given, each
// ended by a line feed; lines that would start a keyword are left out.
std::string lines_with_commas(std::string_view text, std::size_t plane, std::size_t solid) {
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        std::size_t commas = static_cast<std::size_t>(std::count(line.begin(), line.end(), ','));
        std::size_t first = line.find_first_not_of(' ');
        bool keyword = first != std::string_view::npos && line[first] == '*';
        if ((commas == plane || commas == solid) && !keyword) {
            kept.append(line);
            kept += '\n';
        }
        at = end + 1;
    }
    return kept;
}

// Two runs of one deck must agree in everything.
void expect_same_runs(const Run& first, const Run& second, const char* what) {
    const std::string how = std::string(" (") + what + ")";
    if (first.status != second.status || first.out != second.out || first.err != second.err)
        fail(("the runs differ on the console" + how).c_str(), first.err + "\n---\n" + second.err);
    if (first.node_exists != second.node_exists || first.node != second.node)
        fail(("the runs differ in the node file" + how).c_str());
    if (first.elem_exists != second.elem_exists || first.elem != second.elem)
        fail(("the runs differ in the element file" + how).c_str());
}

std::string repeated_to(const std::string& unit, std::size_t bytes) {
    std::string text;
    if (unit.empty()) return text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes) text += unit;
    return text;
}

}  // namespace

extern "C" void __wrap___sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop) {
    if (start != stop && counters == nullptr) {
        counters = start;
        counter_bytes = static_cast<std::size_t>(stop - start);
    }
    __real___sanitizer_cov_8bit_counters_init(start, stop);
}

extern "C" void __wrap__Exit(int status) {
    if (in_child && shared_counters != nullptr) std::memcpy(shared_counters, counters, counter_bytes);
    __real__Exit(status);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/a2m-conversion-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) fail("cannot make a scratch directory");
    work_dir = pattern;
    // Gone when the fuzzer ends normally (the children end through _Exit,
    // which runs no exit handlers).
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(work_dir, ignored);
    });
    if (counter_bytes > 0) {
        void* block = mmap(nullptr, counter_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) fail("cannot map the shared counters");
        shared_counters = static_cast<std::uint8_t*>(block);
    }
    static char program[] = "Abaqus2Morvex", switch_text[] = "-i", deck[] = "model.inp";
    static char* argv[] = {program, switch_text, deck, nullptr};
    platform::start(3, argv);
    // As main does: the deck of the command line goes into the run's options.
    if (a2m::apply_command_line() >= 0) fail("the command line of the runs is wrong");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view deck(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool every_read_answered = data[0] < 128;
    // Each report is one read, and a deck line gives at most one report.
    const std::size_t lines = every_read_answered ? size + 16 : static_cast<std::size_t>(data[0] - 128);

    const Run run = run_program(deck, lines);
    const std::string& out = run.out;
    const std::string& err = run.err;
    const int status = run.status;
    if (status != 0 && status != 2 && status != 3)
        fail(("the run ended with status " + std::to_string(status)).c_str(), err);
    if (status == 2 && !err.ends_with("\r\nError termination.\r\n")) fail("a report without its last line", err);
    // The status tells whether the deck's conversion met a problem: every
    // problem prints an error or a note line (the deck's name is always good).
    const bool problem_shown =
        out.find("     Error :: ") != std::string::npos || out.find("     Note :: ") != std::string::npos;
    if (status == 0 && problem_shown) fail("a problem shown, and status 0");
    if (status == 3 && !problem_shown) fail("status 3 without a problem shown");
    if (status == 0 || status == 3) {
        if (!err.empty()) fail("a run that went to its end wrote on standard error", err);
        if (!out.ends_with(" Press any key to exit Abaqus2Morvex.\r\n")) fail("a clean run without its closing lines");
    }
    if (status == 2 && every_read_answered && err.find("End of file\r\n") != std::string::npos &&
        err.find("list input") == std::string::npos && err.find("reading line") == std::string::npos)
        fail("ran out of answers", err);
    for (std::size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1))
        if (at == 0 || out[at - 1] != '\r') fail("a console line without CR LF");
    if (!out.empty() && !out.ends_with("\r\n")) fail("the console ends inside a line");

    // The node file is complete once the element stage has begun.
    if (out.find(" Extracting element nodes....\r\n") != std::string::npos) {
        long long dim = announced(out, "    Dimension: ");
        long long nodes = announced(out, "    Number of nodes: ");
        if (!file_exists(path("model.node"))) fail("no node file");
        check_file("model.node", dim == 2 || dim == 3 ? nodes : 0, dim == 2 || dim == 3 ? static_cast<int>(dim) : 0, 20,
                   exponent_field);
    } else if (file_exists(path("model.node")) && status != 2) {
        fail("a node file without the element stage");
    }
    // The element file is complete once the closing lines are printed.
    if (out.find(" Congratulations, the conversion is complete!\r\n") != std::string::npos) {
        long long nodes = announced(out, "    Number of nodes: ");
        long long elements = announced(out, "    Number of elements: ");
        long long dofs = announced(out, "    Number of DOFs: ");
        if (!file_exists(path("model.elem"))) fail("no element file");
        std::string bytes = read_all(path("model.elem"));
        if (dofs < 0) {
            if (!bytes.empty()) fail("element records without a dimension");
        } else {
            // The dimension is not printed; with nodes it follows from the
            // degrees of freedom, without nodes from the record width.
            int fields = 0;
            if (nodes > 0) fields = dofs / nodes == 2 ? 5 : 9;
            else if (elements > 0) fields = bytes.size() == static_cast<std::size_t>(elements) * 52 ? 5 : 9;
            check_file("model.elem", elements, fields, 10, integer_field);
        }
    }

    // The fast readers against the general reading; small windows.
    expect_same_runs(run, run_program(deck, lines, Run_Way{false, true, 0}), "general reading of every line");
    static unsigned calls = 0;
    if (++calls % 2 == 0)
        expect_same_runs(run, run_program(deck, lines, Run_Way{false, false, 1024 + std::size_t{data[size - 1]} * 3}),
                         "small read windows");

    // Large decks: the deck store, the blocks and the output files are then
    // handled in parallel parts, which must give the very same run as one
    // processor does, failures included (the first failing line is the one
    // a reading in order meets).
    if (data[0] == 64) {
        std::string node_lines = lines_with_commas(deck, 2, 3);
        std::string element_lines = lines_with_commas(deck, 4, 8);
        if (node_lines.empty() && element_lines.empty()) return 0;
        constexpr std::size_t block_bytes = std::size_t{17} << 17;  // 2.1 MB: two parts or more
        std::string large = "*Node\n" + repeated_to(node_lines, block_bytes) + "*Element, type=C3D8R\n" +
                            repeated_to(element_lines, block_bytes) + "*Elset, elset=all, generate\n1, 1000000, 1\n";
        const Run parallel = run_program(large, 64);
        expect_same_runs(parallel, run_program(large, 64, Run_Way{true, false, 0}), "parallel and serial");
        expect_same_runs(parallel, run_program(large, 64, Run_Way{false, true, 0}), "general reading, large deck");
    }
    return 0;
}
