/*
 * Turns the layers of a frame into meshes and draws them. `update` compares each layer's pixels,
 * layout revision and look with those of its last upload and rebuilds the mesh only on a
 * difference; `draw` then uses whatever was uploaded last. The running revision tells a caller
 * whether anything changed.
 */
#include "display/layers/layer_view.hpp"

#include <algorithm>

#include "display/shaders.hpp"
#include "platform/graphics/draw_state.hpp"

namespace zelk {
namespace {

platform::Geometry makeGeometry() {
    using Type = platform::VertexAttribute::Type;
    return {sizeof(VoxelVertex),
            {{offsetof(VoxelVertex, position), 3}, {offsetof(VoxelVertex, colour), 4, Type::UnitByte}}};
}

// With a selection the transparent colours keep their default of -1, which equals no colour index.
LayerLook lookOf(const LayerEditor& editor, int layer, LayerView::Options options) {
    const LayerTransformGroups& groups = editor.layers()[layer];
    const LayerTransformGroup* selected = groups.getSelectedLayerTransformGroup();
    // Nothing is transparent in the layer that is being worked on.
    if (options.showEdit && layer == editor.getEditLayer() && selected) return {options.simple, selected->rect};
    return {options.simple, std::nullopt, {groups.getTransColor1(), groups.getTransColor2()}};
}

}  // namespace

LayerView::Uploaded::Uploaded() : blocks(makeGeometry()), veil(makeGeometry()) {}

LayerView::LayerView() : program_(loadProgram("voxel")) {}

uint64_t LayerView::update(const LayerTextureBuffer& frame, const LayerEditor& editor, Options options) {
    for (int layer = 0; layer < kLayerCount; ++layer) {
        upload(layers_[layer], frame.GetData(layer), editor.layers()[layer].layout(), lookOf(editor, layer, options));
    }
    return revision_;
}

void LayerView::draw(const SceneTransform& transform) const {
    useInScene(program_, transform);
    platform::setDrawState({.solid = true});
    // All blocks come before the first veil, so that a veil can blend over the blocks of every
    // layer, not just its own.
    for (const Uploaded& layer : layers_) layer.blocks.draw();
    platform::setDrawState({.solid = true, .blended = true});
    for (const Uploaded& layer : layers_) layer.veil.draw();
}

void LayerView::upload(Uploaded& layer, std::span<const uint8_t> pixels, const LayerLayout& layout,
                       const LayerLook& look) {
    // Lengths are compared too, so the empty store of a new layer does not match a frame that has
    // pixels.
    const bool samePixels = std::equal(pixels.begin(), pixels.end(), layer.pixels.begin(), layer.pixels.end());
    if (samePixels && layer.revision == layout.revision() && layer.look == look) return;
    layer.pixels.assign(pixels.begin(), pixels.end());
    layer.revision = layout.revision();
    layer.look = look;
    ++revision_;

    // `mesh_` is shared by the layers, so both parts must be handed over before the next build.
    mesh_.build(pixels, layout, look);
    layer.blocks.assign(mesh_.blocks.vertices, mesh_.blocks.indices);
    layer.veil.assign(mesh_.veil.vertices, mesh_.veil.indices);
}

}  // namespace zelk
