#include "platform/window/video_system.hpp"

#include <string_view>

#include "platform/window/display.hpp"

namespace zelk::platform {
namespace {

/// Without a display SDL falls back to windows that nobody can see. They are used only when asked for by name.
bool fellBackToNoDisplay() {
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return (driver == "offscreen" || driver == "dummy") && (!wanted || !*wanted);
}

}  // namespace

std::unique_lock<std::recursive_mutex> lockVideo() {
    static std::recursive_mutex mutex;
    return std::unique_lock(mutex);
}

VideoSystem::VideoSystem() {
    const auto lock = lockVideo();
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0", SDL_HINT_DEFAULT);

    subsystem_.emplace(SdlSubsystem::Kind::Video);
    if (*subsystem_ && !fellBackToNoDisplay()) return;

    const std::string reason = *subsystem_ ? "" : " (" + subsystem_->error() + ")";
    subsystem_.reset();
    throw WindowError("there is no display" + reason);
}

VideoSystem::~VideoSystem() {
    const auto lock = lockVideo();
    subsystem_.reset();
}

void SdlWindowDeleter::operator()(SDL_Window* window) const {
    const auto lock = lockVideo();
    SDL_DestroyWindow(window);
}

SdlWindow createGlWindow(const char* title, const SDL_Rect& rect, Uint32 flags, bool stereo) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    for (const auto channel : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE}) SDL_GL_SetAttribute(channel, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STEREO, stereo);

    // Only X11 refuses a stereo window that it cannot give. The others make a mono one and say nothing.
    if (stereo && std::string_view(SDL_GetCurrentVideoDriver()) != "x11") return nullptr;
    return SdlWindow(SDL_CreateWindow(title, rect.x, rect.y, rect.w, rect.h, flags | SDL_WINDOW_OPENGL));
}

}  // namespace zelk::platform
