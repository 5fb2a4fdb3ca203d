#pragma once

#include <optional>

#include "display/desk/desk_scene.hpp"
#include "display/overlay_canvas.hpp"
#include "platform/graphics/render_target.hpp"

namespace zelk {

/// Everything that decides how the scene around the machine's picture looks.
struct StillScene {
    SceneTransform transform;
    std::optional<DeskState> desk;
    uint64_t layersRevision = 0;  ///< 0 without layers.

    bool operator==(const StillScene&) const = default;
};

/// Where one eye is drawn: the scene with four samples a pixel, and then the finished picture with its overlays. It
/// remembers what the scene holds, because drawing it again is slow without a graphics card.
class EyeTarget {
public:
    explicit EyeTarget(glm::ivec2 size);

    /// Clears the scene and prepares to draw solid things into it.
    void beginScene(const StillScene& scene, uint64_t frameNumber = 0);

    bool holds(const StillScene& scene) const { return scene == kept_; }

    /// Prepares to draw the screen of the kept scene again. False when it shows that frame already.
    bool beginRepaint(uint64_t frameNumber);

    /// Clears the picture and prepares to draw straight into it, without a scene.
    void beginFlat();

    /// For a screen that fills the picture: it has no edges to smooth, so it is drawn straight into that. False when
    /// the picture shows it already.
    bool beginFullScreen(const StillScene& scene, uint64_t frameNumber);

    /// Makes the picture from the scene and what the canvas has collected.
    void finish(OverlayCanvas& canvas);

    const platform::RenderTarget& picture() const { return picture_; }

private:
    platform::RenderTarget scene_;
    platform::RenderTarget picture_;
    std::optional<StillScene> kept_;
    uint64_t frameNumber_ = 0;
    bool pictureIsScene_ = false;
};

}  // namespace zelk
