#pragma once

#include <array>

#include "display/layers/layer_editor.hpp"
#include "display/layers/layer_mesh.hpp"
#include "display/projection.hpp"
#include "platform/graphics/geometry.hpp"
#include "platform/graphics/program.hpp"

namespace zelk {

/// Draws the machine's picture as four layers of blocks.
class LayerView {
public:
    struct Options {
        bool simple;
        bool showEdit;
    };

    LayerView();

    /// Takes what is to be drawn. Gives a number from 1 on, which grows whenever that is not the same as before.
    uint64_t update(const LayerTextureBuffer& frame, const LayerEditor& editor, Options options);

    void draw(const SceneTransform& transform) const;

private:
    /// A layer on the GPU, with all that it was made from. It is made anew only when some of that differs.
    struct Uploaded {
        Uploaded();

        platform::Geometry blocks;
        platform::Geometry veil;
        std::vector<uint8_t> pixels;
        uint64_t revision = 0;
        LayerLook look;
    };

    void upload(Uploaded& layer, std::span<const uint8_t> pixels, const LayerLayout& layout, const LayerLook& look);

    platform::Program program_;
    std::array<Uploaded, kLayerCount> layers_;
    uint64_t revision_ = 0;
    LayerMesh mesh_;  ///< Kept for its memory.
};

}  // namespace zelk
