// The model of a deck: its parts, the instances that place them, the
// assembly's own mesh, element sets, sections and materials.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <utility>
#include <string>
#include <vector>

#include "whole_model/Element_Types.hpp"
#include "whole_model/Transform.hpp"

namespace a2m {

struct Keyword_Block;

// An allocator that leaves new elements uninitialised, for the large tables
// that their readers fill in full, in parallel: no single-threaded clearing
// pass, and the pages are first touched by the threads that fill them.
template <typename T>
struct Bulk_Allocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = Bulk_Allocator<U>;
    };
    Bulk_Allocator() = default;
    template <typename U>
    Bulk_Allocator(const Bulk_Allocator<U>&) noexcept {}
    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};
template <typename T>
using Bulk_Vector = std::vector<T, Bulk_Allocator<T>>;

// Element labels first, first + step, ... up to last.
struct Label_Run {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t step = 1;
};
using Label_Runs = std::vector<Label_Run>;

// Adds one label, joining it to the last run when it follows on.
void add_label(Label_Runs& runs, std::int32_t label);

// Puts the runs in order without repeats, joining runs of step 1 that touch:
// the same labels in fewer runs (a set that names itself, or sets that name
// each other, would otherwise double with every block).
void tidy_runs(Label_Runs& runs);

// Where elements come from: a block of the deck, whose records are read
// again for their node labels, or elements made by a keyword that generates
// or copies them, whose node labels are kept.
struct Element_Source {
    const Keyword_Block* block = nullptr;  // null: made, their nodes below
    std::vector<std::int32_t> nodes;       // of made elements, element after element
    std::size_t end = 0;                   // the list's elements up to this source's last
    // Of made elements: the block of the element they were made from, whose
    // type they take.
    const Keyword_Block* made_from = nullptr;
    // The shape of a block's elements in a list of several shapes (every
    // continuum element to be split); `other`: the list's own shape.
    Element_Shape shape = Element_Shape::other;
};

// Elements of one of the two shapes Morvex holds, in deck order: their
// labels, and where they come from.
struct Element_List {
    Bulk_Vector<std::int32_t> labels;
    std::vector<Element_Source> sources;
    // The smallest and largest node label the elements name (1 and 0 when
    // none).
    std::int32_t lowest_node = 1, highest_node = 0;
    std::size_t size() const { return labels.size(); }
    // The block that gives element `at` its type: its own, or the one of
    // the element it was made from (null when not known).
    const Keyword_Block* type_block(std::size_t at) const {
        auto source = std::upper_bound(sources.begin(), sources.end(), at,
                                       [](std::size_t k, const Element_Source& s) { return k < s.end; });
        if (source == sources.end()) return nullptr;
        return source->block ? source->block : source->made_from;
    }
};

// Elements of another shape: counted by type.
struct Left_Out_Type {
    std::string type;  // as written in the deck
    std::int64_t count = 0;
    std::vector<const Keyword_Block*> blocks;  // that hold them, in a piece
};

// How the coordinates of a node block are given: x, y, z; r, theta, z; or
// r, theta, phi (angles in degrees).
enum class Node_System { rectangular, cylindrical, spherical };

// Where nodes come from: a block of the deck, whose lines are read again
// for the coordinates, turned into x, y, z and placed by the *System in
// force; or nodes made by a keyword that generates or copies them, whose
// coordinates are kept.
struct Node_Source {
    const Keyword_Block* block = nullptr;  // null: made, their x, y, z below
    Node_System system = Node_System::rectangular;
    bool framed = false;  // a *System places them
    Transform frame;
    std::vector<double> xyz;  // of made nodes, x, y, z after x, y, z
};

// A mesh in one numbering: a part, the mesh given inside an instance, or the
// assembly's own (a deck without parts is all assembly).
struct Mesh_Piece {
    std::string name;  // as written; the assembly's is empty
    enum class Kind { part, instance, assembly } kind = Kind::part;

    // The node labels in deck order, and where their coordinates come from.
    Bulk_Vector<std::int32_t> node_labels;
    std::vector<Node_Source> node_sources;
    bool nodes_off_plane = false;  // some node has a z other than 0
    // When every continuum element is to be split, `quadrilaterals` holds
    // the plane elements of every shape and `hexahedra` the solids.
    Element_List quadrilaterals;
    Element_List hexahedra;
    std::vector<Left_Out_Type> left_out;

    std::map<std::string, Label_Runs> element_sets;  // by upper-case name
    std::map<std::string, Label_Runs> node_sets;     // by upper-case name
};

struct Instance {
    std::string name;
    int part = -1;  // piece index of the part; -1 when the deck has no such part
    int own = -1;   // piece index of the mesh given inside the instance, -1 when none
    Transform placement;
};

// A section: the material of the elements of a set of its piece.
struct Section {
    int piece = 0;
    std::string elset;     // upper case
    std::string material;  // upper case
};

// An "*Elset" block: the elements its own data lines name, in its piece.
struct Elset_Block {
    int piece = 0;
    std::string name;  // as written
    bool names_instance = false;
    Label_Runs elements;
    // Of a block of the assembly: the elements of instances it names through
    // their sets ("Grip" of "*Elset, elset=Grip, instance=I", or "I.Grip"),
    // by instance index, in the numbering of the instance's part.
    std::vector<std::pair<int, Label_Runs>> instance_elements;
};

// A node or element block of a model built without reading them, in deck
// order: its piece, the rows it takes in the piece's node labels or in one
// of its element lists (one a data line), and its source there.
struct Mesh_Block {
    const Keyword_Block* block = nullptr;
    int piece = 0;
    enum class Kind { nodes, quadrilaterals, hexahedra } kind = Kind::nodes;
    std::size_t source = 0;  // in the piece's node sources or the list's sources
    std::size_t first = 0;
    std::size_t rows = 0;
};

struct Model {
    std::vector<Mesh_Piece> pieces;
    std::vector<Instance> instances;  // in the order of their "*Instance" lines
    int assembly = 0;                 // piece index of the assembly's own mesh
    bool has_parts = false;

    std::vector<std::string> materials;  // names as written, in deck order
    std::vector<Section> sections;       // in deck order
    std::vector<Elset_Block> elset_blocks;
    // Of a model built with its mesh blocks left to read: those blocks, and
    // their rows made ready in the label tables.
    std::vector<Mesh_Block> unread_blocks;

    // Problems met while reading, one text each (instances of unknown
    // parts, keywords refused, constraints counted).
    std::vector<std::string> reading_notes;
    // What the deck holds that is no problem but is not carried (boundary
    // conditions and loads); empty when nothing.
    std::string reading_info;
};

// How messages name a piece: "part P", "instance I", "the assembly" or
// "the model".
std::string piece_title(const Model& model, int piece);

}  // namespace a2m
