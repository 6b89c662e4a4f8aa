// The mesh check (--check): the quality section of the console, from the
// mesh files as written. Invalid elements, elements that name node number 0
// and collapsed elements are problems of the deck's conversion (a note line
// each); everything else is reported.
#pragma once

#include <vector>

#include "check/Element_Quality.hpp"
#include "check/Node_Checks.hpp"
#include "console/Mesh_Names.hpp"
#include "console/Run_Context.hpp"

namespace a2m::check {

// Share of the diagonal of the nodes' bounding box within which two nodes
// coincide.
inline constexpr double coincidence_share = 1.0e-10;

// How many of the worst elements the section names.
inline constexpr int worst_named = 10;

// The section of the mesh whose node coordinates, element count and nodes
// per element `mesh` gives and whose element records `records` reads: one
// parallel pass over the records for every count and the quartiles (the
// values about them that a sample of the elements places: one value per
// element at most; three passes more of the measures alone where that does
// not find them), and the repeated elements' and then the coincident
// nodes' sorted keys (about eight bytes per element or node).
// `coincident`: the coincident nodes of the mesh when they are found
// already.
void print_quality_section(const Run_Context& run, const Mesh_Arrays& mesh, const Element_Records& records,
                           const Mesh_Names& names, const std::vector<Coincident_Node>* coincident = nullptr);
// The same with the element records that `mesh` holds.
void print_quality_section(const Run_Context& run, const Mesh_Arrays& mesh, const Mesh_Names& names);

}  // namespace a2m::check
