/*
 * Moves the renderer, the frame hand-over and the machine's raster log from one view mode to
 * another, and keeps each mode's placement in the view store.
 */
#include "display/view_switcher.hpp"

#include "display/frame_hand_over.hpp"
#include "display/render_window.hpp"

namespace zelk {

ViewSwitcher::ViewSwitcher(RenderWindow& renderer, FrameHandOver& frames, const WindowOptions& options)
    : renderer_(renderer),
      frames_(frames),
      computer_(options.computer),
      views_(options.configuration, options.stereo) {}

void ViewSwitcher::switchToViewMode(ViewModes mode) {
    // Comes first, while mode_ and the renderer's world still belong together. Later the old
    // placement would be stored under the new mode.
    storeView();
    logScreenEnable(computer_, 0);

    renderer_.setShow3D(showsLayers(mode));
    renderer_.setShowModels(mode == ViewModes::Models2D);
    renderer_.setShowEdit(mode == ViewModes::Edit3D);
    renderer_.setShowDiagnostics(mode == ViewModes::ScreenDiagnostic);
    if (mode == ViewModes::ScreenDiagnostic) logScreenEnable(computer_, 1);

    mode_ = mode;
    // Has to follow setShow3D, which may write the old world into a preset or read a new one from
    // it. The mode's own placement wins over the preset's.
    renderer_.world() = views_[mode].world;
    updateStereoParameters();
    frames_.setViewMode(mode);
    frames_.traces().setComputer(mode == ViewModes::ScreenDiagnostic ? computer_ : 0);
}

ViewModes ViewSwitcher::nextMode() const {
    switch (mode_) {
        case ViewModes::Models2D: return ViewModes::Screen2D;
        case ViewModes::Screen2D: return ViewModes::Screen3D;
        case ViewModes::Screen3D: return ViewModes::Edit3D;
        // Edit3D closes the circle, and None and ScreenDiagnostic enter it here too.
        default: return ViewModes::Models2D;
    }
}

void ViewSwitcher::storeView() {
    views_.storeView(mode_, renderer_.world());
}

void ViewSwitcher::updateStereoParameters() {
    StereoParameters parameters = stereoParameters();
    // The screen's size belongs to the window, not to a mode, so it replaces whatever the view
    // holds.
    parameters.screenWidth = screenSize_.x;
    parameters.screenHeight = screenSize_.y;
    renderer_.setStereoParameters(parameters);
}

void ViewSwitcher::setScreenSize(glm::vec2 inches) {
    screenSize_ = inches;
    updateStereoParameters();
}

}  // namespace zelk
