#pragma once

#include <SDL.h>

#include <memory>
#include <mutex>
#include <optional>

#include "platform/sdl/subsystem.hpp"

// What the files of this folder share. Nothing outside includes it.
namespace zelk::platform {

/// SDL's video calls are for one thread at a time, but every window has a thread of its own.
[[nodiscard]] std::unique_lock<std::recursive_mutex> lockVideo();

/// Keeps SDL's video started. Throws WindowError when there is no display.
class VideoSystem {
public:
    VideoSystem();
    ~VideoSystem();

private:
    std::optional<SdlSubsystem> subsystem_;
};

struct SdlWindowDeleter {
    void operator()(SDL_Window* window) const;
};
using SdlWindow = std::unique_ptr<SDL_Window, SdlWindowDeleter>;

/// A window for OpenGL 3.3, or null when the display has no such window. The caller holds the video lock.
SdlWindow createGlWindow(const char* title, const SDL_Rect& rect, Uint32 flags, bool stereo);

}  // namespace zelk::platform
