#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace zelk::platform {

/// There is no display, or it refuses a window; `what()` says which.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct VideoMode {
    /// For a display that does not tell its rate.
    static constexpr int kUsualRefreshRate = 60;

    int width = 0;
    int height = 0;
    int refreshRate = kUsualRefreshRate;  ///< Hertz.

    bool operator==(const VideoMode&) const = default;
};

struct DisplayInfo {
    VideoMode current;
    std::vector<VideoMode> modes;  ///< Smallest first.
    bool stereo = false;           ///< Whether a window can have a picture for each eye.
};

/// Describes the main display; without one the list of modes is empty.
DisplayInfo queryDisplay();

/// Waits until the user has dismissed it. False when there is no display to show it on.
bool showMessageBox(const std::string& caption, const std::string& text);

}  // namespace zelk::platform
