/*
 * Runs OpenGL windows on SDL, each with its own thread, input state and event list. Fetching
 * empties SDL's shared queue into per-window inboxes under the video lock, then moves this
 * window's share to its own list. Taking the next event translates from that list without the
 * lock, so fetchEvents has to run first. Sizes come from the real drawable, and a resize event is
 * made here whenever that size changes.
 */
#include "platform/window/window.hpp"

#include <SDL_syswm.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>

#include "platform/window/key_reader.hpp"
#include "platform/window/video_system.hpp"

namespace zelk::platform {
namespace {

/// SDL has one queue for all windows, so whoever empties it sorts the events into these. Under the video lock.
std::map<Uint32, std::deque<SDL_Event>>& inboxes() {
    static std::map<Uint32, std::deque<SDL_Event>> byWindow;
    return byWindow;
}

// The kinds listed here are the only ones that reach an inbox. SDL numbers windows from 1, so 0
// matches none and the event is dropped.
Uint32 windowOf(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT: return event.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return event.key.windowID;
        case SDL_MOUSEMOTION: return event.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return event.button.windowID;
        default: return 0;
    }
}

std::optional<Event> translate(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) return ResizeEvent{event.data1, event.data2};
    if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) return FocusLostEvent{};
    return std::nullopt;
}

/// What the window really has to draw on. SDL takes a fullscreen window to have the display's size at once, but
/// without a window manager an X11 window keeps its own, and with one it gets that only a little later.
SDL_Point drawableSize(SDL_Window* window) {
    SDL_SysWMinfo system;
    // SDL compares this version with its own and fills nothing in unless it is set beforehand.
    SDL_VERSION(&system.version);
    XWindowAttributes attributes;
    if (SDL_GetWindowWMInfo(window, &system) && system.subsystem == SDL_SYSWM_X11 &&
        XGetWindowAttributes(system.info.x11.display, system.info.x11.window, &attributes)) {
        return {attributes.width, attributes.height};
    }
    SDL_Point size;
    SDL_GL_GetDrawableSize(window, &size.x, &size.y);
    return size;
}

bool isResize(const SDL_Event& event) {
    return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
}

Event translate(const SDL_MouseMotionEvent& event) {
    return MouseMoveEvent{.x = event.x,
                          .y = event.y,
                          .deltaX = event.xrel,
                          .deltaY = event.yrel,
                          .leftHeld = (event.state & SDL_BUTTON_LMASK) != 0,
                          .rightHeld = (event.state & SDL_BUTTON_RMASK) != 0};
}

std::optional<Event> translate(const SDL_MouseButtonEvent& event) {
    if (event.button != SDL_BUTTON_LEFT && event.button != SDL_BUTTON_RIGHT) return std::nullopt;
    const bool down = event.state == SDL_PRESSED;
    return MouseButtonEvent{.button = event.button == SDL_BUTTON_LEFT ? MouseButton::Left : MouseButton::Right,
                            .down = down,
                            .doubleClick = down && event.clicks % 2 == 0,
                            .x = event.x,
                            .y = event.y};
}

}  // namespace

struct Window::Native {
    std::optional<Event> translate(const SDL_Event& event) {
        switch (event.type) {
            case SDL_WINDOWEVENT: return platform::translate(event.window);
            case SDL_MOUSEMOTION: return platform::translate(event.motion);
            case SDL_KEYDOWN:
            case SDL_KEYUP: return keys.read(event.key);
            // Only mouse buttons are left, since windowOf lets no other kind through.
            default: return platform::translate(event.button);
        }
    }

    // Declared before the window, so that it is destroyed after it and video is still running when
    // the window closes.
    VideoSystem video;
    SdlWindow window;
    SDL_GLContext context = nullptr;
    Uint32 id = 0;
    SDL_Point size{};  ///< As last told in an event.
    bool stereo = false;
    bool mouseCaptured = false;
    KeyReader keys;
    // Still in SDL's form; nextEvent translates each one as it is taken.
    std::deque<SDL_Event> events;
};

Window::Window(const std::string& title, const WindowRect& rect, bool stereo) : native_(std::make_unique<Native>()) {
    const auto lock = lockVideo();
    const SDL_Rect area{rect.x, rect.y, rect.width, rect.height};
    SdlWindow& window = native_->window;
    if (stereo) window = createGlWindow(title.c_str(), area, SDL_WINDOW_RESIZABLE, true);
    // Read before the mono attempt, so it tells whether the stereo window itself was made.
    native_->stereo = window != nullptr;
    if (!window) window = createGlWindow(title.c_str(), area, SDL_WINDOW_RESIZABLE, false);
    // Uses the attributes that the last createGlWindow call set, so nothing may reset them in
    // between. It also makes the context current, which the swap interval below needs.
    if (window) native_->context = SDL_GL_CreateContext(window.get());
    // The destructor does not run after this throw, but `native_` does clean up the window and
    // video.
    if (!native_->context) throw WindowError(std::string("no OpenGL 3.3 window: ") + SDL_GetError());

    SDL_GL_SetSwapInterval(1);
    // An input method would keep dead keys to itself.
    SDL_StopTextInput();
    native_->id = SDL_GetWindowID(window.get());
    native_->size = drawableSize(window.get());
    // From here on, whichever window empties SDL's queue keeps this one's events for it.
    inboxes().try_emplace(native_->id);
}

// The context goes while its window still exists. The window and video follow after the body, when
// this lock is released, and take the lock themselves.
Window::~Window() {
    const auto lock = lockVideo();
    if (native_->mouseCaptured) captureMouse(false);
    inboxes().erase(native_->id);
    SDL_GL_DeleteContext(native_->context);
}

bool Window::isStereo() const {
    return native_->stereo;
}

int Window::refreshRate() const {
    const auto lock = lockVideo();
    SDL_DisplayMode mode{};
    // On failure the mode stays zeroed, and the usual rate is returned.
    SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(native_->window.get()), &mode);
    return mode.refresh_rate > 0 ? mode.refresh_rate : VideoMode::kUsualRefreshRate;
}

WindowRect Window::rect() const {
    const auto lock = lockVideo();
    WindowRect rect;
    SDL_GetWindowPosition(native_->window.get(), &rect.x, &rect.y);
    const SDL_Point size = drawableSize(native_->window.get());
    rect.width = size.x;
    rect.height = size.y;
    return rect;
}

void Window::setRect(const WindowRect& rect) {
    const auto lock = lockVideo();
    SDL_SetWindowPosition(native_->window.get(), rect.x, rect.y);
    SDL_SetWindowSize(native_->window.get(), rect.width, rect.height);
}

void Window::raise() {
    const auto lock = lockVideo();
    SDL_RaiseWindow(native_->window.get());
}

bool Window::enterFullscreen(const std::optional<VideoMode>& mode) {
    const auto lock = lockVideo();
    SDL_Window* window = native_->window.get();
    // Without a mode the window covers the desktop at its present resolution, and the display's
    // mode is left alone.
    if (!mode) return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;

    const SDL_DisplayMode wanted{SDL_PIXELFORMAT_UNKNOWN, mode->width, mode->height, mode->refreshRate, nullptr};
    // The mode has to be set first, since the switch to fullscreen uses it.
    return SDL_SetWindowDisplayMode(window, &wanted) == 0 &&
           SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

bool Window::leaveFullscreen() {
    const auto lock = lockVideo();
    return SDL_SetWindowFullscreen(native_->window.get(), 0) == 0;
}

bool Window::isFullscreen() const {
    const auto lock = lockVideo();
    // The desktop kind of fullscreen contains this bit too, so both kinds count.
    return (SDL_GetWindowFlags(native_->window.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Window::captureMouse(bool captured) {
    const auto lock = lockVideo();
    // The recorded state changes only on success, so the destructor releases just what was really
    // captured.
    if (SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) != 0) return false;
    native_->mouseCaptured = captured;
    return true;
}

bool Window::fetchEvents() {
    const auto lock = lockVideo();
    for (SDL_Event event; SDL_PollEvent(&event);) {
        const auto inbox = inboxes().find(windowOf(event));
        // Events for a window that is already gone find no inbox and are dropped.
        if (inbox != inboxes().end()) inbox->second.push_back(event);
    }

    std::deque<SDL_Event>& inbox = inboxes()[native_->id];
    // Done here because it needs the video lock, which nextEvent does not take. The layout is thus
    // fresh before the new keys are translated.
    if (!inbox.empty()) native_->keys.detectLayout();
    std::ranges::remove_copy_if(inbox, std::back_inserter(native_->events), isResize);
    inbox.clear();

    // SDL's own resize events tell the size that it expects, so the real one is looked at every time.
    const SDL_Point size = drawableSize(native_->window.get());
    if (size.x != native_->size.x || size.y != native_->size.y) {
        native_->size = size;
        SDL_Event resize{};
        resize.window.type = SDL_WINDOWEVENT;
        resize.window.windowID = native_->id;
        resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        resize.window.data1 = size.x;
        resize.window.data2 = size.y;
        // Goes last, behind the input that was fetched with it. True below means only that
        // something waits: events without a translation count too, so nextEvent can still give
        // nothing.
        native_->events.push_back(resize);
    }
    return !native_->events.empty();
}

std::optional<Event> Window::nextEvent() {
    std::optional<Event> event;
    // The front is removed after each translation, the successful one included. Events that
    // translate to nothing are skipped on the way.
    for (; !event && !native_->events.empty(); native_->events.pop_front()) {
        event = native_->translate(native_->events.front());
    }
    return event;
}

// Takes no video lock: the swap can wait for the display's refresh, and would hold up the other
// windows' threads meanwhile.
void Window::swapBuffers() {
    SDL_GL_SwapWindow(native_->window.get());
}

}  // namespace zelk::platform
