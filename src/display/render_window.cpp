/*
 * Draws one window's view into a target for each eye and copies the targets to the window.
 * InitDevice has to come first, as it makes the drawing helpers and, through Resize, the targets
 * that the other steps use. Render then picks the debugger, the layers or the machine's screen,
 * lays the overlays on top and finishes the target, and Present copies the result. Setters change
 * only flags and values that the next Render reads. Mouse positions go through the same transform
 * as the drawing, so that a click finds the key that is seen under it.
 */
#include "display/render_window.hpp"

#include <glm/common.hpp>
#include <utility>

#include "display/curved_screen.hpp"
#include "display/debugger/pixel_canvas.hpp"
#include "display/desk/desk_scene.hpp"
#include "display/display_modes.hpp"
#include "display/eye_target.hpp"
#include "display/layers/layer_preset.hpp"
#include "display/layers/layer_view.hpp"
#include "display/overlays.hpp"

namespace zelk {

using platform::RenderTarget;

// Holds the helpers that draw. It is defined here so that the header needs none of their headers,
// and made in InitDevice rather than in the constructor.
struct RenderWindow::Device {
    CurvedScreen screen;
    DeskScene desk;
    LayerView layers;
    OverlayCanvas canvas;
    PixelCanvas pixels;
};

RenderWindow::RenderWindow(platform::Window& window, bool stereo, bool useDisplayMode, KeyboardManager& keyboard,
                           const Texts& texts)
    : window_(window), texts_(texts), stereo_(stereo), useDisplayMode_(useDisplayMode), modelKeyboard_(keyboard) {}

// Defaulted here because the unique_ptr members can delete a Device or an EyeTarget only where
// those types are complete.
RenderWindow::~RenderWindow() = default;

void RenderWindow::InitDevice() {
    device_ = std::make_unique<Device>();
    Resize(-1);
}

// A display mode that was asked for need not be what the window got, so the window's size is the one that counts.
void RenderWindow::Resize(int /*displayModeIndex*/) {
    const platform::WindowRect rect = window_.rect();
    // At least one pixel each way, since a window can have no area, and the aspect ratio below
    // divides by the height.
    windowSize_ = glm::max(glm::ivec2(rect.width, rect.height), 1);

    // Without stereo the right eye has no target, so Render and picture may then be called for the
    // left eye only.
    eyes_ = {std::make_unique<EyeTarget>(windowSize_), stereo_ ? std::make_unique<EyeTarget>(windowSize_) : nullptr};
    monoProjection_ = makeMonoProjection(static_cast<float>(windowSize_.x) / static_cast<float>(windowSize_.y));
    statistics_.restartSecond(FrameStatistics::Clock::now());
}

bool RenderWindow::setDisplayMode(int index) {
    if (index < 0) return window_.leaveFullscreen();
    const auto listed = DisplayModeList::shared().at(index);
    // An empty mode asks for fullscreen without a change of the display's mode. The index must be
    // a listed one even then.
    return listed && window_.enterFullscreen(useDisplayMode_ ? std::optional(listed->mode) : std::nullopt);
}

SceneTransform RenderWindow::transformFor(RenderEye eye) const {
    return {world_, stereo_ ? makeStereoProjection(stereoParameters_, eye) : monoProjection_};
}

void RenderWindow::Render(RenderEye eye, const Frames& frames) {
    EyeTarget& target = *eyes_[static_cast<int>(eye)];
    // Diagnostics win over the layers when both are on. While a layer view has no layer frame yet,
    // the screen is drawn instead.
    if (showDiagnostics_) {
        drawVICDebugger(target, frames.trace);
    } else if (show3D_ && frames.layers) {
        drawLayers(eye, target, *frames.layers);
    } else {
        drawScreen(eye, target, frames.picture.get());
    }
    statistics_.countRendered(FrameStatistics::Clock::now());
    drawOverlay(device_->canvas);
    target.finish(device_->canvas);
}

// Mostly only the machine's picture changes, so the rest of the scene is left standing in the target.
void RenderWindow::drawScreen(RenderEye eye, EyeTarget& target, const ScreenTextureBuffer* picture) {
    // Collects what the picture depends on apart from the machine's frame. The target compares it
    // with what it holds, to find out how much has to be drawn again.
    StillScene scene{transformFor(eye), std::nullopt};
    if (showsDesk()) scene.desk = {driveLights_, modelKeyboard_.pressedKeys(), hoveredKeys(eye)};
    const uint64_t frameNumber = device_->screen.update(picture);

    // A screen that covers the whole view needs no scene around it. Otherwise a changed scene is
    // drawn in full, and with an unchanged one only the screen is painted again, if beginRepaint
    // agrees.
    if (!scene.desk && CurvedScreen::fillsView(scene.transform)) {
        if (target.beginFullScreen(scene, frameNumber)) device_->screen.draw(scene.transform);
    } else if (!target.holds(scene)) {
        target.beginScene(scene, frameNumber);
        device_->screen.draw(scene.transform);
        if (scene.desk) device_->desk.draw(scene.transform, *scene.desk);
    } else if (target.beginRepaint(frameNumber)) {
        device_->screen.draw(scene.transform);
    }
}

void RenderWindow::drawLayers(RenderEye eye, EyeTarget& target, const LayerTextureBuffer& frame) {
    // The revision becomes part of the scene, so a new one makes the target draw again even when
    // the transform is the same.
    const uint64_t revision = device_->layers.update(frame, layerEditor_, {.simple = simple3D_, .showEdit = showEdit_});
    const StillScene scene{transformFor(eye), std::nullopt, revision};
    if (target.holds(scene)) return;
    target.beginScene(scene);
    device_->layers.draw(scene.transform);
}

void RenderWindow::drawVICDebugger(EyeTarget& target, const TraceSnapshot* trace) {
    target.beginFlat();
    const glm::ivec2 size(target.picture().width(), target.picture().height());
    debugger_.drawVICDebugger({device_->pixels, device_->canvas, size}, trace, world_.translation,
                              statistics_.presents());
}

void RenderWindow::drawOverlay(OverlayCanvas& canvas) const {
    if (menuSelection_ >= 0) drawMenu(canvas, menuLines_, menuSelection_);
    if (showStat_) drawStatistics(canvas, statistics_);
    if (showEdit_) drawEditStatus(canvas, formatEditStatus(layerEditor_, texts_));
    if (showHelp_) {
        // The editor's page comes before the debugger's when both flags are set.
        drawHelp(canvas, texts_,
                 showEdit_          ? HelpPage::Editor
                 : showDiagnostics_ ? HelpPage::Debugger
                                    : HelpPage::General);
    }
}

void RenderWindow::Present(bool newFrame) {
    const auto show = [this](RenderEye eye, RenderTarget::BackBuffer buffer) {
        picture(eye).copyToWindow(buffer, windowSize_.x, windowSize_.y);
    };
    // Both conditions count: a stereo renderer on a window without stereo shows the left eye
    // alone.
    if (stereo_ && window_.isStereo()) {
        show(RenderEye::Left, RenderTarget::BackBuffer::Left);
        show(RenderEye::Right, RenderTarget::BackBuffer::Right);
    } else {
        show(RenderEye::Left, RenderTarget::BackBuffer::Mono);
    }
    statistics_.countPresent(newFrame);
}

const RenderTarget& RenderWindow::picture(RenderEye eye) const {
    return eyes_[static_cast<int>(eye)]->picture();
}

void RenderWindow::setShow3D(bool on) {
    // The exchange sets the flag before loadPreset looks at it; otherwise loadPreset would only
    // check the file. Setting the same state again neither reads nor writes.
    if (std::exchange(show3D_, on) != on) on ? loadPreset(presetPath_) : savePreset(presetPath_);
}

bool RenderWindow::loadPreset(const std::string& path) {
    presetPath_ = path;
    if (!show3D_) return canReadPreset(path);
    const bool wasRead = readPreset(path, layerEditor_.layers(), world_);
    // Done after the read, so that the editor's copy of the selected group comes from the layers
    // as they are now.
    layerEditor_.copySelectedGroup();
    return wasRead;
}

bool RenderWindow::savePreset(const std::string& path) {
    presetPath_ = path;
    return writePreset(path, layerEditor_.layers(), world_);
}

void RenderWindow::showMenu(std::vector<std::string> lines, int selection) {
    menuLines_ = std::move(lines);
    menuSelection_ = selection;
}

KeySet RenderWindow::hoveredKeys(RenderEye eye) const {
    if (!showsDesk()) return {};
    // Turns a window pixel into clip space, where y points up. In a window of 800 by 600, pixel
    // (200, 150) has the share (0.25, 0.25) and becomes (-0.5, 0.5).
    const glm::vec2 share = glm::vec2(mousePixel_) / glm::vec2(windowSize_);
    return ModelKeyboard::keysAt({2 * share.x - 1, 1 - 2 * share.y}, transformFor(eye));
}

void RenderWindow::setMousePosition(glm::ivec2 pixel) {
    mousePixel_ = pixel;
    const RenderTarget& target = picture(RenderEye::Left);
    // The debugger counts in pixels of the target, so the position is scaled by the target's size
    // over the window's. This needs the left target, so InitDevice must have run.
    debugger_.setMousePosition(glm::vec2(pixel * glm::ivec2(target.width(), target.height())) / glm::vec2(windowSize_));
}

void RenderWindow::setMouseButtonState(bool down) {
    // Only a change counts, so a repeated "down" does not click the key a second time.
    if (std::exchange(mouseDown_, down) == down) return;
    down ? modelKeyboard_.click(hoveredKeys(RenderEye::Left)) : modelKeyboard_.release();
}

}  // namespace zelk
