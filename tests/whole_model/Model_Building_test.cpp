// Element sets as the whole model builds them: names of sets merged into a
// set, each once, in time that follows the deck's size; names of sets the
// deck does not define, noted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Child_Process.hpp"

using namespace test_support;

namespace {

const std::string cube =
    "*Node\n1, 0., 0., 0.\n2, 1., 0., 0.\n3, 1., 1., 0.\n4, 0., 1., 0.\n"
    "5, 0., 0., 1.\n6, 1., 0., 1.\n7, 1., 1., 1.\n8, 0., 1., 1.\n"
    "*Element, type=C3D8\n1, 1, 2, 3, 4, 5, 6, 7, 8\n";

std::string element_with_material(int material) {
    char text[128];
    std::snprintf(text, sizeof text, "%10d%10d%10d%10d%10d%10d%10d%10d%10d\r\n", 1, 2, 3, 4, 5, 6, 7, 8, material);
    return text;
}

TEST(Model_Building, SetsNamedOverAndOverAreMergedOnce) {
    // A set of 1000 labels apart from each other, named 200,000 times by
    // the next set's lines; the third set names the second.
    std::string deck = cube + "*Elset, elset=A\n";
    for (int k = 0; k < 1000; ++k) deck += std::to_string(2 * k + 1) + (k % 16 == 15 || k == 999 ? "\n" : ", ");
    deck += "*Elset, elset=B\n";
    for (int k = 0; k < 200000 / 16; ++k) deck += "A, A, A, A, A, A, A, A, A, A, A, A, a, a, a, a\n";
    deck += "*Elset, elset=C\nB, 2\n";
    Scratch_Directory dir;
    dir.write("model.inp", deck);
    Run_Options options;
    options.time_limit_seconds = 60;
    options.address_space_limit = address_space_limits_work() ? std::size_t{1} << 30 : 0;
    const Child_Result result =
        run_program({"--batch", "--quiet", "--whole-model", "--materials=elsets", "model.inp"}, "", dir.path(), options);
    EXPECT_EQ(result.status, 0) << result.err << result.out;
    // Element 1 is in every set; the last one gives its material.
    EXPECT_EQ(dir.read("model.elem"), element_with_material(3));
}

TEST(Model_Building, NamesOfSetsTheDeckDoesNotDefineAreNoted) {
    const struct {
        const char* name;
        std::string sets;
        std::string note;  // empty: none
    } cases[] = {
        {"one line", "*Elset, elset=E\n1, Nope\n",
         "    Note :: 1 *Elset data line names an element set that the deck does not define before it (the first: "
         "Nope in set E of the model)\r\n"},
        {"two lines, one naming two",
         "*Elset, elset=E\nNope, Other\n*Elset, elset=F\n1\nE, Later\n*Elset, elset=Later\n1\n",
         "    Note :: 2 *Elset data lines name element sets that the deck does not define before it (the first: "
         "Nope in set E of the model)\r\n"},
        {"a value that is no label", "*Elset, elset=E\n1, 2.5\n",
         "    Note :: 1 *Elset data line names an element set that the deck does not define before it (the first: "
         "2.5 in set E of the model)\r\n"},
        {"sets that are defined, in any case", "*Elset, elset=E\n1\n*Elset, elset=F\ne, E\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch_Directory dir;
        dir.write("model.inp", cube + c.sets);
        const Child_Result result =
            run_program({"--batch", "--quiet", "--whole-model", "--materials=elsets", "model.inp"}, "", dir.path());
        EXPECT_EQ(result.status, c.note.empty() ? 0 : 3) << result.err;
        if (c.note.empty()) EXPECT_EQ(result.out.find("Note ::"), std::string::npos) << result.out;
        else EXPECT_NE(result.out.find(c.note), std::string::npos) << result.out;
    }
}

}  // namespace
