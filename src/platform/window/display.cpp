/*
 * Gathers what the main display can do and shows plain error boxes. A query starts video for its
 * own duration and holds the video lock throughout.
 */
#include "platform/window/display.hpp"

#include <algorithm>

#include "platform/window/video_system.hpp"

namespace zelk::platform {
namespace {

VideoMode toVideoMode(const SDL_DisplayMode& mode) {
    return {mode.w, mode.h, mode.refresh_rate > 0 ? mode.refresh_rate : VideoMode::kUsualRefreshRate};
}

}  // namespace

DisplayInfo queryDisplay() try {
    const VideoSystem video;
    const auto lock = lockVideo();

    DisplayInfo info;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) info.current = toVideoMode(mode);
    for (int i = SDL_GetNumDisplayModes(0) - 1; i >= 0; --i) {
        if (SDL_GetDisplayMode(0, i, &mode) == 0) info.modes.push_back(toVideoMode(mode));
    }
    // Sorting puts equal modes side by side, which std::unique needs to drop the repeats.
    std::ranges::stable_sort(info.modes, {}, [](auto& m) { return std::tuple(m.width, m.height, m.refreshRate); });
    info.modes.erase(std::unique(info.modes.begin(), info.modes.end()), info.modes.end());
    // Tried out with a hidden window that is destroyed at once. Its deleter takes the video lock
    // again, which works because the mutex is recursive.
    info.stereo = createGlWindow("", {0, 0, 1, 1}, SDL_WINDOW_HIDDEN, true) != nullptr;
    return info;
} catch (const WindowError&) {
    return {};
}

bool showMessageBox(const std::string& caption, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace zelk::platform
