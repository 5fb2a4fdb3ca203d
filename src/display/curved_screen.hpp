#pragma once

#include "display/frame_pool.hpp"
#include "display/projection.hpp"
#include "platform/graphics/geometry.hpp"
#include "platform/graphics/program.hpp"
#include "platform/graphics/texture.hpp"

namespace zelk {

/// The machine's picture on the face of a picture tube.
class CurvedScreen {
public:
    CurvedScreen();

    /// Without a picture it keeps the last one, and is black at first. Gives the number of the frame that it shows.
    uint64_t update(const ScreenTextureBuffer* picture);

    /// Whether all four edges lie outside the view.
    static bool fillsView(const SceneTransform& transform);

    void draw(const SceneTransform& transform) const;

private:
    void createScreenMesh();
    void upload(const ScreenTextureBuffer& picture);

    platform::Program program_;
    platform::Geometry mesh_;
    platform::Texture texture_;
    uint64_t frameNumber_ = 0;
};

}  // namespace zelk
