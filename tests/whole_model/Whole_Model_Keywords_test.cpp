// Whole-model runs on hand decks of the keywords that make or move nodes and
// elements (applied or refused with their place), of data in other files,
// and of what the files cannot carry (counted). Expected coordinates were
// worked out apart from the converter (tests/whole_model/keyword_records.py)
// and are written out field by field.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Child_Process.hpp"
#include "Transcript.hpp"

using namespace test_support;

namespace {

// One line of the node file, given as text and not formatted from numbers, so that blanks, signs
// and the last digit are all held to. Each field must be its full 20 characters: the mantissa
// begins with 0., has twelve decimals, and a minus sign takes the place of the second blank. So 4
// is "  0.400000000000E+01" and -1 is " -0.100000000000E+01". Decks in the plane have two fields
// to a line, those in space three.
std::string record(std::initializer_list<const char*> fields) {
    std::string out;
    // Nothing is put between the fields; the blanks that part them belong to the fields
    // themselves. A field given without its leading blanks would shift the rest of the line and
    // fail the comparison.
    for (const char* field : fields) out += field;
    // The line end is spelled out as CR LF, so the same bytes are expected on every platform.
    return out + "\r\n";
}

// One line of the element file: the positions of the element's nodes, then its material number, 0
// for none. Positions count the lines of the node file and are not the labels of the deck. In the
// first case the given nodes 1, 5, 11 and 15 take positions 1 to 4, the made nodes 2, 3 and 4 take
// 5 to 7, and 12, 13 and 14 take 8 to 10. Element 1 on nodes 1, 2, 12, 11 with the first material
// is therefore {1, 5, 8, 3, 1}.
std::string elements(std::initializer_list<int> numbers) {
    std::string out;
    // An int of 32 bits needs at most 11 characters and the closing zero, so the buffer has room
    // even for a number wider than its column.
    char field[32];
    for (int n : numbers) {
        // Numbers stand at the right of columns 10 wide. A number of more than ten characters
        // would widen its column and not be cut, and one of exactly ten would touch its neighbour;
        // the positions in these cases have one or two digits.
        std::snprintf(field, sizeof field, "%10d", n);
        out += field;
    }
    // The material number has the same width as the nodes and needs no treatment of its own. A
    // quadrilateral thus gives five columns and a hexahedron nine, before the CR LF.
    return out + "\r\n";
}

// "Not checked" for a file of a case.
const std::string any = "(any)";

// The material of the elements of set E.
const std::string steel = "*Solid Section, elset=E, material=M\n*Material, name=M\n";

// One run of the program and what it must leave behind. The first members are the input, which the
// test writes to a folder of its own; the status, the two files and the console lines are compared
// after the run. The members are filled by position in the table below, so a new one belongs at
// the end with a default, as options has, or every entry must be changed.
struct Case {
    // Shown with each failure of the case, which is how a failing entry of the table is found,
    // since all entries share one test.
    const char* name;
    std::string deck;  // model.inp
    // Names and texts of further files, the names relative to the folder of the deck and with "/"
    // between folder and file. The texts bring their own line ends, so that one case can mix CR
    // LF, LF and a last line without an end, as the one with input=FILE does.
    std::vector<std::pair<std::string, std::string>> files;
    // 0 when the model is written without a problem, 3 when something was left out, refused or not
    // carried, though the files are still written. Boundary conditions and loads alone keep it at
    // 0, while a single constraint makes it 3. Decks that end the run with 2 have tests of their
    // own further down.
    int status;
    // The full contents of both files, or the value of any where a case is about something else.
    // Given nodes come before the made ones they serve as ends for: with nodes 10 and 16 given and
    // *NGEN in steps of 2, the lines are for 10, 16, 12, 14, so the element on 10, 12, 14, 16 is
    // {1, 3, 4, 2, 1}.
    std::string node, elem;
    std::vector<std::string> lines;  // console lines that must stand in this order
    // Put before the deck's name on the command line; empty unless a case gives it. With
    // --materials=elsets the element sets take the part of the sections: where Grip holds only
    // element 2, element 1 is written with 0 and element 2 with 1, and the material table names
    // Grip.
    std::vector<std::string> options = {};
};

// Labels 1 to 4 run counter-clockwise from the origin. The text ends with a line end so that a
// keyword can follow it directly. Under the *System with origin (2, 1) and a second point (3, 2),
// the local x runs along (1, 1) / sqrt(2), so node 2 at (1, 0) goes to (2.7071, 1.7071). The
// strings the table joins must stay above it: within one source file such objects are built in the
// order they are defined, and the table reads them while it is built.
const std::string unit_square_nodes = "1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n";

// Copies and repeats are worked out as follows. "1, 4, 1, 1" under *ELGEN gives four elements
// counting the first, with node and element labels each going up by 1: nodes 1, 2, 12, 11 become
// 2, 3, 13, 12 for element 2. *NCOPY adds its change number to the labels once per copy, and
// shifts before it turns: node 11 at (0, 1) shifted by 0.5 is (0.5, 1), and 30 degrees about z
// then give node 111 at (-0.0670, 1.1160). Turning first would give another place.
const Case cases[] = {
    // Nodes 1 and 5 given, 2 to 4 made; element 1 repeated four times.
    {"NGEN and ELGEN in a row",
     "*Node\n1, 0., 0.\n5, 4., 2.\n11, 0., 1.\n15, 4., 3.\n*NGEN\n1, 5\n*NGEN, nset=Top\n11, 15, 1\n"
     "*Element, type=CPS4R, elset=E\n1, 1, 2, 12, 11\n*ELGEN, elset=E\n1, 4, 1, 1\n" +
         steel,
     {},
     0,
     record({"  0.000000000000E+00", "  0.000000000000E+00"}) +
         record({"  0.400000000000E+01", "  0.200000000000E+01"}) +
         record({"  0.000000000000E+00", "  0.100000000000E+01"}) +
         record({"  0.400000000000E+01", "  0.300000000000E+01"}) +
         record({"  0.100000000000E+01", "  0.500000000000E+00"}) +
         record({"  0.200000000000E+01", "  0.100000000000E+01"}) +
         record({"  0.300000000000E+01", "  0.150000000000E+01"}) +
         record({"  0.100000000000E+01", "  0.150000000000E+01"}) +
         record({"  0.200000000000E+01", "  0.200000000000E+01"}) +
         record({"  0.300000000000E+01", "  0.250000000000E+01"}),
     elements({1, 5, 8, 3, 1}) + elements({5, 6, 9, 8, 1}) + elements({6, 7, 10, 9, 1}) + elements({7, 2, 4, 10, 1}),
     {"     Number of nodes:           10\r\n", "     Number of elements:            4\r\n"}},
    {"NGEN in steps of 2, thirds to the last digit",
     "*Node\n10, 0., 0.\n16, 1., 2.\n*NGEN\n10, 16, 2\n*Element, type=CPS4, elset=E\n1, 10, 12, 14, 16\n" + steel,
     {},
     0,
     record({"  0.000000000000E+00", "  0.000000000000E+00"}) +
         record({"  0.100000000000E+01", "  0.200000000000E+01"}) +
         record({"  0.333333333333E+00", "  0.666666666667E+00"}) +
         record({"  0.666666666667E+00", "  0.133333333333E+01"}),
     elements({1, 3, 4, 2, 1}),
     {}},
    // Arcs about a centre node: a quarter circle; a spiral (radius 1 to 3
    // in equal angles); half a circle about a centre given by coordinates,
    // turning about the normal (0, 0, 1).
    {"NGEN with LINE=C",
     "*Node\n1, 2., 0.\n5, 0., 2.\n9, 0., 0.\n11, 1., 0.\n15, 0., 3.\n21, 1., 0., 0.\n24, -1., 0., 0.\n"
     "*NGEN, line=C\n1, 5, 1, 9\n11, 15, 1, 9\n*NGEN, line=c\n21, 24, 1, , 0., 0., 0., 0., 0., 1.\n"
     "*Element, type=CPS4, elset=E\n1, 1, 2, 3, 4\n" +
         steel,
     {},
     0,
     record({"  0.200000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.000000000000E+00", "  0.200000000000E+01"}) +
         record({"  0.000000000000E+00", "  0.000000000000E+00"}) +
         record({"  0.100000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.000000000000E+00", "  0.300000000000E+01"}) +
         record({"  0.100000000000E+01", "  0.000000000000E+00"}) +
         record({" -0.100000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.184775906502E+01", "  0.765366864730E+00"}) +
         record({"  0.141421356237E+01", "  0.141421356237E+01"}) +
         record({"  0.765366864730E+00", "  0.184775906502E+01"}) +
         record({"  0.138581929877E+01", "  0.574025148548E+00"}) +
         record({"  0.141421356237E+01", "  0.141421356237E+01"}) +
         record({"  0.956708580913E+00", "  0.230969883128E+01"}) +
         record({"  0.500000000000E+00", "  0.866025403784E+00"}) +
         record({" -0.500000000000E+00", "  0.866025403784E+00"}),
     elements({1, 8, 9, 10, 1}),
     {}},
    // Arcs and turns of right angles put their nodes on the axes, exactly
    // and alike on every platform: half a circle in two steps, three
    // quarters (the longer way about the normal) in three; instances turned
    // by 90, 180 and -90 degrees about z.
    {"NGEN arcs of right angles",
     "*Node\n1, 1., 0.\n5, -1., 0.\n9, 0., 0.\n21, 1., 0.\n24, 0., -1.\n*NGEN, line=C\n"
     "1, 5, 2, , 0., 0., 0., 0., 0., 1.\n21, 24, 1, , 0., 0., 0., 0., 0., 1.\n"
     "*Element, type=CPS4, elset=E\n1, 1, 3, 5, 9\n" +
         steel,
     {},
     0,
     record({"  0.100000000000E+01", "  0.000000000000E+00"}) +
         record({" -0.100000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.000000000000E+00", "  0.000000000000E+00"}) +
         record({"  0.100000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.000000000000E+00", " -0.100000000000E+01"}) +
         record({"  0.000000000000E+00", "  0.100000000000E+01"}) +
         record({"  0.000000000000E+00", "  0.100000000000E+01"}) +
         record({" -0.100000000000E+01", "  0.000000000000E+00"}),
     elements({1, 6, 2, 3, 1}),
     {}},
    {"instances turned by right angles",
     "*Part, name=P\n*Node\n1, 1., 0.\n2, 2., 0.\n3, 2., 1.\n4, 1., 1.\n*Element, type=CPS4, elset=E\n"
     "1, 1, 2, 3, 4\n*Solid Section, elset=E, material=M\n*End Part\n*Assembly, name=A\n"
     "*Instance, name=I, part=P\n0., 0., 0.\n0., 0., 0., 0., 0., 1., 90.\n*End Instance\n"
     "*Instance, name=J, part=P\n0., 0., 0.\n0., 0., 0., 0., 0., 1., 180.\n*End Instance\n"
     "*Instance, name=K, part=P\n0., 0., 0.\n0., 0., 0., 0., 0., 1., -90.\n*End Instance\n"
     "*End Assembly\n*Material, name=M\n",
     {},
     0,
     record({"  0.000000000000E+00", "  0.100000000000E+01"}) +
         record({"  0.000000000000E+00", "  0.200000000000E+01"}) +
         record({" -0.100000000000E+01", "  0.200000000000E+01"}) +
         record({" -0.100000000000E+01", "  0.100000000000E+01"}) +
         record({" -0.100000000000E+01", "  0.000000000000E+00"}) +
         record({" -0.200000000000E+01", "  0.000000000000E+00"}) +
         record({" -0.200000000000E+01", " -0.100000000000E+01"}) +
         record({" -0.100000000000E+01", " -0.100000000000E+01"}) +
         record({"  0.000000000000E+00", " -0.100000000000E+01"}) +
         record({"  0.000000000000E+00", " -0.200000000000E+01"}) +
         record({"  0.100000000000E+01", " -0.200000000000E+01"}) +
         record({"  0.100000000000E+01", " -0.100000000000E+01"}),
     elements({1, 2, 3, 4, 1}) + elements({5, 6, 7, 8, 1}) + elements({9, 10, 11, 12, 1}),
     {}},
    // The ends given in a *System, the line made between them, the part
    // placed by an instance shifted and turned by 30 degrees about z.
    {"NGEN under a System in a turned instance",
     "*Part, name=Rod\n*System\n1., 2., 3., 1., 3., 3.\n*Node\n1, 0., 0., 0.\n5, 4., 2., 1.\n*NGEN\n1, 5, 1\n"
     "*Element, type=C3D8, elset=E\n1, 1, 2, 3, 4, 5, 1, 2, 3\n" +
         steel +
         "*End Part\n*Assembly, name=A\n*Instance, name=R, part=Rod\n0.5, 0., 0.\n0., 0., 0., 0., 0., 1., 30.\n"
         "*End Instance\n*End Assembly\n",
     {},
     0,
     record({"  0.299038105677E+00", "  0.248205080757E+01", "  0.300000000000E+01"}) +
         record({" -0.343301270189E+01", "  0.494615242271E+01", "  0.400000000000E+01"}) +
         record({" -0.633974596216E+00", "  0.309807621135E+01", "  0.325000000000E+01"}) +
         record({" -0.156698729811E+01", "  0.371410161514E+01", "  0.350000000000E+01"}) +
         record({" -0.250000000000E+01", "  0.433012701892E+01", "  0.375000000000E+01"}),
     elements({1, 3, 4, 5, 2, 1, 3, 4, 1}),
     {}},
    {"System as a shift",
     "*System\n10., 0., 0.\n*Node\n" + unit_square_nodes + "*Element, type=CPS4, elset=E\n1, 1, 2, 3, 4\n" + steel,
     {},
     0,
     record({"  0.100000000000E+02", "  0.000000000000E+00"}) +
         record({"  0.110000000000E+02", "  0.000000000000E+00"}) +
         record({"  0.110000000000E+02", "  0.100000000000E+01"}) +
         record({"  0.100000000000E+02", "  0.100000000000E+01"}),
     elements({1, 2, 3, 4, 1}),
     {}},
    // Without a third point the local z is the global Z.
    {"System of two points",
     "*System\n2., 1., 0., 3., 2., 0.\n*Node\n" + unit_square_nodes + "*Element, type=CPS4, elset=E\n1, 1, 2, 3, 4\n" +
         steel,
     {},
     0,
     record({"  0.200000000000E+01", "  0.100000000000E+01"}) +
         record({"  0.270710678119E+01", "  0.170710678119E+01"}) +
         record({"  0.200000000000E+01", "  0.241421356237E+01"}) +
         record({"  0.129289321881E+01", "  0.170710678119E+01"}),
     elements({1, 2, 3, 4, 1}),
     {}},
    // The third point on a second line; a *System without data ends it.
    {"System of three points, then none",
     "*System\n1., 0., 0., 1., 1., 0.\n1., 0., 1.\n*Node\n1, 1., 2., 3.\n*System\n*Node\n2, 1., 2., 3.\n"
     "*Element, type=C3D8, elset=E\n1, 1, 2, 1, 2, 1, 2, 1, 2\n" +
         steel,
     {},
     0,
     record({"  0.400000000000E+01", "  0.100000000000E+01", "  0.200000000000E+01"}) +
         record({"  0.100000000000E+01", "  0.200000000000E+01", "  0.300000000000E+01"}),
     elements({1, 2, 1, 2, 1, 2, 1, 2, 1}),
     {}},
    {"Node system=C",
     "*Node, system=C\n1, 1., 0.\n2, 2., 30.\n3, 2., 60.\n4, 1., 90.\n*Element, type=CPS4, elset=E\n1, 1, 2, 3, 4\n" +
         steel,
     {},
     0,
     record({"  0.100000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.173205080757E+01", "  0.100000000000E+01"}) +
         record({"  0.100000000000E+01", "  0.173205080757E+01"}) +
         record({"  0.000000000000E+00", "  0.100000000000E+01"}),
     elements({1, 2, 3, 4, 1}),
     {}},
    // Right angles, a negative angle and one beyond a turn: exact.
    {"Node system=C at right angles",
     "*Node, system=C\n1, 2., 180.\n2, 2., 270.\n3, 1., -90.\n4, 1., 450.\n*Element, type=CPS4, elset=E\n"
     "1, 1, 2, 3, 4\n" +
         steel,
     {},
     0,
     record({" -0.200000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.000000000000E+00", " -0.200000000000E+01"}) +
         record({"  0.000000000000E+00", " -0.100000000000E+01"}) +
         record({"  0.000000000000E+00", "  0.100000000000E+01"}),
     elements({1, 2, 3, 4, 1}),
     {}},
    {"Node system=S",
     "*NODE, SYSTEM=s\n1, 2., 0., 0.\n2, 2., 90., 0.\n3, 2., 45., 30.\n4, 1., 0., 90.\n"
     "*Element, type=C3D8, elset=E\n1, 1, 2, 3, 4, 1, 2, 3, 4\n" +
         steel,
     {},
     0,
     record({"  0.200000000000E+01", "  0.000000000000E+00", "  0.000000000000E+00"}) +
         record({"  0.000000000000E+00", "  0.200000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.122474487139E+01", "  0.122474487139E+01", "  0.100000000000E+01"}) +
         record({"  0.000000000000E+00", "  0.000000000000E+00", "  0.100000000000E+01"}),
     elements({1, 2, 3, 4, 1, 2, 3, 4, 1}),
     {}},
    // Turned into x, y, z first, then shifted by the *System, then by the
    // instance.
    {"Node system=C under a System in an instance",
     "*Part, name=P\n*System\n1., 1., 0.\n*Node, system=C\n1, 2., 45., 0.5\n"
     "*Element, type=C3D8, elset=E\n1, 1, 1, 1, 1, 1, 1, 1, 1\n" +
         steel + "*End Part\n*Assembly, name=A\n*Instance, name=I, part=P\n0., 0., 1.\n*End Instance\n*End Assembly\n",
     {},
     0,
     record({"  0.241421356237E+01", "  0.241421356237E+01", "  0.150000000000E+01"}),
     elements({1, 1, 1, 1, 1, 1, 1, 1, 1}),
     {}},
    // Copied twice by 1 in y; the copies copied once more, shifted by 0.5 in
    // x and turned by 30 degrees about z.
    {"NCOPY with SHIFT, MULTIPLE and NEW SET",
     "*Node, nset=Base\n1, 0., 0.\n2, 1., 0.\n*NCOPY, change number=10, old set=Base, shift, multiple=2, new set=Up\n"
     "0., 1., 0.\n*NCOPY, change number=100, old set=Up, shift\n0.5, 0., 0.\n0., 0., 0., 0., 0., 1., 30.\n"
     "*Element, type=CPS4, elset=E\n1, 1, 2, 12, 11\n2, 111, 112, 122, 121\n" +
         steel,
     {},
     0,
     record({"  0.000000000000E+00", "  0.000000000000E+00"}) +
         record({"  0.100000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.000000000000E+00", "  0.100000000000E+01"}) +
         record({"  0.100000000000E+01", "  0.100000000000E+01"}) +
         record({"  0.000000000000E+00", "  0.200000000000E+01"}) +
         record({"  0.100000000000E+01", "  0.200000000000E+01"}) +
         record({" -0.669872981078E-01", "  0.111602540378E+01"}) +
         record({"  0.799038105677E+00", "  0.161602540378E+01"}) +
         record({" -0.566987298108E+00", "  0.198205080757E+01"}) +
         record({"  0.299038105677E+00", "  0.248205080757E+01"}),
     elements({1, 2, 4, 3, 1}) + elements({7, 8, 10, 9, 1}),
     {}},
    {"NCOPY with REFLECT=POINT, LINE and MIRROR",
     "*Node, nset=S\n1, 1., 2., 3.\n2, 4., 0.5, -1.\n*NCOPY, change number=10, old set=S, reflect=point\n1., 1., 1.\n"
     "*NCOPY, change number=20, old set=S, reflect=line\n0., 0., 0., 1., 1., 0.\n"
     "*NCOPY, change number=30, old set=S, reflect=mirror\n0., 0., 1., 1., 0., 1., 0., 1., 2.\n"
     "*Element, type=C3D8, elset=E\n1, 1, 2, 11, 12, 21, 22, 31, 32\n" +
         steel,
     {},
     0,
     record({"  0.100000000000E+01", "  0.200000000000E+01", "  0.300000000000E+01"}) +
         record({"  0.400000000000E+01", "  0.500000000000E+00", " -0.100000000000E+01"}) +
         record({"  0.100000000000E+01", "  0.000000000000E+00", " -0.100000000000E+01"}) +
         record({" -0.200000000000E+01", "  0.150000000000E+01", "  0.300000000000E+01"}) +
         record({"  0.200000000000E+01", "  0.100000000000E+01", " -0.300000000000E+01"}) +
         record({"  0.500000000000E+00", "  0.400000000000E+01", "  0.100000000000E+01"}) +
         record({"  0.100000000000E+01", "  0.200000000000E+01", "  0.300000000000E+01"}) +
         record({"  0.400000000000E+01", " -0.200000000000E+01", "  0.150000000000E+01"}),
     elements({1, 2, 3, 4, 5, 6, 7, 8, 1}),
     {}},
    // ELGEN in two directions: element increments 1 and 10.
    {"ELGEN in two directions",
     "*Node\n1, 0., 0.\n3, 2., 0.\n7, 0., 2.\n9, 2., 2.\n*NGEN\n1, 3\n7, 9\n*NGEN\n1, 7, 3\n3, 9, 3\n*NGEN\n4, 6\n"
     "*Element, type=CPS4, elset=E\n1, 1, 2, 5, 4\n*ELGEN, elset=E\n1, 2, 1, 1, 2, 3, 10\n" +
         steel,
     {},
     0,
     record({"  0.000000000000E+00", "  0.000000000000E+00"}) +
         record({"  0.200000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.000000000000E+00", "  0.200000000000E+01"}) +
         record({"  0.200000000000E+01", "  0.200000000000E+01"}) +
         record({"  0.100000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.100000000000E+01", "  0.200000000000E+01"}) +
         record({"  0.000000000000E+00", "  0.100000000000E+01"}) +
         record({"  0.200000000000E+01", "  0.100000000000E+01"}) +
         record({"  0.100000000000E+01", "  0.100000000000E+01"}),
     // Positions: 1 3 7 9 2 8 4 6 5 for labels 1 to 9 in that order.
     elements({1, 5, 9, 7, 1}) + elements({5, 2, 8, 9, 1}) + elements({7, 9, 6, 3, 1}) + elements({9, 8, 4, 6, 1}),
     {}},
    // Hexahedra in three directions on nodes copied row by row and layer by
    // layer: node n stands at ((n-1) mod 3, (n-1)/3 mod 2, (n-1)/6).
    {"ELGEN in three directions on copied nodes",
     "*Node, nset=Row\n1, 0., 0., 0.\n2, 1., 0., 0.\n3, 2., 0., 0.\n"
     "*NCOPY, change number=3, old set=Row, shift, new set=Row2\n0., 1., 0.\n*Nset, nset=Layer\nRow, Row2\n"
     "*NCOPY, change number=6, old set=Layer, shift, multiple=2\n0., 0., 1.\n"
     "*Element, type=C3D8R, elset=E\n1, 1, 2, 5, 4, 7, 8, 11, 10\n*ELGEN, elset=E\n1, 2, 1, 1, 1, 3, 2, 2, 6, 10\n" +
         steel,
     {},
     0,
     any,
     elements({1, 2, 5, 4, 7, 8, 11, 10, 1}) + elements({2, 3, 6, 5, 8, 9, 12, 11, 1}) +
         elements({7, 8, 11, 10, 13, 14, 17, 16, 1}) + elements({8, 9, 12, 11, 14, 15, 18, 17, 1}),
     {"     Number of nodes:           18\r\n"}},
    {"ELCOPY with SHIFT NODES and NEW SET",
     "*Node, nset=All\n" + unit_square_nodes +
         "*NCOPY, change number=10, old set=All, shift\n2., 0., 0.\n"
         "*Element, type=CPS4, elset=E\n1, 1, 2, 3, 4\n*ELCOPY, element shift=5, old set=E, shift nodes=10, new set=F\n"
         "*Solid Section, elset=E, material=M\n*Solid Section, elset=F, material=N\n*Material, name=M\n*Material, "
         "name=N\n",
     {},
     0,
     record({"  0.000000000000E+00", "  0.000000000000E+00"}) +
         record({"  0.100000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.100000000000E+01", "  0.100000000000E+01"}) +
         record({"  0.000000000000E+00", "  0.100000000000E+01"}) +
         record({"  0.200000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.300000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.300000000000E+01", "  0.100000000000E+01"}) +
         record({"  0.200000000000E+01", "  0.100000000000E+01"}),
     elements({1, 2, 3, 4, 1}) + elements({5, 6, 7, 8, 2}),
     {"     Material          1  elements:          1  M\r\n",
      "     Material          2  elements:          1  N\r\n"}},
    // Elements of a shape Morvex does not hold are made too, and counted.
    {"ELGEN of a left-out shape",
     "*Node\n1, 0., 0.\n2, 1., 0.\n3, 0., 1.\n4, 1., 1.\n*Element, type=CPS3\n1, 1, 2, 3\n*ELGEN\n1, 3, 1, 1\n"
     "*Element, type=CPS4, elset=E\n10, 1, 2, 4, 3\n" +
         steel,
     {},
     3,
     any,
     elements({1, 2, 4, 3, 1}),
     {"     Note :: 3 elements of type CPS3 left out: Morvex holds 4-node quadrilaterals and 8-node hexahedra "
      "only\r\n"}},
    // The data of *Node, *Element, *Nset and *Elset in other files, one with
    // CR LF ends, a comment and a blank line; materials from the sets.
    {"input=FILE on Node, Element, Nset and Elset",
     "*Node, input=data/nodes.inp\n*Element, type=CPS4, input=data/elements.inp\n*Nset, nset=N, input=data/nset.inp\n"
     "*NCOPY, change number=10, old set=N, shift\n0., 5., 0.\n*Elset, elset=Grip, input=data/elset.inp\n",
     {{"data/nodes.inp", "1, 0., 0.\r\n2, 1., 0.\r\n\r\n** two more\r\n3, 1., 1.\r\n4, 0., 1.\r\n"},
      {"data/elements.inp", "1, 1, 2, 3, 4\n2, 11, 12, 3, 4\n"},
      {"data/nset.inp", "1, 2\n"},
      {"data/elset.inp", "2"}},
     3,
     record({"  0.000000000000E+00", "  0.000000000000E+00"}) +
         record({"  0.100000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.100000000000E+01", "  0.100000000000E+01"}) +
         record({"  0.000000000000E+00", "  0.100000000000E+01"}) +
         record({"  0.000000000000E+00", "  0.500000000000E+01"}) +
         record({"  0.100000000000E+01", "  0.500000000000E+01"}),
     elements({1, 2, 3, 4, 0}) + elements({5, 6, 3, 4, 1}),
     {"     Note :: 1 element has no material (no element set names it; written as 0; the first: element 1 of the "
      "model)\r\n",
      "     Material          1  elements:          1  Grip\r\n"},
     {"--materials=elsets"}},
    // Sets of the assembly that name sets of instances: one given with
    // instance=, one of the part by "J.Side"; "I.Grip" is the set given
    // with instance= again. Later blocks override earlier ones, instance by
    // instance.
    {"assembly sets naming sets of instances",
     "*Part, name=P\n*Node\n1, 0., 0.\n2, 1., 0.\n3, 2., 0.\n4, 0., 1.\n5, 1., 1.\n6, 2., 1.\n"
     "*Element, type=CPS4\n1, 1, 2, 5, 4\n2, 2, 3, 6, 5\n*Elset, elset=Side\n2\n*End Part\n*Assembly, name=A\n"
     "*Instance, name=I, part=P\n*End Instance\n*Instance, name=J, part=P\n0., 2., 0.\n*End Instance\n"
     "*Elset, elset=Grip, instance=I\n1\n*Elset, elset=Both\nGrip, J.Side\n*Elset, elset=Again\ni.grip\n"
     "*End Assembly\n",
     {},
     3,
     any,
     elements({1, 2, 5, 4, 3}) + elements({2, 3, 6, 5, 1}) + elements({7, 8, 11, 10, 0}) + elements({8, 9, 12, 11, 2}),
     {"     Material          1  elements:          1  Side\r\n",
      "     Material          2  elements:          1  Both\r\n",
      "     Material          3  elements:          1  Again\r\n"},
     {"--materials=elsets"}},
    // Refused: a note with the place, and the model without what it would
    // make.
    {"NFILL refused",
     "*Node\n1, 0., 0.\n*NFILL\nA, B, 4\n",
     {},
     3,
     record({"  0.000000000000E+00", "  0.000000000000E+00"}),
     "",
     {"     Note :: *NFILL at line 3 of model.inp is not applied: the nodes it would make are missing\r\n"}},
    {"NMAP refused",
     "*Node, nset=A\n1, 0., 0.\n*NMAP, nset=A, type=cylindrical\n0., 0., 0.\n",
     {},
     3,
     record({"  0.000000000000E+00", "  0.000000000000E+00"}),
     "",
     {"     Note :: *NMAP at line 3 of model.inp is not applied: the nodes it would move stand as their lines give "
      "them\r\n"}},
    {"Parameter refused",
     "*Parameter\nx = 2.\n*Node\n1, 0., 0.\n",
     {},
     3,
     any,
     "",
     {"     Note :: *Parameter at line 1 of model.inp is not applied: the values it names are not put into the lines "
      "that use them\r\n"}},
    {"Node of another system refused",
     "*Node\n1, 0., 0.\n\n*Node, system=T\n2, 1., 2.\n",
     {},
     3,
     record({"  0.000000000000E+00", "  0.000000000000E+00"}),
     "",
     {"     Note :: *Node at line 4 of model.inp is not applied: the nodes it would make are missing (system=T is not "
      "known)\r\n"}},
    {"NGEN forms not built, ends not defined and arcs without a plane refused",
     "*Node\n1, 0., 0.\n5, 4., 0.\n9, 2., 2.\n*NGEN, line=P\n1, 5, 1, 9\n*NGEN, system=C\n1, 5\n*NGEN\n1, 7\n"
     "*NGEN\n1, 4, 2\n*NGEN, line=C\n1, 5, 1, , 2., 0., 0.\n",
     {},
     3,
     record({"  0.000000000000E+00", "  0.000000000000E+00"}) +
         record({"  0.400000000000E+01", "  0.000000000000E+00"}) +
         record({"  0.200000000000E+01", "  0.200000000000E+01"}),
     "",
     {"     Note :: *NGEN at line 5 of model.inp is not applied: the nodes it would make are missing (LINE=P is not "
      "built)\r\n",
      "     Note :: *NGEN at line 7 of model.inp is not applied: the nodes it would make are missing (SYSTEM=C is not "
      "built)\r\n",
      "     Note :: *NGEN at line 9 of model.inp is not applied: the nodes it would make are missing (node 7 is not "
      "defined before it)\r\n",
      "     Note :: *NGEN at line 11 of model.inp is not applied: the nodes it would make are missing (its line \"1, "
      "4, "
      "2\" gives no whole number of steps from the first node to the last)\r\n",
      "     Note :: *NGEN at line 13 of model.inp is not applied: the nodes it would make are missing (the arc from "
      "node 1 to node 5 lies in no one plane: its normal is needed)\r\n"}},
    {"NCOPY forms not built refused",
     "*Node, nset=A\n1, 0., 0.\n*NCOPY, change number=10, old set=A, pole\n1\n*NCOPY, change number=10, old set=B, "
     "shift\n1., 0., 0.\n*NCOPY, old set=A, shift\n1., 0., 0.\n",
     {},
     3,
     record({"  0.000000000000E+00", "  0.000000000000E+00"}),
     "",
     {"     Note :: *NCOPY at line 3 of model.inp is not applied: the nodes it would make are missing (POLE is not "
      "built)\r\n",
      "     Note :: *NCOPY at line 5 of model.inp is not applied: the nodes it would make are missing (node set B is "
      "not defined before it)\r\n",
      "     Note :: *NCOPY at line 7 of model.inp is not applied: the nodes it would make are missing (it gives no "
      "CHANGE NUMBER)\r\n"}},
    {"ELGEN and ELCOPY of what is not defined refused",
     "*Node\n" + unit_square_nodes +
         "*Element, type=CPS4, elset=E\n1, 1, 2, 3, 4\n*ELGEN\n2, 3\n"
         "*ELCOPY, element shift=10, old set=F, shift nodes=4\n" +
         steel + "*ELGEN\n1, 100000, 1, 1, 100000\n",
     {},
     3,
     any,
     elements({1, 2, 3, 4, 1}),
     {"     Note :: *ELGEN at line 8 of model.inp is not applied: the elements it would make are missing (element 2 "
      "is not defined before it)\r\n",
      "     Note :: *ELCOPY at line 10 of model.inp is not applied: the elements it would make are missing (element "
      "set F is not defined before it)\r\n",
      "     Note :: *ELGEN at line 13 of model.inp is not applied: the elements it would make are missing (element 1 "
      "would be made more times than there are labels)\r\n"}},
    // A keyword refused in an include file is placed in that file.
    {"refused in an include file",
     "*Node\n1, 0., 0.\n*Include, input=sub/more.inp\n",
     {{"sub/more.inp", "** nodes\r\n*NFILL\r\nA, B, 4\r\n"}},
     3,
     any,
     "",
     {"     Note :: *NFILL at line 2 of sub/more.inp is not applied: the nodes it would make are missing\r\n"}},
    // Constraints: one note per kind, in the order the kinds first stand,
    // counted by keyword line; loads and boundary conditions in one line.
    {"constraints counted",
     "*Node, nset=A\n" + unit_square_nodes + "*Element, type=CPS4, elset=E\n1, 1, 2, 3, 4\n" + steel +
         "*Tie, name=T1\nS1, S2\n*Equation\n2\n1, 1, 1., 2, 1, -1.\n*MPC\nBEAM, 1, 2\n*Coupling, constraint name=C, "
         "ref node=1, surface=S\n*Kinematic\n*Kinematic Coupling, ref node=1\n2, 1\n*Distributing Coupling, "
         "elset=E\n*Rigid Body, ref node=1, elset=E\n*Contact Pair, interaction=I\nS1, S2\n*Contact\n*Tie, name=T2\n"
         "S3, S4\n*Step\n*Static\n*Boundary\nA, 1, 2\n*Cload\n1, 1, 1.\n*Dload\nE, P, 1.\n*Boundary\n2, 1\n*End Step\n",
     {},
     3,
     any,
     elements({1, 2, 3, 4, 1}),
     {"     Note :: 2 *Tie constraints are not carried: the parts they join are written unconnected (the first at line "
      "10 of model.inp)\r\n",
      "     Note :: 1 *Equation constraint is not carried: the parts it joins are written unconnected (at line 12 of "
      "model.inp)\r\n",
      "     Note :: 1 *MPC constraint is not carried: the parts it joins are written unconnected (at line 15 of "
      "model.inp)\r\n",
      "     Note :: 1 *Coupling constraint is not carried: the parts it joins are written unconnected (at line 17 of "
      "model.inp)\r\n",
      "     Note :: 1 *Kinematic Coupling constraint is not carried: the parts it joins are written unconnected (at "
      "line 19 of model.inp)\r\n",
      "     Note :: 1 *Distributing Coupling constraint is not carried: the parts it joins are written unconnected (at "
      "line 21 of model.inp)\r\n",
      "     Note :: 1 *Rigid Body constraint is not carried: the parts it joins are written unconnected (at line 22 of "
      "model.inp)\r\n",
      "     Note :: 1 *Contact Pair constraint is not carried: the parts it joins are written unconnected (at line 23 "
      "of model.inp)\r\n",
      "     Note :: 1 *Contact constraint is not carried: the parts it joins are written unconnected (at line 25 of "
      "model.inp)\r\n",
      "     Info :: boundary conditions and loads are not carried (keyword lines: 2 *Boundary, 1 *Cload, 1 "
      "*Dload)\r\n",
      "     Dimension:            2\r\n"}},
    // Loads alone are no problem.
    {"loads alone",
     "*Node\n" + unit_square_nodes + "*Element, type=CPS4, elset=E\n1, 1, 2, 3, 4\n" + steel +
         "*Step\n*Static\n*Boundary\n1, 1, 2\n*Dsload\nS, P, 1.\n*Temperature\n1, 20.\n*End Step\n",
     {},
     0,
     any,
     elements({1, 2, 3, 4, 1}),
     {"     Info :: boundary conditions and loads are not carried (keyword lines: 1 *Boundary, 1 *Dsload, 1 "
      "*Temperature)\r\n"}},
};

// Each case goes through the same steps: its folder is filled, the program is run there as a child
// process, then status, node file, element file and console lines are compared in that order. The
// checks do not stop the test, so one run reports every difference of every case. The output files
// are called model.node and model.elem after the deck, which is why all decks are written under
// the one name model.inp.
TEST(Whole_Model_Keywords, EachKeywordAppliedRefusedOrCounted) {
    for (const auto& c : cases) {
        // Lives until the end of this turn of the loop, so that its name is attached to the
        // failures of this case and not to those of the next.
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that files left by one case cannot be taken for the result
        // of the next.
        Scratch_Directory dir;
        // A file cannot be created in a folder that does not exist, so both folders named in the
        // table are made before the files are written. Cases without further files simply leave
        // them empty; a case that uses another folder has to have it made here.
        std::filesystem::create_directory(dir.file("data"));
        std::filesystem::create_directory(dir.file("sub"));
        dir.write("model.inp", c.deck);
        // The names are those the deck uses in its input= parameters. They are resolved from the
        // folder of the deck, which is also where the program is started.
        for (const auto& [name, text] : c.files) dir.write(name, text);
        // Built step by step because the number of options differs between cases. The first two
        // arguments are common to all of them.
        std::vector<std::string> arguments{"--batch", "--whole-model"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back("model.inp");
        auto result = run_program(arguments, "", dir.path());
        // Both streams are shown on failure, because a wrong status is mostly explained by a note
        // on the console or by a report on the error stream.
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        // A case that is about counts, materials or notes leaves the node file out of the
        // comparison this way. The marker is compared as text, so it must not be a possible
        // content of the file.
        if (c.node != any) {
            EXPECT_EQ(dir.read("model.node"), c.node);
        }
        // Judged apart from the node file: a case may check one and leave the other, as "ELGEN in
        // three directions on copied nodes" checks only the elements.
        if (c.elem != any) {
            EXPECT_EQ(dir.read("model.elem"), c.elem);
        }
        // Where the search for the next line begins: the start of the output at first, then the
        // place just after the last line found.
        std::size_t at = 0;
        for (const auto& text : c.lines) {
            // Looking only from the last match on makes the order count. The note on *Tie has to
            // come before the one on *Equation, as the kinds first stand in the deck, though a
            // second *Tie follows much later. Other output may stand between two expected lines;
            // they need not be neighbours.
            std::size_t found = result.out.find(text, at);
            EXPECT_NE(found, std::string::npos) << "missing in order: " << text << "\n" << result.out;
            // Moves past the whole match, so one piece of output cannot serve for two expected
            // lines. After a miss the place is kept: adding the length to npos would wrap round to
            // a small number and start the search near the beginning, while from the last good
            // place the remaining lines can still be judged.
            if (found != std::string::npos) at = found + text.size();
        }
    }
}

// Data in a file that is not there ends the run with the report naming it.
TEST(Whole_Model_Keywords, MissingDataFileEndsTheRunNamingIt) {
    // The four keywords that take their data from a file with input=. Type and set names are part
    // of the text, so that each keyword is complete and only its file is wanting.
    for (const char* keyword : {"*Node", "*Element, type=CPS4", "*Nset, nset=A", "*Elset, elset=A"}) {
        SCOPED_TRACE(keyword);
        Scratch_Directory dir;
        // The two lines in front are a valid node block, and nothing but the third line can end
        // the run. For the second keyword that line reads "*Element, type=CPS4, input=absent.inp".
        dir.write("model.inp", std::string("*Node\n1, 0., 0.\n") + keyword + ", input=absent.inp\n");
        auto result = run_program({"--batch", "--whole-model", "model.inp"}, "", dir.path());
        // 2 is the status of a run that was ended, unlike the 3 of a keyword that is refused while
        // the rest of the model is written. A data file that is not there is therefore no mere
        // note.
        EXPECT_EQ(result.status, 2);
        // The report goes to the error stream and names the file as the keyword wrote it, without
        // the folder the program ran in.
        EXPECT_NE(result.err.find("Cannot open file 'absent.inp'"), std::string::npos) << result.err;
    }
}

}  // namespace

namespace {

// Data files are held to the rules of include files: no line longer than a
// deck's, and no more openings than a deck may make.
TEST(Whole_Model_Keywords, HostileDataFilesEndTheRunWithAReport) {
    // Begins with a node, so that the deck is valid up to the point where the openings are
    // counted.
    std::string many = "*Node\n1, 0., 0.\n";
    // Each block opens the same small file once, which makes 10,001 openings, one more than the
    // 10,000 a deck may make. Openings are counted and not different files, so a single file is
    // enough to pass the limit. The number here has to follow the limit if that is changed.
    for (int k = 0; k < 10'001; ++k) many += "*Nset, nset=A, input=one.inp\n";
    // Hides the Case of the table above within this test: the two unnamed namespaces of one source
    // file are the same namespace, so a second type of that name outside the function would be a
    // redefinition.
    const struct Case {
        const char* name;
        std::string deck;
        std::uint64_t sparse_size;  // of data.bin: zero bytes, made sparse
        // Has to follow "Run-time error: " directly. It includes the limit itself, 1048576 bytes
        // or 10000 openings, so a change of either limit must be made here too.
        std::string message;
    } cases[] = {
        {"a sparse data file of 1 GB without a line end", "*Node, input=data.bin\n", std::uint64_t{1} << 30,
         "The file 'data.bin' has a line longer than 1048576 bytes (from byte 0 on): it is not the text of a deck"},
        {"a data file opened over and over", many, 0,
         "The deck opens include and data files more than 10000 times (the last: 'one.inp')"},
    };
    // Both input files are written in both cases, and the deck decides which of them is read: the
    // first reads only data.bin, the second only one.inp.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch_Directory dir;
        dir.write("model.inp", c.deck);
        // One label and a line end, a valid data line for *Nset, so that each opening succeeds
        // until the limit is met.
        dir.write("one.inp", "1\n");
        dir.write("data.bin", "");
        // The file must exist before it can be resized, hence the empty write above. Growing it
        // adds zero bytes, none of which is a line end, so the 2^30 bytes form one line, 1024
        // times as long as the limit of 2^20. The program must give up on the length and not look
        // for the end of the line. In the second case the size is 0 and the file stays empty.
        std::filesystem::resize_file(dir.file("data.bin"), c.sparse_size);
        Run_Options options;
        // A bound on the run, since a program that did not keep to the limits could go on reading
        // for long.
        options.time_limit_seconds = 60;
        const Child_Result result =
            run_program({"--batch", "--quiet", "--whole-model", "model.inp"}, "", dir.path(), options);
        // Both limits end the run like a file that cannot be opened; they are not notes beside a
        // written model.
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find("Run-time error: " + c.message), std::string::npos) << result.err;
        // Nothing is left that could be taken for a result, even in the second case, whose deck
        // gives a valid node before the limit is reached.
        EXPECT_FALSE(dir.exists("model.node"));
    }
}

}  // namespace
