/*
 * Writes the two label maps by walking the mesh's node segments and then its element segments in
 * the order they were laid out, so that rows follow file positions. Each segment leads to its
 * piece, which holds the labels, and to its instance. The node map is finished in its own scope
 * before the element map is opened. A refinement adds rows after the mesh's own nodes and puts
 * rows for an element's children in place of the element's own.
 */
#include "whole_model/Model_Label_Maps.hpp"

#include <string>

#include "deck/Deck_Reading.hpp"
#include "record/Map_File.hpp"

namespace a2m {

namespace {

std::string_view instance_name(const Model& model, int instance) {
    return instance < 0 ? std::string_view() : std::string_view(model.instances[static_cast<std::size_t>(instance)].name);
}

}  // namespace

void write_model_label_maps(const Model& model, const Model_Mesh& mesh, std::string_view node_path,
                            std::string_view elem_path, const Mesh_Refinement* refinement) {
    std::string position, label;
    {
        record::Map_File map(std::string(node_path) + ".map", record::Map_Kind::nodes);
        for (const auto& segment : mesh.node_segments) {
            const auto& piece = model.pieces[static_cast<std::size_t>(segment.piece)];
            const std::string_view part = piece.kind == Mesh_Piece::Kind::part ? std::string_view(piece.name) : "";
            const std::string_view instance = instance_name(model, segment.instance);
            for (std::size_t k = 0; k < segment.count; ++k) {
                // Segments count from 0 and positions from 1: the first node of a segment that
                // begins at 120 gets position 121.
                position = std::to_string(segment.first + k + 1);
                label = std::to_string(piece.node_labels[k]);
                map.row({position, instance, part, label});
            }
        }
        // The refinement's node count includes the mesh's own nodes: with 8 of them and 27 in all,
        // positions 9 to 27 are added here.
        if (refinement)
            for (std::size_t k = mesh.node_count; k < refinement->node_count(); ++k) {
                position = std::to_string(k + 1);
                map.row({position, "", "", ""});
            }
        map.finish();
    }
    record::Map_File map(std::string(elem_path) + ".map", record::Map_Kind::elements);
    for (const auto& segment : mesh.element_segments) {
        const auto& piece = model.pieces[static_cast<std::size_t>(segment.piece)];
        const Element_List& elements = converted_elements(mesh, piece);
        const std::string_view instance = instance_name(model, segment.instance);
        // Carried along as k rises: with sources ending at 10 and 25, k = 9 is of source 0 and k =
        // 10 of source 1. The last source also takes whatever lies past its end.
        std::size_t source = 0;
        for (std::size_t k = 0; k < segment.count; ++k) {
            while (source + 1 < elements.sources.size() && k >= elements.sources[source].end) ++source;
            // Elements made by a keyword that generates or copies them take
            // the type of the element they were made from.
            const Element_Source* from = source < elements.sources.size() ? &elements.sources[source] : nullptr;
            const Keyword_Block* block = from ? (from->block ? from->block : from->made_from) : nullptr;
            const std::string_view type = block ? block->line.value("TYPE") : std::string_view();
            label = std::to_string(elements.labels[k]);
            if (!refinement) {
                position = std::to_string(segment.first + k + 1);
                map.row({position, instance, label, type, ""});
                continue;
            }
            const std::size_t parent = segment.first + k;
            const bool split = refinement->splits(parent);
            // The children of one element end where those of the next begin, so first_child is
            // also asked for one past the last element.
            for (std::uint64_t child = refinement->first_child(parent); child < refinement->first_child(parent + 1);
                 ++child) {
                position = std::to_string(child + 1);
                map.row({position, instance, label, type, split ? std::string_view(label) : std::string_view()});
            }
        }
    }
    map.finish();
}

}  // namespace a2m
