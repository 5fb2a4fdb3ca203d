#include "platform/window/video_system.hpp"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/display.hpp"

namespace zelk::platform {
namespace {

/// Without a display SDL falls back to windows that nobody can see. They are used only when asked for by name.
bool fellBackToNoDisplay() {
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return (driver == "offscreen" || driver == "dummy") && (!wanted || !*wanted);
}

/// Closing the display unloads Mesa's driver, which loses some memory each time and is slow to load again.
void keepGraphicsDriverLoaded() {
    using Paths = std::vector<std::string>;
    const auto collect = [](dl_phdr_info* library, size_t, void* paths) {
        static_cast<Paths*>(paths)->emplace_back(library->dlpi_name);
        return 0;
    };
    Paths paths;
    dl_iterate_phdr(collect, &paths);
    for (const std::string& path : paths) {
        if (path.ends_with("_dri.so")) dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

}  // namespace

std::unique_lock<std::recursive_mutex> lockVideo() {
    static std::recursive_mutex mutex;
    return std::unique_lock(mutex);
}

VideoSystem::VideoSystem() {
    // SDL frees what it keeps for each thread only on the threads that it has started itself.
    thread_local const struct ThreadStorage {
        ~ThreadStorage() { SDL_TLSCleanup(); }
    } storage;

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
    keepGraphicsDriverLoaded();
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
