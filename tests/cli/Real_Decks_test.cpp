// Converts the real decks written by the pre-processor, kept outside the
// repository, and checks the figures each must produce. Skips when the
// folder is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Child_Process.hpp"
#include "deck/Deck_Store.hpp"
#include "stages/Element_Extraction.hpp"
#include "Transcript.hpp"

using namespace a2m;

namespace {

using namespace test_support;

// Each row of a table of known figures drives one run of the program over a deck, in a scratch
// folder of its own. The console text, exit status and output file sizes are worked out from the
// row and compared; the deck is then loaded once more inside the test to count its element sets. A
// second test reads the element file of one small deck to see which set wins where sets overlap.
struct Deck_Figures {
    const char* file;
    int node_dim;
    int nodes;  // data lines of the first node block
    // 0 means that no line of DOFs and an empty element file are expected. The value goes by the
    // items on a line, so it can differ from node_dim: 2 against 3 for the tetrahedra of
    // c3d4_tet_crlf.inp.
    int elem_dim;
    int elements;  // data lines of the first element block
    int accepted_sets;
    // The figure also sets how many line feeds the run gets as input, so a wrong one upsets more
    // than the count of messages.
    int illegal_element_lines;
    // The blocks after the first ones, and their data lines (all blocks
    // minus the first, as the deck folder's list counts them).
    int more_node_blocks = 0;
    int more_nodes = 0;
    int more_element_blocks = 0;
    int more_elements = 0;
    // The note of a block whose type or node lines tell another shape than
    // its item counts, after "the *Element block at line ".
    const char* shape_note = nullptr;
};

// A row may stop after illegal_element_lines when the deck has no further blocks and no shape
// note. The 1, 176, 1, 90 of the two instances ask for two notes and status 3.
const Deck_Figures decks[] = {
    {"cps4r_plate_small.inp", 2, 36, 2, 25, 4, 0},
    {"cps4r_notch_elset_lists.inp", 2, 5428, 2, 5384, 5, 0},
    {"cpe4r_excavation_instance_sets.inp", 2, 1901, 2, 1808, 1, 0},
    {"s4r_single_element_elset_1comma.inp", 3, 4, 2, 1, 1, 0, 0, 0, 0, 0,
     "14 holds S4R elements (4-node quadrilaterals), written as 4-node quadrilaterals beside a solid node file: "
     "run with --whole-model."},
    {"c3d8r_cube_8el.inp", 3, 27, 3, 8, 2, 0},
    {"c3d8r_cube_1000el_sets.inp", 3, 1331, 3, 1000, 11, 0},
    {"c3d8r_explicit_crlf.inp", 3, 3465, 3, 2480, 1, 0},
    {"c3d8r_two_instances.inp", 3, 176, 3, 90, 0, 0, 1, 176, 1, 90},
    {"multipart_c3d8r_s4r_rivet.inp", 3, 3960, 3, 2490, 50, 0, 3, 3658, 2, 2544},
    {"c3d8h_knee_flattened_large.inp", 3, 1372, 3, 864, 112, 0, 12, 31437, 10, 32755},
    {"s4r_shell_multipart_large_crlf.inp", 3, 37178, 2, 37120, 7, 0, 10, 4068, 5, 3794,
     "37188 holds S4R elements (4-node quadrilaterals), written as 4-node quadrilaterals beside a solid node file: "
     "run with --whole-model."},
    {"mixed_cps3_cps4r_compact_tension.inp", 2, 1098, 0, 47, 3, 47, 0, 0, 1, 999},
    {"cps3_particles_127parts.inp", 2, 1235, 0, 1667, 127, 1667, 126, 1386, 126, 1512},
    {"c3d4_tet_crlf.inp", 3, 587, 2, 1811, 1, 0, 1, 1, 0, 0,
     "597 holds C3D4 elements (4-node tetrahedra), written as 4-node quadrilaterals beside a solid node file: "
     "run with --whole-model --split."},
    {"c3d20_one_element.inp", 3, 20, 2, 2, 0, 1, 0, 0, 0, 0,
     "30 holds C3D20 elements (20-node hexahedra), written as 4-node quadrilaterals beside a solid node file: "
     "run with --whole-model --split."},
    {"cps8_quadratic_crlf.inp", 2, 613, 3, 180, 4, 0, 1, 1, 0, 0,
     "624 holds CPS8 elements (8-node quadrilaterals), written as 8-node hexahedra beside a plane node file: "
     "run with --whole-model --split."},
};

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(Real_Decks, FiguresOfEveryDeck) {
    const std::filesystem::path folder = A2M_DECKS_DIR;
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no deck folder at " << folder;
    for (const auto& deck : decks) {
        SCOPED_TRACE(deck.file);
        const auto path = folder / deck.file;
        ASSERT_TRUE(std::filesystem::exists(path));
        Scratch_Directory dir;
        // One line feed for each illegal line and one for the end: 48 for the 47 illegal lines of
        // the mixed deck.
        auto result =
            run_program({"-i", path.string()},
                        std::string(static_cast<std::size_t>(deck.illegal_element_lines) + 1, '\n'), dir.path());
        // Illegal lines and blocks left out are problems of the deck.
        const bool problems = deck.illegal_element_lines > 0 || deck.more_node_blocks > 0 ||
                              deck.more_element_blocks > 0 || deck.shape_note != nullptr;
        ASSERT_EQ(result.status, problems ? 3 : 0) << result.err;

        EXPECT_NE(result.out.find(count_line("    Dimension: ", deck.node_dim)), std::string::npos);
        EXPECT_NE(result.out.find(count_line("    Number of nodes: ", deck.nodes)), std::string::npos);
        EXPECT_NE(result.out.find(count_line("    Number of elements: ", deck.elements)), std::string::npos);
        // DOFs are counted with the element dimension, not the node dimension: the single S4R
        // element has 4 nodes with 3 coordinates but gives 2 * 4 = 8.
        if (deck.elem_dim != 0)
            EXPECT_NE(result.out.find(count_line("    Number of DOFs: ", deck.elem_dim * deck.nodes)), std::string::npos);
        else EXPECT_EQ(result.out.find("Number of DOFs"), std::string::npos);
        EXPECT_EQ(count_of(result.out, "illegal node definition"), static_cast<std::size_t>(deck.illegal_element_lines));
        // Blocks and items take their singular or plural apart from each other: one block with one
        // node reads "1 more *Node block (1 node) is not converted".
        auto note = [](int blocks, int lines, const std::string& keyword, const std::string& item) {
            return line("    Note :: " + std::to_string(blocks) + " more " + keyword +
                        (blocks == 1 ? " block (" : " blocks (") + std::to_string(lines) + " " + item +
                        (lines == 1 ? "" : "s") + (blocks == 1 ? ") is" : ") are") +
                        " not converted: only the first block is; run with --whole-model.");
        };
        // Each comparison adds 0 or 1, so the large shell deck must print exactly 3 notes. A note
        // too many fails here, where the searches below would miss it.
        EXPECT_EQ(count_of(result.out, "Note ::"),
                  static_cast<std::size_t>((deck.more_node_blocks > 0) + (deck.more_element_blocks > 0) +
                                           (deck.shape_note != nullptr)));
        if (deck.shape_note != nullptr) {
            EXPECT_NE(result.out.find(line("    Note :: the *Element block at line " + std::string(deck.shape_note))),
                      std::string::npos)
                << result.out;
        }
        if (deck.more_node_blocks > 0) {
            EXPECT_NE(result.out.find(note(deck.more_node_blocks, deck.more_nodes, "*Node", "node")), std::string::npos)
                << result.out;
        }
        if (deck.more_element_blocks > 0) {
            EXPECT_NE(result.out.find(note(deck.more_element_blocks, deck.more_elements, "*Element", "element")),
                      std::string::npos)
                << result.out;
        }
        EXPECT_EQ(result.out.find("refer to nodes"), std::string::npos) << "every element names nodes of its block";
        EXPECT_NE(result.out.find("Congratulations, the conversion is complete!"), std::string::npos);

        const std::string base = std::filesystem::path(deck.file).stem().string();
        const std::string nodes = dir.read(base + ".node");
        const std::string elements = dir.read(base + ".elem");
        // A node line has 20 characters for each coordinate and 2 for its end: 36 plane nodes make
        // 36 * 42 = 1512 bytes.
        EXPECT_EQ(nodes.size(), static_cast<std::size_t>(deck.nodes) * (20 * deck.node_dim + 2));
        // A line has one field more than the element has nodes, 10 characters each: 5 fields and
        // the line end make 52 bytes. Illegal lines count too where the dimension is not 0: the 2
        // lines of the C3D20 deck make 104 bytes though one is illegal.
        const int fields = deck.elem_dim == 2 ? 5 : deck.elem_dim == 3 ? 9 : 0;
        EXPECT_EQ(elements.size(), static_cast<std::size_t>(deck.elements) * (fields == 0 ? 0 : 10 * fields + 2));

        Deck_Store store;
        store.load_outline(path.string());
        EXPECT_EQ(read_elset_ranges(store).size(), static_cast<std::size_t>(deck.accepted_sets));
    }
}

TEST(Real_Decks, OverlappingSetsOfTheSmallPlate) {
    const std::filesystem::path path = std::filesystem::path(A2M_DECKS_DIR) / "cps4r_plate_small.inp";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no deck at " << path;
    Scratch_Directory dir;
    auto result = run_program({"-i", path.string()}, "\n", dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    // Four edge sets; the later ones override the earlier where they meet,
    // and the step of a range is not looked at.
    const std::string elements = dir.read("cps4r_plate_small.elem");
    std::size_t material_3 = 0, material_4 = 0;
    // Steps through whole lines of 52 bytes; the material is the fifth field, from character 40
    // on, set to the right.
    for (std::size_t at = 0; at + 52 <= elements.size(); at += 52) {
        std::string material = elements.substr(at + 40, 10);
        material_3 += material == "         3";
        material_4 += material == "         4";
    }
    EXPECT_EQ(material_3, 4u);
    // 4 and 21 make up all 25 elements of the plate, so none is left with another material number.
    EXPECT_EQ(material_4, 21u);
}

}  // namespace
