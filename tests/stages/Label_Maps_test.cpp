// The label maps of --map: a default run, a deck with two instances of one
// part and a mesh given inside an instance, and the maps beside the mesh
// files in the -o folder, written out row by row.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Child_Process.hpp"

namespace {

using namespace test_support;

struct Map_Case {
    std::string name;
    std::vector<std::string> arguments;
    std::string deck;
    int status;
    std::string node_map;  // LF here, CR LF in the file
    std::string elem_map;
    std::string folder = "";
};

TEST(Label_Maps, DefaultAndWholeModelRuns) {
    const std::string plain_deck =
        "*Node\n 10, 0., 0.\n20, 1., 0.\n30, 1., 1.\n40, 0., 1.\n"
        "*Element, type=CPS4R\n7, 10, 20, 30, 40\n8, 40, 30, 20, 10\n";
    const std::string instances_deck =
        "*Part, name=Plate\n*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n"
        "*Element, type=CPS4R\n5, 1, 2, 3, 4\n*End Part\n"
        "*Assembly, name=A\n"
        "*Instance, name=Left, part=Plate\n*End Instance\n"
        "*Instance, name=Right, part=Plate\n2., 0., 0.\n*End Instance\n"
        "*Instance, name=Own, part=Ghost\n*Node\n7, 5., 0.\n8, 6., 0.\n9, 6., 1.\n11, 5., 1.\n"
        "*Element, type=CPE4\n70, 7, 8, 9, 11\n*End Instance\n"
        "*End Assembly\n";
    const Map_Case cases[] = {
        // A default run: the line's label as written, the block's type.
        {"default",
         {"--batch", "--map", "model.inp"},
         plain_deck,
         0,
         "position,instance,part,label\n1,,,10\n2,,,20\n3,,,30\n4,,,40\n",
         "position,instance,label,type,parent\n1,,7,CPS4R,\n2,,8,CPS4R,\n"},
        {"default, into the -o folder",
         {"--batch", "--map", "-oout", "model.inp"},
         plain_deck,
         0,
         "position,instance,part,label\n1,,,10\n2,,,20\n3,,,30\n4,,,40\n",
         "position,instance,label,type,parent\n1,,7,CPS4R,\n2,,8,CPS4R,\n",
         "out/"},
        // The label as the line writes it: leading zeros, a point, a sign.
        {"default, labels as written",
         {"--batch", "--map", "model.inp"},
         "*Node\n001, 0., 0.\n 2.0, 1., 0.\n3, 1., 1.\n+4, 0., 1.\n*Element, type=CPS4\n07, 001, 2, 3, 4\n",
         0,
         "position,instance,part,label\n1,,,001\n2,,,2.0\n3,,,3\n4,,,+4\n",
         "position,instance,label,type,parent\n1,,07,CPS4,\n"},
        // An illegal line is still a record, so a row.
        {"default, an illegal line",
         {"--batch", "--map", "model.inp"},
         "*Node\n1, 0., 0.\n2, 1.\n3, 1., 1.\n4, 0., 1.\n*Element, type=CPS4\n1, 1, 2, 3, 4\n",
         3,
         "position,instance,part,label\n1,,,1\n2,,,2\n3,,,3\n4,,,4\n",
         "position,instance,label,type,parent\n1,,1,CPS4,\n"},
        // Two instances of one part, then a mesh given inside an instance
        // (its labels its own: no part).
        {"two instances",
         {"--batch", "--whole-model", "--map", "model.inp"},
         instances_deck,
         3,
         "position,instance,part,label\n"
         "1,Left,Plate,1\n2,Left,Plate,2\n3,Left,Plate,3\n4,Left,Plate,4\n"
         "5,Right,Plate,1\n6,Right,Plate,2\n7,Right,Plate,3\n8,Right,Plate,4\n"
         "9,Own,,7\n10,Own,,8\n11,Own,,9\n12,Own,,11\n",
         "position,instance,label,type,parent\n1,Left,5,CPS4R,\n2,Right,5,CPS4R,\n3,Own,70,CPE4,\n"},
        // Generated and copied elements take the type of the element they
        // were made from: 12 from 2 (CPE4); 101, 102 and 112 copies of 1
        // (CPS4R), 2 and 12.
        {"generated and copied elements",
         {"--batch", "--whole-model", "--map", "model.inp"},
         "*Node\n1, 0., 0.\n2, 1., 0.\n3, 2., 0.\n4, 0., 1.\n5, 1., 1.\n"
         "6, 2., 1.\n7, 0., 2.\n8, 1., 2.\n9, 2., 2.\n10, 0., 3.\n11, 1., 3.\n12, 2., 3.\n13, 0., 4.\n14, 1., 4.\n15, "
         "2., 4.\n"
         "*Element, type=CPS4R\n1, 1, 2, 5, 4\n*Element, type=CPE4\n2, 2, 3, 6, 5\n*ELGEN\n2, 2, 3, 10\n"
         "*Elset, elset=Both\n1, 2, 12\n*ELCOPY, element shift=100, shift nodes=6, old set=Both\n",
         3,
         "position,instance,part,label\n1,,,1\n2,,,2\n3,,,3\n4,,,4\n5,,,5\n6,,,6\n7,,,7\n"
         "8,,,8\n9,,,9\n10,,,10\n11,,,11\n12,,,12\n13,,,13\n14,,,14\n15,,,15\n",
         "position,instance,label,type,parent\n1,,1,CPS4R,\n2,,2,CPE4,\n3,,12,CPE4,\n"
         "4,,101,CPS4R,\n5,,102,CPE4,\n6,,112,CPE4,\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch_Directory dir;
        dir.write("model.inp", c.deck);
        auto result = run_program(c.arguments, "", dir.path());
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        EXPECT_EQ(dir.read(c.folder + "model.node.map"), crlf(c.node_map));
        EXPECT_EQ(dir.read(c.folder + "model.elem.map"), crlf(c.elem_map));
        // One row per record of each mesh file.
        auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
        EXPECT_EQ(lines(dir.read(c.folder + "model.node")) + 1, lines(c.node_map));
        EXPECT_EQ(lines(dir.read(c.folder + "model.elem")) + 1, lines(c.elem_map));
        EXPECT_FALSE(dir.exists(c.folder + "model.node.map.part"));
    }
}

// Without --map no map is written, and the console stays as it was.
TEST(Label_Maps, OnlyWhenAsked) {
    Scratch_Directory dir;
    dir.write("model.inp", "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element, type=CPS4\n1, 1, 2, 3, 4\n");
    auto plain = run_program({"--batch", "model.inp"}, "", dir.path());
    EXPECT_FALSE(dir.exists("model.node.map"));
    EXPECT_FALSE(dir.exists("model.elem.map"));
    auto mapped = run_program({"--batch", "model.inp", "--map"}, "", dir.path());
    const std::string saving = "     Saving label maps to *.node.map and *.elem.map....\r\n";
    auto at = mapped.out.find(saving);
    ASSERT_NE(at, std::string::npos) << mapped.out;
    EXPECT_EQ(mapped.out.substr(0, at) + mapped.out.substr(at + saving.size()), plain.out);
}

}  // namespace
