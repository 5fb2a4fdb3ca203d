#include "platform/sdl/subsystem.hpp"

#include <SDL.h>

#include <mutex>

namespace zelk::platform {

namespace {

// SDL counts the users of each part, but without a lock.
std::mutex startMutex;

Uint32 flagOf(SdlSubsystem::Kind kind) {
    switch (kind) {
        case SdlSubsystem::Kind::Audio: return SDL_INIT_AUDIO;
        case SdlSubsystem::Kind::Joystick: return SDL_INIT_JOYSTICK;
        case SdlSubsystem::Kind::Video: return SDL_INIT_VIDEO;
    }
    return 0;
}

}  // namespace

SdlSubsystem::SdlSubsystem(Kind kind) : kind_(kind) {
    const std::lock_guard lock(startMutex);
    const bool first = SDL_WasInit(flagOf(kind)) == 0;

    // SDL keeps its hints without a lock, so all of these are there before it has started any thread.
    if (first) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The front end's window is not one of SDL's, so SDL would take a joystick for idle while that has the focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }

    started_ = SDL_InitSubSystem(flagOf(kind)) == 0;
    if (!started_) error_ = SDL_GetError();

    // Joysticks are polled. Their events would pile up, and would make a window's thread poll them as well.
    if (started_ && first && kind == Kind::Joystick) SDL_JoystickEventState(SDL_IGNORE);
}

SdlSubsystem::~SdlSubsystem() {
    const std::lock_guard lock(startMutex);
    if (started_) SDL_QuitSubSystem(flagOf(kind_));
}

}  // namespace zelk::platform
