/*
 * Makes new nodes and elements from ones the mesh piece already holds: nodes filled in along lines
 * and arcs, node sets moved or reflected, master elements repeated in up to three directions,
 * element sets copied with shifted labels. The entry points read their block's data lines, look up
 * labels and sets in the piece, gather the results in local vectors and append them last. They
 * return an empty string when done, or the reason why the block is not built; those returns come
 * before the first write, so the piece is then unchanged. Coordinates and element nodes are read
 * again in deck order, in step with the label tables.
 */
#include "whole_model/Model_Generation.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "base/Runtime_Error.hpp"
#include "deck/Data_Lines.hpp"
#include "record/Record_List_Reading.hpp"
#include "whole_model/Angles.hpp"
#include "whole_model/Model_Building.hpp"
#include "whole_model/Transform.hpp"

namespace a2m {

// A run holds first, first + step and so on up to last: with 10 to 20 by 5, label 15 is held and
// 16 is not, since 6 % 5 is 1. The difference is taken in 64 bits so that it cannot overflow, and
// a step below 1 counts as 1, which rules out a division by zero.
bool runs_hold(const Label_Runs& runs, std::int32_t label) {
    for (const auto& run : runs)
        if (label >= run.first && label <= run.last &&
            (static_cast<std::int64_t>(label) - run.first) % std::max(run.step, 1) == 0)
            return true;
    return false;
}

namespace {

using Point = std::array<double, 3>;

// Does not return, so callers use the numbers after their check without a failure branch of their
// own.
[[noreturn]] void report_line(const record::List_Read_Result& result, const Keyword_Block& block, std::string_view line) {
    Runtime_Error(result.message(), "reading the *" + block.line.keyword + " block of '" + block.file->path() +
                                        "', line \"" + std::string(line) + "\"");
}

// The first `count` numbers of a data line (those it lacks or leaves empty
// keep what `values` held).
template <typename T, std::size_t count>
void line_values(const Keyword_Block& block, std::string_view line, std::array<T, count>& values) {
    // Items beyond `count` are not read, which lets generate_nodes read one line first as three
    // integers and then as ten reals.
    const int wanted = std::min(item_count(line), static_cast<int>(count));
    auto result = record::read_list(line, values.data(), wanted);
    if (!result.ok()) report_line(result, block, line);
}

// Every number of the block's data lines in order, as reals.
std::vector<double> all_values(const Keyword_Block& block) {
    std::vector<double> values;
    for_each_block_line(block, [&](std::string_view line) {
        // The row is as long as its own line, so values run on from line to line and points may be
        // spread over the lines in any way. An item left empty stays 0.
        std::vector<double> row(static_cast<std::size_t>(item_count(line)), 0.0);
        auto result = record::read_list(line, row.data(), static_cast<int>(row.size()));
        if (!result.ok()) report_line(result, block, line);
        values.insert(values.end(), row.begin(), row.end());
        return true;
    });
    return values;
}

// The coordinates of the labels wanted, as the piece's nodes stand now
// (the first definition of a label counts); labels it lacks are left out.
std::unordered_map<std::int32_t, Point> node_points(const Mesh_Piece& piece, std::vector<std::int32_t> wanted) {
    // The binary search below needs sorted labels; callers may pass them in any order and more
    // than once.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::unordered_map<std::int32_t, Point> points;
    // `at` runs on across the windows, because each window counts from 0 while node_labels covers
    // the whole piece. The pairing of label and coordinates rests on both being in deck order.
    std::size_t at = 0;
    read_nodes_again(piece, [&](const double* xyz, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i, ++at) {
            const std::int32_t label = piece.node_labels[at];
            if (std::binary_search(wanted.begin(), wanted.end(), label))
                points.emplace(label, Point{xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
        }
    });
    return points;
}

// Gives `otherwise` for an empty value. `bad` is set on failure but never cleared, so several
// calls can share one flag that is tested once; the value returned with a failure must not be
// used.
std::int64_t parameter_integer(const Keyword_Block& block, std::string_view name, std::int64_t otherwise, bool& bad) {
    std::string_view text = block.line.value(name);
    if (text.empty()) return otherwise;
    std::int32_t value = 0;
    if (record::parse_integer(text, value) != record::Integer_Parse::ok) bad = true;
    return value;
}

// Takes 64 bits so that a sum can be tested before it is narrowed: 2147483647 + 1 is refused here
// instead of wrapping to a negative label.
bool label_fits(std::int64_t label) { return label >= 1 && label <= INT32_MAX; }

// Appends the nodes as one source that holds its own coordinates, three for each label and in the
// order of `labels`. Labels and source must be added together, or later readings of the piece
// would pair labels with the wrong points. With no labels nothing happens, and the set is not
// created either.
void add_made_nodes(Mesh_Piece& piece, const std::vector<std::int32_t>& labels, std::vector<double> xyz,
                    std::string_view set) {
    if (labels.empty()) return;
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (xyz[3 * i + 2] != 0.0) piece.nodes_off_plane = true;
    piece.node_labels.insert(piece.node_labels.end(), labels.begin(), labels.end());
    Node_Source source;
    source.xyz = std::move(xyz);
    piece.node_sources.push_back(std::move(source));
    if (!set.empty()) {
        Label_Runs& runs = piece.node_sets[upper_case(set)];
        for (std::int32_t label : labels) add_label(runs, label);
    }
}

std::string upper_value(const Keyword_Block& block, std::string_view name) {
    return upper_case(block.line.value(name));
}

}  // namespace

std::string generate_nodes(const Keyword_Block& block, Mesh_Piece& piece) {
    const std::string line_kind = upper_value(block, "LINE");
    const bool arc = line_kind == "C";
    if (!line_kind.empty() && line_kind != "L" && !arc)
        return "LINE=" + std::string(block.line.value("LINE")) + " is not built";
    const std::string system = upper_value(block, "SYSTEM");
    if (!system.empty() && system != "R") return "SYSTEM=" + std::string(block.line.value("SYSTEM")) + " is not built";
    struct Run {
        std::int32_t first, last, step;
        std::int32_t centre_node = 0;  // of an arc; 0: the centre below
        Point centre{}, normal{};
    };
    std::vector<Run> runs;
    std::vector<std::int32_t> wanted;
    std::string wrong;
    for_each_block_line(block, [&](std::string_view line) {
        std::array<std::int32_t, 3> v{0, 0, 1};
        line_values(block, line, v);
        // A step of 0 is taken as 1, which also keeps the divisions below from dividing by zero.
        if (v[2] == 0) v[2] = 1;
        // The step must divide the span and have its sign: 1 to 9 by 2 and 9 to 1 by -2 both give
        // 4 steps, while 1 to 8 by 2 leaves a remainder and 1 to 9 by -2 gives -4, so both are
        // refused. Equal ends are refused as well.
        const std::int64_t span = static_cast<std::int64_t>(v[1]) - v[0];
        if (span == 0 || span % v[2] != 0 || span / v[2] < 0) {
            wrong =
                "its line \"" + std::string(line) + "\" gives no whole number of steps from the first node to the last";
            // This ends the walk over the lines; the reason is returned after it.
            return false;
        }
        Run run{v[0], v[1], v[2]};
        if (arc) {
            // The centre node, or the centre's coordinates, then the normal
            // of the arc's plane.
            std::array<double, 10> more{};
            // The same line is read again as reals, since coordinates may follow the labels; items
            // 0 to 2 are not used from this reading.
            line_values(block, line, more);
            // The centre node was read as a real, so it must be whole and within the integer range
            // before the cast below; a NaN fails the first test. Left empty it is 0, and the
            // centre's coordinates are used instead.
            if (more[3] != std::floor(more[3]) || more[3] < 0.0 || more[3] > INT32_MAX) {
                wrong = "its line \"" + std::string(line) + "\" names no centre node";
                return false;
            }
            run.centre_node = static_cast<std::int32_t>(more[3]);
            run.centre = {more[4], more[5], more[6]};
            run.normal = {more[7], more[8], more[9]};
            if (run.centre_node > 0) wanted.push_back(run.centre_node);
        }
        runs.push_back(run);
        wanted.push_back(v[0]);
        wanted.push_back(v[1]);
        return true;
    });
    if (!wrong.empty()) return wrong;
    // The points are looked up before any node is made, so a line cannot start or end at a node
    // that another line of the same block makes.
    auto points = node_points(piece, wanted);
    for (std::int32_t label : wanted)
        if (points.find(label) == points.end()) return "node " + std::to_string(label) + " is not defined before it";
    std::vector<std::int32_t> labels;
    std::vector<double> xyz;
    for (const Run& run : runs) {
        // The check above found each wanted label, so these lookups insert no zero points.
        const Point& a = points[run.first];
        const Point& b = points[run.last];
        const std::int64_t steps = (static_cast<std::int64_t>(run.last) - run.first) / run.step;
        if (!arc) {
            // Both ends exist already, so k stops short of them and a run of one step makes
            // nothing. From node 1 at x = 0 to node 5 at x = 8 by 1, nodes 2, 3 and 4 fall at x =
            // 2, 4 and 6.
            for (std::int64_t k = 1; k < steps; ++k) {
                labels.push_back(static_cast<std::int32_t>(run.first + k * run.step));
                const double t = static_cast<double>(k) / static_cast<double>(steps);
                for (std::size_t c = 0; c < 3; ++c) xyz.push_back(a[c] + t * (b[c] - a[c]));
            }
            continue;
        }
        // An arc about the centre from the first node to the last, in equal
        // angles; the radius goes from the first node's to the last's in
        // proportion (a spiral when they differ). It turns the shorter way,
        // or about the normal when one is given (an arc of 180 degrees needs
        // it).
        const Point c = run.centre_node > 0 ? points[run.centre_node] : run.centre;
        // The radii from the centre to the first and to the last node.
        const Point u{a[0] - c[0], a[1] - c[1], a[2] - c[2]}, w{b[0] - c[0], b[1] - c[1], b[2] - c[2]};
        auto dot = [](const Point& p, const Point& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; };
        auto cross = [](const Point& p, const Point& q) {
            return Point{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
        };
        const double ra = std::sqrt(dot(u, u)), rb = std::sqrt(dot(w, w));
        if (ra == 0.0 || rb == 0.0)
            return "an end node of the arc from node " + std::to_string(run.first) + " stands at its centre";
        const Point e1{u[0] / ra, u[1] / ra, u[2] / ra};
        // A normal of zero length, as when the items are left out, counts as not given.
        const bool given = dot(run.normal, run.normal) > 0.0;
        // The cross product of the radii points so that the turn from u to w is positive and below
        // 180 degrees, the shorter way. Its length is ra * rb times the sine of the angle, hence
        // the scale it is measured against.
        Point n = given ? run.normal : cross(u, w);
        const double scale = given ? std::sqrt(dot(n, n)) : ra * rb;
        // The normal's part across the first radius.
        const double along = dot(n, e1);
        // A given normal may lean towards the first radius; taking that part away leaves n at
        // right angles to e1, as the frame of the arc needs.
        n = {n[0] - along * e1[0], n[1] - along * e1[1], n[2] - along * e1[2]};
        const double length = std::sqrt(dot(n, n));
        // Radii on one line, or a given normal along the first radius, leave only rounding error
        // here. The bound is relative to the scale, so it does not depend on the units of the
        // model.
        if (length == 0.0 || length < 1e-12 * scale)
            return "the arc from node " + std::to_string(run.first) + " to node " + std::to_string(run.last) +
                   " lies in no one plane: its normal is needed";
        n = {n[0] / length, n[1] / length, n[2] / length};
        // e2 is e1 turned by 90 degrees about n: with n along z and e1 along x it is y. A point of
        // the arc is then the cosine part along e1 plus the sine part along e2.
        const Point e2 = cross(n, e1);
        // The arc's angle in degrees, in (0, 360]: a half or a quarter
        // circle is 180 or 90 degrees exactly, and so are the steps that
        // fall on right angles, which then lie on the axes on every
        // platform.
        double angle = degrees_of_radians(std::atan2(dot(w, e2), dot(w, e1)));
        // atan2 gives at most 180 degrees either way. A turn of -90 about a given normal becomes
        // 270, the long way round, and 0 becomes a full circle.
        if (angle <= 0.0) angle += 360.0;
        for (std::int64_t k = 1; k < steps; ++k) {
            labels.push_back(static_cast<std::int32_t>(run.first + k * run.step));
            const double t = static_cast<double>(k) / static_cast<double>(steps);
            const double r = ra + t * (rb - ra);
            // Multiplying before dividing keeps right angles exact: 270 degrees in 3 steps gives
            // 270 * 1 / 3 = 90, which 270 times a rounded third need not give.
            const auto [cs, sn] = cos_sin_degrees(angle * static_cast<double>(k) / static_cast<double>(steps));
            for (std::size_t d = 0; d < 3; ++d) xyz.push_back(c[d] + r * (cs * e1[d] + sn * e2[d]));
        }
    }
    // The set of the generated lines holds their end nodes too.
    std::string_view set = block.line.value("NSET");
    add_made_nodes(piece, labels, std::move(xyz), set);
    // The ends are added here and not in add_made_nodes, which does nothing when every run has a
    // single step; the set must hold the ends even then.
    if (!set.empty()) {
        Label_Runs& named = piece.node_sets[upper_case(set)];
        for (const Run& run : runs) {
            add_label(named, run.first);
            add_label(named, run.last);
        }
        tidy_runs(named);
    }
    return "";
}

// Copies the nodes of OLDSET `multiple` times, each copy moved from the one before it and its
// label raised by CHANGENUMBER. Node 5 at x = 1 with a change of 100, a shift of 2 along x and
// MULTIPLE 3 gives 105 at x = 3, 205 at 5 and 305 at 7.
std::string copy_nodes(const Keyword_Block& block, Mesh_Piece& piece) {
    bool bad = false;
    const std::int64_t change = parameter_integer(block, "CHANGENUMBER", 0, bad);
    const std::int64_t multiple = parameter_integer(block, "MULTIPLE", 1, bad);
    if (bad) return "its CHANGE NUMBER or MULTIPLE is no integer";
    // A change of 0, given or by default, would give the copies the labels of their originals.
    if (change == 0) return "it gives no CHANGE NUMBER";
    if (block.line.has("POLE")) return "POLE is not built";
    const std::string reflect = upper_value(block, "REFLECT");
    const bool shift = block.line.has("SHIFT");
    if (!reflect.empty() && reflect != "LINE" && reflect != "MIRROR" && reflect != "POINT")
        return "REFLECT=" + std::string(block.line.value("REFLECT")) + " is not built";
    // A reflection done twice brings a point back to where it was, so repeated copies make sense
    // only with a shift.
    if (multiple < 1 || (multiple > 1 && !shift))
        return "MULTIPLE=" + std::to_string(multiple) + " is not built without SHIFT";
    auto found = piece.node_sets.find(upper_value(block, "OLDSET"));
    if (found == piece.node_sets.end())
        return "node set " + std::string(block.line.value("OLDSET")) + " is not defined before it";
    std::vector<std::int32_t> old;
    // A copy of the runs, so that tidying them leaves the piece's own set as it is.
    Label_Runs runs = found->second;
    tidy_runs(runs);
    // The counter has 64 bits, so a run that ends at the largest label can step past it and stop.
    for (const auto& run : runs)
        for (std::int64_t label = run.first; label <= run.last; label += std::max(run.step, 1))
            old.push_back(static_cast<std::int32_t>(label));
    old.erase(std::unique(old.begin(), old.end()), old.end());
    // Runs that overlap repeat a label. Sorting brings equal labels together so that the pass
    // after it leaves each once; otherwise a node would be copied twice under the same new label.
    std::sort(old.begin(), old.end());
    old.erase(std::unique(old.begin(), old.end()), old.end());
    auto points = node_points(piece, old);
    for (std::int32_t label : old)
        if (points.find(label) == points.end())
            return "node " + std::to_string(label) + " of set " + std::string(block.line.value("OLDSET")) +
                   " is not defined before it";

    // How a point is moved once.
    Transform moved;
    std::vector<double> values = all_values(block);
    // Room for three points, so that take(0), take(3) and take(6) stay within bounds; numbers not
    // given are 0 and further ones are dropped.
    values.resize(9, 0.0);
    auto take = [&](std::size_t at) { return Point{values[at], values[at + 1], values[at + 2]}; };
    // With neither SHIFT nor REFLECT this stays in force, and the copies stand where their
    // originals do.
    std::function<Point(const Point&)> move = [](const Point& p) { return p; };
    if (shift) {
        // The translation on the first data line, the rotation on the second.
        std::array<double, 3> translation{};
        std::array<double, 7> rotation{};
        int row = 0;
        for_each_block_line(block, [&](std::string_view line) {
            if (row == 0) line_values(block, line, translation);
            else line_values(block, line, rotation);
            // Lines after the second are not read; without a second line the rotation stays all
            // zeros.
            return ++row < 2;
        });
        moved = make_transform(translation, rotation);
        // `moved` is captured by reference, which holds because it lives as long as `move`,
        // outside this branch.
        move = [&](const Point& p) { return moved.apply(p.data()); };
    } else if (reflect == "POINT") {
        const Point a = take(0);
        // Through a centre at x = 1, a point at x = 4 goes to 2 * 1 - 4 = -2.
        move = [a](const Point& p) { return Point{2 * a[0] - p[0], 2 * a[1] - p[1], 2 * a[2] - p[2]}; };
    } else if (reflect == "LINE" || reflect == "MIRROR") {
        const Point a = take(0), b = take(3), c = take(6);
        // For LINE u is the direction of the line; for MIRROR it is replaced by the normal of the
        // plane through the three points.
        Point u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        if (reflect == "MIRROR") {
            const Point w{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            u = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        }
        // Zero when the two points coincide or the three lie on one line. The projections below
        // need u at unit length.
        const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (length == 0.0) return reflect == "LINE" ? "its two points give no line" : "its three points give no plane";
        for (double& x : u) x /= length;
        const bool mirror = reflect == "MIRROR";
        // a and u are captured by value, since they are gone by the time `move` is called.
        move = [a, u, mirror](const Point& p) {
            const Point d{p[0] - a[0], p[1] - a[1], p[2] - a[2]};
            const double along = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
            // With u along x, the point (3, 2, 0) mirrored in the plane x = 1 has along = 2 and
            // goes to (-1, 2, 0); turned over about the x axis it has along = 3 and goes to (3,
            // -2, 0).
            Point q;
            for (std::size_t c = 0; c < 3; ++c)
                // A mirror takes the part along its normal u to the other side;
                // a line keeps the part along it and turns the rest over.
                q[c] = mirror ? p[c] - 2 * along * u[c] : a[c] + 2 * along * u[c] - d[c];
            return q;
        };
    }
    std::vector<std::int32_t> labels;
    std::vector<double> xyz;
    std::vector<Point> current(old.size());
    // `current` holds the latest copy of each node, starting with the original, so each round
    // moves it once more.
    for (std::size_t i = 0; i < old.size(); ++i) current[i] = points[old[i]];
    for (std::int64_t k = 1; k <= multiple; ++k)
        for (std::size_t i = 0; i < old.size(); ++i) {
            // Worked out in 64 bits; a negative change is allowed as long as the label stays at 1
            // or more.
            const std::int64_t label = old[i] + k * change;
            if (!label_fits(label)) return "the copy of node " + std::to_string(old[i]) + " would have no legal label";
            labels.push_back(static_cast<std::int32_t>(label));
            current[i] = move(current[i]);
            xyz.insert(xyz.end(), current[i].begin(), current[i].end());
        }
    add_made_nodes(piece, labels, std::move(xyz), block.line.value("NEWSET"));
    return "";
}

namespace {

// Where an element stands in the piece: its list and position, or the
// left-out type that holds it.
struct Element_Place {
    // Null for an element of a left-out type; when left_out is null too, the label was not found.
    Element_List* list = nullptr;
    int per = 0;
    // The position in the list's labels, counted over all its sources.
    std::size_t at = 0;
    Left_Out_Type* left_out = nullptr;
};

// Where each label stands (the first definition counts): one pass over the
// piece's labels, and over its left-out blocks for labels not found there.
std::vector<Element_Place> find_elements(Mesh_Piece& piece, const std::vector<std::int32_t>& labels) {
    std::unordered_map<std::int32_t, std::size_t> wanted;  // label: its first row
    for (std::size_t r = 0; r < labels.size(); ++r) wanted.emplace(labels[r], r);
    std::unordered_map<std::int32_t, Element_Place> found;
    for (Element_List* list : {&piece.quadrilaterals, &piece.hexahedra})
        for (std::size_t at = 0; at < list->labels.size(); ++at)
            if (wanted.count(list->labels[at]) && !found.count(list->labels[at]))
                found.emplace(list->labels[at], Element_Place{list, list == &piece.hexahedra ? 8 : 4, at, nullptr});
    // Left-out elements are not in the label tables, so their blocks are read again, but only if
    // some label is still missing.
    if (found.size() < wanted.size())
        for (auto& type : piece.left_out)
            for (const Keyword_Block* block : type.blocks)
                for (std::int32_t label : read_element_labels_again(*block))
                    if (wanted.count(label) && !found.count(label))
                        found.emplace(label, Element_Place{nullptr, 0, 0, &type});
    // One place for each row asked for, repeats included; rows not found keep both pointers null,
    // which generate_elements tests for.
    std::vector<Element_Place> places(labels.size());
    for (std::size_t r = 0; r < labels.size(); ++r) {
        auto it = found.find(labels[r]);
        if (it != found.end()) places[r] = it->second;
    }
    return places;
}

// The node labels of the elements at the places, one reading of each list.
std::vector<std::vector<std::int32_t>> element_nodes(Mesh_Piece& piece, const std::vector<Element_Place>& places) {
    std::vector<std::vector<std::int32_t>> nodes(places.size());
    for (Element_List* list : {&piece.quadrilaterals, &piece.hexahedra}) {
        const std::size_t per = list == &piece.hexahedra ? 8 : 4;
        // Several rows may name the same master, so a position leads to a list of rows.
        std::unordered_map<std::size_t, std::vector<std::size_t>> rows;  // position: rows
        for (std::size_t r = 0; r < places.size(); ++r)
            if (places[r].list == list) rows[places[r].at].push_back(r);
        // A list that holds none of the masters is not read at all. Rows of left-out elements keep
        // an empty node list.
        if (rows.empty()) continue;
        // Elements in earlier windows; added to e it gives the position in the whole list.
        std::size_t before = 0;
        read_elements_again(*list, static_cast<int>(per), [&](const std::int32_t* labels, std::size_t count) {
            for (std::size_t e = 0; e < count; ++e) {
                auto it = rows.find(before + e);
                if (it == rows.end()) continue;
                for (std::size_t r : it->second) nodes[r].assign(labels + e * per, labels + (e + 1) * per);
            }
            before += count;
        });
    }
    return nodes;
}

// `made_from[k]`: the block whose type made element k takes; a source for
// each run of one block.
void add_made_elements(Element_List& list, int per, const std::vector<std::int32_t>& labels,
                       std::vector<std::int32_t> nodes, const std::vector<const Keyword_Block*>& made_from) {
    // This also guards the search for the lowest and highest node, which would otherwise
    // dereference the end of an empty vector.
    if (labels.empty()) return;
    const auto [low, high] = std::minmax_element(nodes.begin(), nodes.end());
    // A lowest node above the highest marks a range not yet set; it is replaced, not merged.
    if (list.lowest_node > list.highest_node) {
        list.lowest_node = *low;
        list.highest_node = *high;
    } else {
        list.lowest_node = std::min(list.lowest_node, *low);
        list.highest_node = std::max(list.highest_node, *high);
    }
    const std::size_t each = static_cast<std::size_t>(per);
    // Cuts the elements into stretches with the same block: made_from of A, A, B gives one source
    // of two elements and one of a single element. When one stretch covers them all, the node
    // vector is moved instead of copied.
    for (std::size_t first = 0; first < labels.size();) {
        std::size_t last = first + 1;
        while (last < labels.size() && made_from[last] == made_from[first]) ++last;
        list.labels.insert(list.labels.end(), labels.begin() + static_cast<std::ptrdiff_t>(first),
                           labels.begin() + static_cast<std::ptrdiff_t>(last));
        std::vector<std::int32_t> own =
            first == 0 && last == labels.size()
                ? std::move(nodes)
                : std::vector<std::int32_t>(nodes.begin() + static_cast<std::ptrdiff_t>(first * each),
                                            nodes.begin() + static_cast<std::ptrdiff_t>(last * each));
        // The last value is the list's length after this stretch, so the labels must be inserted
        // before the source is added. The source has no block to read and holds its nodes itself.
        list.sources.push_back({nullptr, std::move(own), list.labels.size()});
        list.sources.back().made_from = made_from[first];
        first = last;
    }
}

// An existing set is added to, and one not yet there is created; without a name nothing is done.
void add_to_set(Mesh_Piece& piece, std::string_view set, const std::vector<std::int32_t>& labels) {
    if (set.empty()) return;
    Label_Runs& runs = piece.element_sets[upper_case(set)];
    for (std::int32_t label : labels) add_label(runs, label);
    tidy_runs(runs);
}

}  // namespace

// A line holds the master, then three groups of count, node step and element step. Master 1 with
// 3, 1, 1 and 2, 10, 10 makes elements 2, 3, 11, 12 and 13, their nodes raised by 1, 2, 10, 11 and
// 12. All rows are checked before any element is worked out, and nothing is added until all rows
// are done.
std::string generate_elements(const Keyword_Block& block, Mesh_Piece& piece) {
    struct Row {
        std::int32_t master;
        std::array<std::int32_t, 9> v;
    };
    std::vector<Row> rows;
    for_each_block_line(block, [&](std::string_view line) {
        // Counts default to 1, so a direction left out is made once and adds nothing.
        std::array<std::int32_t, 10> v{0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        line_values(block, line, v);
        rows.push_back({v[0], {v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]}});
        return true;
    });
    struct Made {
        Element_Place place;
        std::vector<std::int32_t> labels, nodes;
        std::int64_t count = 0;
    };
    std::vector<std::int32_t> masters;
    for (const Row& row : rows) masters.push_back(row.master);
    // All masters are looked up before anything is made, so a row cannot take an element made by
    // another row of this block as its master.
    const auto places = find_elements(piece, masters);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        if (!places[r].list && !places[r].left_out)
            return "element " + std::to_string(row.master) + " is not defined before it";
        std::int64_t times = 1;
        for (int d = 0; d < 3; ++d) {
            const std::int32_t n = row.v[static_cast<std::size_t>(3 * d)];
            if (n < 1)
                return "element " + std::to_string(row.master) + " is made a number of times that is not 1 or more";
            // Both factors are at most INT32_MAX, as `times` is tested after each step, so the
            // 64-bit product cannot overflow.
            times *= n;
            // More elements than there are labels cannot all be told apart.
            if (times > INT32_MAX)
                return "element " + std::to_string(row.master) + " would be made more times than there are labels";
        }
    }
    const auto master_nodes = element_nodes(piece, places);
    std::vector<Made> made;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        Made m;
        m.place = places[r];
        const std::vector<std::int32_t>& master = master_nodes[r];
        const auto& v = row.v;
        for (std::int64_t k = 0; k < v[6]; ++k)
            for (std::int64_t j = 0; j < v[3]; ++j)
                for (std::int64_t i = 0; i < v[0]; ++i) {
                    if (i == 0 && j == 0 && k == 0) continue;  // the master itself
                    // i, j and k count from the master at 0, so a count of 3 adds the step once
                    // and twice. Steps may be negative; the label is tested before it is narrowed.
                    const std::int64_t label = row.master + i * v[2] + j * v[5] + k * v[8];
                    const std::int64_t shift = i * v[1] + j * v[4] + k * v[7];
                    if (!label_fits(label))
                        return "element " + std::to_string(row.master) + " would be made with no legal label";
                    // Counted before the test for a list, because for a left-out type the number
                    // is all that is kept.
                    ++m.count;
                    if (!m.place.list) continue;
                    m.labels.push_back(static_cast<std::int32_t>(label));
                    for (std::int32_t node : master) {
                        if (!label_fits(node + shift))
                            return "element " + std::to_string(row.master) + " would be made with no legal node label";
                        m.nodes.push_back(static_cast<std::int32_t>(node + shift));
                    }
                }
        made.push_back(std::move(m));
    }
    std::vector<std::int32_t> all;
    for (Made& m : made) {
        if (m.place.list) {
            all.insert(all.end(), m.labels.begin(), m.labels.end());
            // Made elements take the type of their master, through the block that defined it.
            const std::vector<const Keyword_Block*> made_from(m.labels.size(), m.place.list->type_block(m.place.at));
            add_made_elements(*m.place.list, m.place.per, m.labels, std::move(m.nodes), made_from);
        } else {
            m.place.left_out->count += m.count;
        }
    }
    // The set holds the masters too.
    for (const Row& row : rows) all.push_back(row.master);
    add_to_set(piece, block.line.value("ELSET"), all);
    return "";
}

// Walks both element lists and copies the elements whose labels the set holds. Element 7 on nodes
// 1, 2, 3, 4 with ELEMENTSHIFT 100 and SHIFTNODES 50 becomes element 107 on nodes 51, 52, 53, 54.
std::string copy_elements(const Keyword_Block& block, Mesh_Piece& piece) {
    bool bad = false;
    const std::int64_t element_shift = parameter_integer(block, "ELEMENTSHIFT", 0, bad);
    // Without SHIFTNODES the copies use the nodes of their originals.
    const std::int64_t node_shift = parameter_integer(block, "SHIFTNODES", 0, bad);
    if (bad) return "its ELEMENT SHIFT or SHIFT NODES is no integer";
    if (element_shift == 0) return "it gives no ELEMENT SHIFT";
    if (block.line.has("REFLECT")) return "REFLECT is not built";
    auto found = piece.element_sets.find(upper_value(block, "OLDSET"));
    if (found == piece.element_sets.end())
        return "element set " + std::string(block.line.value("OLDSET")) + " is not defined before it";
    const Label_Runs set = found->second;
    struct Copy {
        Element_List* list;
        int per;
        std::vector<std::int32_t> labels, nodes;
        std::vector<const Keyword_Block*> made_from;
    };
    std::vector<Copy> copies;
    for (Element_List* list : {&piece.quadrilaterals, &piece.hexahedra}) {
        Copy copy{list, list == &piece.hexahedra ? 8 : 4, {}, {}, {}};
        std::size_t at = 0;
        // The window function cannot stop the reading, so a failure is noted here and returned
        // afterwards. Labels narrowed after a failure are dropped with the rest, and the last
        // failure is the one reported.
        std::string wrong;
        read_elements_again(*list, copy.per, [&](const std::int32_t* nodes, std::size_t count) {
            for (std::size_t e = 0; e < count; ++e, ++at) {
                const std::int32_t label = list->labels[at];
                if (!runs_hold(set, label)) continue;
                if (!label_fits(label + element_shift))
                    wrong = "the copy of element " + std::to_string(label) + " would have no legal label";
                copy.labels.push_back(static_cast<std::int32_t>(label + element_shift));
                copy.made_from.push_back(list->type_block(at));
                for (int k = 0; k < copy.per; ++k) {
                    const std::int64_t node =
                        nodes[e * static_cast<std::size_t>(copy.per) + static_cast<std::size_t>(k)] + node_shift;
                    if (!label_fits(node))
                        wrong = "the copy of element " + std::to_string(label) + " would have no legal node label";
                    copy.nodes.push_back(static_cast<std::int32_t>(node));
                }
            }
        });
        if (!wrong.empty()) return wrong;
        copies.push_back(std::move(copy));
    }
    // The matches are counted for each left-out type by reading its labels again; these elements
    // get no copies in the lists, only a higher count.
    std::vector<std::int64_t> left_out(piece.left_out.size(), 0);
    for (std::size_t t = 0; t < piece.left_out.size(); ++t)
        for (const Keyword_Block* b : piece.left_out[t].blocks)
            for (std::int32_t label : read_element_labels_again(*b))
                if (runs_hold(set, label)) ++left_out[t];
    std::vector<std::int32_t> all;
    // Copies are added only after both lists have been read through, so no list grows while it is
    // being read and no copy is copied again.
    for (Copy& copy : copies) {
        all.insert(all.end(), copy.labels.begin(), copy.labels.end());
        add_made_elements(*copy.list, copy.per, copy.labels, std::move(copy.nodes), copy.made_from);
    }
    for (std::size_t t = 0; t < piece.left_out.size(); ++t) piece.left_out[t].count += left_out[t];
    add_to_set(piece, block.line.value("NEWSET"), all);
    return "";
}

}  // namespace a2m
