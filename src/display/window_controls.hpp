#pragma once

#include "display/captured_mouse.hpp"
#include "display/key_pacer.hpp"
#include "display/on_screen_menu.hpp"
#include "display/view_switcher.hpp"

namespace zelk {

class KeyboardManager;

/// What the keys and the mouse do in the window. It reaches both the machine and the renderer, so all members but
/// `hasEventWaiting`, `carryOutRequests` and `SetMouse` need the machine lock and then the window's.
class WindowControls {
public:
    WindowControls(platform::Window& window, RenderWindow& renderer, FrameHandOver& frames, KeyboardManager& keyboard,
                   const Texts& texts, const WindowOptions& options);

    /// Handles what the window has fetched, up to an event that would undo what the computer has not seen yet. That one
    /// waits for a later call, and the rest behind it.
    void handleEvents();
    bool hasEventWaiting() const { return nextEvent_.has_value(); }

    /// Does what the events asked of the desktop, which may take a while. On the window's thread, without any lock.
    void carryOutRequests();
    void SetMouse(bool on) { capturedMouse_.SetMouse(on); }

    /// The display mode to resize the renderer for, when that is due; it is due only once.
    std::optional<int> takeResize();

    ViewModes GetViewMode() const { return views_.mode(); }
    void SetViewMode(ViewModes mode);

    /// Stores the view, and lets go of whatever is held down.
    void finish();

private:
    bool comesTooSoon(const platform::Event& event) const;
    void handle(const platform::KeyEvent& event);
    void handle(const platform::MouseMoveEvent& event);
    void handle(const platform::MouseButtonEvent& event);
    void handle(const platform::ResizeEvent& event);
    void handle(const platform::FocusLostEvent& event);

    void functionKeyDown(int key, bool shift);
    void onKey(const platform::KeyEvent& event);
    void clickGrid(const platform::MouseButtonEvent& event);
    void turnScene(glm::vec2 drag, bool shift);
    void moveScene(glm::vec2 drag, bool shift);
    void toggleFullscreen();

    platform::Window& window_;
    RenderWindow& renderer_;
    KeyboardManager& keyboard_;
    uint64_t computer_;
    ViewSwitcher views_;
    OnScreenMenu menu_;
    CapturedMouse capturedMouse_;
    KeyPacer pacer_;
    std::optional<platform::Event> nextEvent_;

    /// Keys go to the layer editor in place of the computer.
    bool editKeys_ = false;
    glm::ivec2 lastMouse_{0};

    int displayModeIndex_;
    int currentDisplayMode_ = -1;
    bool resizeDue_ = false;
    bool fullscreenToggleDue_ = false;
    bool mouseToggleDue_ = false;
};

}  // namespace zelk
