#pragma once

#include "display/view_store.hpp"
#include "display/window_options.hpp"

namespace zelk {

class FrameHandOver;
class RenderWindow;

/// Puts the renderer into a view mode, and keeps each mode's view while another is shown.
class ViewSwitcher {
public:
    ViewSwitcher(RenderWindow& renderer, FrameHandOver& frames, const WindowOptions& options);

    ViewModes mode() const { return mode_; }

    void switchToViewMode(ViewModes mode);

    /// The mode that F9 leads to.
    ViewModes nextMode() const;

    /// Writes the current view to the configuration.
    void storeView();

    /// Those of the current mode. A change needs `updateStereoParameters`.
    StereoParameters& stereoParameters() { return views_[mode_].stereo; }
    void updateStereoParameters();

    /// In inches.
    glm::vec2 screenSize() const { return screenSize_; }
    void setScreenSize(glm::vec2 inches);

private:
    RenderWindow& renderer_;
    FrameHandOver& frames_;
    uint64_t computer_;
    ViewStore views_;
    ViewModes mode_ = ViewModes::None;
    glm::vec2 screenSize_{20, 15};
};

}  // namespace zelk
