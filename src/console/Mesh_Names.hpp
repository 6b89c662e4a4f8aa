// How the deck names what a record of the mesh files came from: for the
// reports that point the user back to the deck.
#pragma once

#include <cstddef>
#include <string>

namespace a2m {

class Mesh_Names {
public:
    virtual ~Mesh_Names() = default;
    // The element of element record `record` (0-based): its label, after its
    // instance's name and a dot where the deck places it by an instance.
    virtual std::string element(std::size_t record) const = 0;
    // The instance whose nodes node record `record` (0-based) belongs to;
    // empty where no instance places it.
    virtual std::string node_instance(std::size_t record) const = 0;
};

}  // namespace a2m
