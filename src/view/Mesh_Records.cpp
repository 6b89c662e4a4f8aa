/*
 * Serves record reads from a mesh in memory by copying ranges out of its arrays, so that views
 * written for Mesh_Records work without files.
 */
#include "view/Mesh_Records.hpp"

#include <algorithm>

#include "view/Mesh_Readback.hpp"

namespace a2m {

int Held_Mesh_Records::coordinates() const { return mesh_.coordinates; }
std::size_t Held_Mesh_Records::node_count() const { return mesh_.node_count(); }
int Held_Mesh_Records::nodes_per_element() const { return mesh_.nodes_per_element; }
std::size_t Held_Mesh_Records::element_count() const { return mesh_.element_count(); }

// Three doubles per node whatever the coordinate count, as View_Mesh stores them. The range must
// lie within the mesh; `failure` is unnamed because a copy has nothing to report.
bool Held_Mesh_Records::read_nodes(std::size_t first, std::size_t last, double* xyz, std::string&) const {
    std::copy(mesh_.xyz.begin() + static_cast<std::ptrdiff_t>(first * 3),
              mesh_.xyz.begin() + static_cast<std::ptrdiff_t>(last * 3), xyz);
    return true;
}

bool Held_Mesh_Records::read_elements(std::size_t first, std::size_t last, std::int32_t* nodes, std::int32_t* material,
                                      std::string&) const {
    // The stride in the node array; materials have one entry per element.
    const auto per = static_cast<std::size_t>(mesh_.nodes_per_element);
    std::copy(mesh_.nodes.begin() + static_cast<std::ptrdiff_t>(first * per),
              mesh_.nodes.begin() + static_cast<std::ptrdiff_t>(last * per), nodes);
    std::copy(mesh_.material.begin() + static_cast<std::ptrdiff_t>(first),
              mesh_.material.begin() + static_cast<std::ptrdiff_t>(last), material);
    return true;
}

}  // namespace a2m
