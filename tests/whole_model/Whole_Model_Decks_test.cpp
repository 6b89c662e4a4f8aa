// Whole-model runs on the real decks of the pre-processor, kept outside the
// repository: counts, number of materials and a checksum (64-bit FNV-1a) of
// both files for each. The node files were checked against an independent
// placement of every instance (tests/whole_whole_model/check_placement.py) before the
// checksums were taken. Skips when the folder is absent.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Child_Process.hpp"

namespace {

using namespace test_support;

struct Deck_Result {
    const char* file;
    int status;
    int nodes;
    int elements;
    int materials;  // lines of the material table
    std::uint64_t node_sum;
    std::uint64_t elem_sum;  // 0xcbf29ce484222325: an empty file
};

const Deck_Result decks[] = {
    {"c3d20_one_element.inp", 3, 20, 0, 0, 0x00cf70d88808d731ull, 0xcbf29ce484222325ull},
    {"c3d4_tet_crlf.inp", 3, 588, 0, 1, 0x714a7eaa2c636929ull, 0xcbf29ce484222325ull},
    {"c3d8h_knee_flattened_large.inp", 3, 32809, 16515, 9, 0x99e057e9c9cb57aeull, 0xd8cdd782cd97894dull},
    {"c3d8r_cube_1000el_sets.inp", 3, 1331, 1000, 1, 0x9f4c86b8d58acf02ull, 0x22a1a83ec9f4eed5ull},
    {"c3d8r_cube_8el.inp", 0, 27, 8, 2, 0x34d76a11edbd2c17ull, 0x9db0ff0794b57a2cull},
    {"c3d8r_explicit_crlf.inp", 0, 3465, 2480, 1, 0xfcf7323b2e4903c0ull, 0x6a53004ed1f61a2dull},
    {"c3d8r_two_instances.inp", 3, 352, 180, 0, 0x05b915b90b200745ull, 0xc817295a03d0df19ull},
    {"cpe4r_excavation_instance_sets.inp", 0, 1901, 1808, 1, 0x798a3b32e1dac4b6ull, 0x9484be717e734eeaull},
    {"cps3_particles_127parts.inp", 3, 2621, 0, 127, 0x4d16a3dbf5c0dc96ull, 0xcbf29ce484222325ull},
    {"cps4r_notch_elset_lists.inp", 3, 5428, 5384, 0, 0x77f1e40fd510413eull, 0xb113e3001bf0f668ull},
    {"cps4r_plate_small.inp", 3, 36, 25, 0, 0x85c983c19bc2e2e5ull, 0x36ee2f8bde5d6c16ull},
    {"mixed_cps3_cps4r_compact_tension.inp", 3, 1098, 999, 0, 0xe36befad06f6f578ull, 0xbaf0911583d13666ull},
    {"multipart_c3d8r_s4r_rivet.inp", 3, 9100, 3628, 3, 0xc7dc3f1e2a263306ull, 0x8d07e6b40d00a433ull},
    {"s4r_shell_multipart_large_crlf.inp", 3, 53357, 52772, 1, 0xfb9c82de81f4a030ull, 0x6bdcb224ad124946ull},
    {"s4r_single_element_elset_1comma.inp", 3, 4, 1, 0, 0xdb93e378e3d0fbcdull, 0xb9898c4f149414b2ull},
};

std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

int figure(const std::string& out, const std::string& label) {
    std::smatch m;
    return std::regex_search(out, m, std::regex(label + R"(:\s+(\d+))")) ? std::stoi(m[1]) : -1;
}

TEST(Whole_Model_Decks, CountsMaterialsAndChecksumsOfEveryDeck) {
    const std::filesystem::path folder = A2M_DECKS_DIR;
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no deck folder at " << folder;
    for (const auto& deck : decks) {
        SCOPED_TRACE(deck.file);
        Scratch_Directory dir;
        auto result = run_program({"--batch", "--whole-model", (folder / deck.file).string()}, "", dir.path());
        EXPECT_EQ(result.status, deck.status) << result.err;
        EXPECT_EQ(figure(result.out, "Number of nodes"), deck.nodes);
        EXPECT_EQ(figure(result.out, "Number of elements"), deck.elements);
        std::size_t materials = 0;
        for (auto at = result.out.find("\r\n     Material "); at != std::string::npos;
             at = result.out.find("\r\n     Material ", at + 1))
            ++materials;
        EXPECT_EQ(materials, static_cast<std::size_t>(deck.materials));
        std::string base = std::string(deck.file).substr(0, std::string(deck.file).size() - 4);
        EXPECT_EQ(fnv1a(dir.read(base + ".node")), deck.node_sum);
        EXPECT_EQ(fnv1a(dir.read(base + ".elem")), deck.elem_sum);
    }
}

// The same files when the deck's mesh blocks are read once, whatever its
// size (the test entry's switch), their records written on the way, in
// both material modes and with the label maps; the decks whose blocks do not
// suit that reading are read twice all the same. The stage the progress
// line shows tells which reading ran.
TEST(Whole_Model_Decks, EveryDeckReadOnceGivesTheSameFiles) {
    const std::filesystem::path folder = A2M_DECKS_DIR;
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no deck folder at " << folder;
    // Its quadrilaterals' labels skip those of its triangles: the labels
    // expected before the reading are not theirs.
    const std::string read_twice = "mixed_cps3_cps4r_compact_tension.inp";
    for (const auto& deck : decks) {
        SCOPED_TRACE(deck.file);
        const std::string base = std::string(deck.file).substr(0, std::string(deck.file).size() - 4);
        const std::string path = (folder / deck.file).string();
        Run_Options once;
        once.environment = {"A2M_WHOLE_MODEL_READING=once", "A2M_PROGRESS_DELAY=0"};
        Scratch_Directory dir;
        auto result = run_program({"--batch", "--progress", "--whole-model", path}, "", dir.path(), once);
        EXPECT_EQ(result.status, deck.status) << result.err;
        EXPECT_NE(result.err.find("Reading the mesh and writing both files: "), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("Writing the node file: ") == std::string::npos, deck.file != read_twice) << result.err;
        EXPECT_EQ(fnv1a(dir.read(base + ".node")), deck.node_sum);
        EXPECT_EQ(fnv1a(dir.read(base + ".elem")), deck.elem_sum);
        // The other material mode and the label maps, against the two
        // readings (not under a launcher, where every start of the program
        // costs seconds: the Windows build's files are compared with these).
        const char* launcher = std::getenv("A2M_LAUNCHER");
        if (launcher != nullptr && *launcher != '\0') continue;
        for (const char* materials : {"sections", "elsets"}) {
            SCOPED_TRACE(materials);
            Scratch_Directory one, two;
            Run_Options twice;
            twice.environment = {"A2M_WHOLE_MODEL_READING=twice"};
            const std::vector<std::string> arguments = {"--batch",     "--whole-model", "--map",
                                                        "--materials", materials,       path};
            auto a = run_program(arguments, "", one.path(), once);
            auto b = run_program(arguments, "", two.path(), twice);
            EXPECT_EQ(a.err.find("unknown option"), std::string::npos) << a.err;
            EXPECT_EQ(a.status, b.status);
            EXPECT_EQ(a.out, b.out);
            for (const char* suffix : {".node", ".elem", ".node.map", ".elem.map"})
                EXPECT_EQ(one.read(base + suffix), two.read(base + suffix)) << suffix;
        }
    }
}

// What the files cannot carry, counted per kind in the order the kinds first
// appear: constraints as notes naming the first one's line ("@" stands for
// the deck's path), boundary conditions and loads in one line. A deck not
// listed has none of them.
struct Deck_Counts {
    const char* file;
    std::vector<std::string> lines;
};

const Deck_Counts counted[] = {
    {"c3d4_tet_crlf.inp",
     {"Note :: 1 *Rigid Body constraint is not carried: the parts it joins are written unconnected (at line 2440 of @)",
      "Note :: 1 *Contact constraint is not carried: the parts it joins are written unconnected (at line 2490 of @)",
      "Info :: boundary conditions and loads are not carried (keyword lines: 1 *Boundary)"}},
    {"c3d8h_knee_flattened_large.inp",
     {"Note :: 2 *Rigid Body constraints are not carried: the parts they join are written unconnected (the first at "
      "line 67298 of @)",
      "Note :: 10 *Tie constraints are not carried: the parts they join are written unconnected (the first at line "
      "67301 of @)",
      "Note :: 6 *Contact Pair constraints are not carried: the parts they join are written unconnected (the first at "
      "line 67472 of @)",
      "Info :: boundary conditions and loads are not carried (keyword lines: 14 *Boundary, 1 *Cload)"}},
    {"c3d8r_cube_1000el_sets.inp",
     {"Note :: 984 *Equation constraints are not carried: the parts they join are written unconnected (the first at "
      "line 3781 of @)",
      "Info :: boundary conditions and loads are not carried (keyword lines: 6 *Boundary)"}},
    {"c3d8r_cube_8el.inp", {"Info :: boundary conditions and loads are not carried (keyword lines: 4 *Boundary)"}},
    {"c3d8r_explicit_crlf.inp", {"Info :: boundary conditions and loads are not carried (keyword lines: 2 *Boundary)"}},
    {"cpe4r_excavation_instance_sets.inp",
     {"Info :: boundary conditions and loads are not carried (keyword lines: 3 *Boundary, 1 *Dsload)"}},
    {"cps3_particles_127parts.inp",
     {"Note :: 126 *Tie constraints are not carried: the parts they join are written unconnected (the first at line "
      "9371 of @)",
      "Info :: boundary conditions and loads are not carried (keyword lines: 1 *Boundary, 1 *Dsload)"}},
    {"multipart_c3d8r_s4r_rivet.inp",
     {"Note :: 14 *Tie constraints are not carried: the parts they join are written unconnected (the first at line "
      "13069 of @)",
      "Note :: 1 *Rigid Body constraint is not carried: the parts it joins are written unconnected (at line 13111 of "
      "@)",
      "Note :: 2 *Contact Pair constraints are not carried: the parts they join are written unconnected (the first at "
      "line 13139 of @)",
      "Info :: boundary conditions and loads are not carried (keyword lines: 3 *Boundary, 1 *Dsload)"}},
    {"s4r_shell_multipart_large_crlf.inp",
     {"Note :: 16 *Rigid Body constraints are not carried: the parts they join are written unconnected (the first at "
      "line 84834 of @)",
      "Note :: 2 *Contact constraints are not carried: the parts they join are written unconnected (the first at line "
      "84944 of @)",
      "Info :: boundary conditions and loads are not carried (keyword lines: 10 *Boundary)"}},
    {"s4r_single_element_elset_1comma.inp",
     {"Info :: boundary conditions and loads are not carried (keyword lines: 5 *Boundary)"}},
};

TEST(Whole_Model_Decks, ConstraintsAndLoadsOfEveryDeckAreCounted) {
    const std::filesystem::path folder = A2M_DECKS_DIR;
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no deck folder at " << folder;
    for (const auto& deck : decks) {
        SCOPED_TRACE(deck.file);
        Scratch_Directory dir;
        const std::string path = (folder / deck.file).string();
        auto result = run_program({"--batch", "--whole-model", path}, "", dir.path());
        std::string expected;
        for (const auto& c : counted)
            if (std::string(c.file) == deck.file)
                for (std::string text : c.lines) {
                    if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, path);
                    expected += "     " + text + "\r\n";
                }
        // The counted lines stand together, before the dimension line.
        std::string found;
        std::regex counted_line(
            R"(     (Note :: \d+ \*[A-Za-z ]+ constraints? is|Note :: \d+ \*[A-Za-z ]+ constraints are|Info :: )[^\r]*\r\n)");
        for (std::sregex_iterator it(result.out.begin(), result.out.end(), counted_line), end; it != end; ++it)
            found += it->str();
        EXPECT_EQ(found, expected);
        EXPECT_LT(result.out.find(expected), result.out.find("Dimension:"));
    }
}

// The deck whose include file is not in the folder ends with the report
// naming that file.
TEST(Whole_Model_Decks, MissingIncludeFileOfARealDeck) {
    const std::filesystem::path folder = A2M_DECKS_DIR;
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no deck folder at " << folder;
    Scratch_Directory dir;
    auto result =
        run_program({"--batch", "--whole-model", (folder / "cps8_quadratic_crlf.inp").string()}, "", dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Cannot open file '" + (folder / "./param.inp").string() + "'"), std::string::npos)
        << result.err;
}

}  // namespace
