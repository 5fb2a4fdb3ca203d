/*
 * Draws an eye's scene into a multisampled target or straight into a flat picture, and finish adds
 * the overlays. The kept scene and frame number let the begin methods skip work, while
 * `pictureIsScene_` tells whether the picture needs no resolving.
 */
#include "display/eye_target.hpp"

#include "platform/graphics/draw_state.hpp"

namespace zelk {

using Kind = platform::RenderTarget::Kind;

EyeTarget::EyeTarget(glm::ivec2 size)
    : scene_(size.x, size.y, Kind::Multisampled), picture_(size.x, size.y, Kind::Flat) {}

void EyeTarget::beginScene(const StillScene& scene, uint64_t frameNumber) {
    kept_ = scene;
    frameNumber_ = frameNumber;
    pictureIsScene_ = false;
    scene_.clear();
    platform::setDrawState({.solid = true});
}

bool EyeTarget::beginRepaint(uint64_t frameNumber) {
    if (frameNumber == frameNumber_) return false;
    frameNumber_ = frameNumber;
    pictureIsScene_ = false;
    // Bound without clearing, so everything around the screen stays.
    scene_.bind();
    platform::setDrawState({.solid = true, .repaint = true});
    return true;
}

void EyeTarget::beginFlat() {
    // Forgetting the scene makes holds false, so the next one is drawn afresh.
    kept_.reset();
    pictureIsScene_ = true;
    picture_.clear();
}

bool EyeTarget::beginFullScreen(const StillScene& scene, uint64_t frameNumber) {
    if (pictureIsScene_ && holds(scene) && frameNumber == frameNumber_) return false;
    kept_ = scene;
    frameNumber_ = frameNumber;
    pictureIsScene_ = true;
    picture_.bind();
    platform::setDrawState({});
    return true;
}

void EyeTarget::finish(OverlayCanvas& canvas) {
    if (!pictureIsScene_) scene_.resolveInto(picture_);
    // Overlays spoil the picture but not the scene, so the next finish resolves again to remove
    // them.
    pictureIsScene_ = canvas.isEmpty();
    canvas.flush(picture_);
}

}  // namespace zelk
