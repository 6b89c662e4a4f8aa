// A label map: a CSV file (RFC 4180) of one header line and one row per
// record of a mesh file, every line a CR LF record. Written into a new file
// beside the output that takes its place only when complete, as the mesh
// files are.
#pragma once

#include <initializer_list>
#include <string_view>

#include "record/Record_File.hpp"
#include "record/Replacement_File.hpp"

namespace a2m::record {

// The two label maps (--map) and their columns: "position,instance,part,
// label" for the nodes, "position,instance,label,type,parent" for the
// elements. "parent": the label of the element that a split element comes
// from; empty for an element that the deck gives as it is.
enum class Map_Kind { nodes, elements };

class Map_File {
public:
    // Opens the file and writes the header row.
    Map_File(std::string_view path, Map_Kind kind);
    Map_File(const Map_File&) = delete;
    Map_File& operator=(const Map_File&) = delete;

    // One row; a field that holds a comma, a quote or a line end is quoted.
    void row(std::initializer_list<std::string_view> fields);
    // The file takes the output's place.
    void finish();

private:
    Replacement_File replacement_;
    Record_File file_;
    std::string line_;
};

}  // namespace a2m::record
