/*
 * Turns the window's events into input for the computer, the on-screen menu, the layer editor or
 * the renderer's scene. `handleEvents` passes each event to the `handle` overload of its kind,
 * until one has to wait in `nextEvent_`. Keys go first to the F9 to F12 commands, then to the
 * menu, the editor or the computer; the mouse goes to the computer while it is captured, and
 * otherwise to the scene and the on-screen keys. Changes of fullscreen and mouse capture are just
 * noted as flags here, which `carryOutRequests` acts on later without the locks.
 */
#include "display/window_controls.hpp"

#include <utility>

#include "display/layers/edit_keys.hpp"
#include "display/render_window.hpp"
#include "host/keyboard/keyboard_manager.hpp"
#include "platform/keys/virtual_keys.hpp"

namespace zelk {
namespace {

namespace vk = platform::vk;
using platform::isKeyDown;

// How far the mouse is dragged, in pixels, for one radian or one unit of the scene.
constexpr float kDragPerTurn = 800;
constexpr float kDragPerMove = 400;
constexpr float kDragPerZoom = 300;

// Lets the pacer follow mouse buttons under the same numbers as keys. Whatever is not the left
// button counts as the right one.
int keyOf(platform::MouseButton button) {
    return button == platform::MouseButton::Left ? vk::kLButton : vk::kRButton;
}

}  // namespace

// `menu_` is given `views_`, so `views_` has to stay declared before it.
WindowControls::WindowControls(platform::Window& window, RenderWindow& renderer, FrameHandOver& frames,
                               KeyboardManager& keyboard, const Texts& texts, const WindowOptions& options)
    : window_(window),
      renderer_(renderer),
      keyboard_(keyboard),
      computer_(options.computer),
      views_(renderer, frames, options),
      menu_(renderer, views_, texts, options, {window.rect().width, window.rect().height}),
      capturedMouse_(window, options.computer),
      pacer_(frames),
      displayModeIndex_(options.displayModeIndex) {}

void WindowControls::handleEvents() {
    // An event held back by the last call goes first, which keeps the events in order.
    if (!nextEvent_) nextEvent_ = window_.nextEvent();
    for (; nextEvent_ && !comesTooSoon(*nextEvent_); nextEvent_ = window_.nextEvent()) {
        std::visit([this](const auto& kind) { handle(kind); }, *nextEvent_);
    }
    // This runs on each call, even when an event is still waiting.
    capturedMouse_.UpdateMouse();
}

// If a key goes down and up within one batch, the release waits for as long as the pacer calls the
// press unseen. Key repeats, moves, resizes and loss of focus do not wait themselves, but they do
// queue behind an event that does.
bool WindowControls::comesTooSoon(const platform::Event& event) const {
    if (const auto* key = std::get_if<platform::KeyEvent>(&event)) return !key->repeat && pacer_.isUnseen(key->key);
    const auto* click = std::get_if<platform::MouseButtonEvent>(&event);
    return click && pacer_.isUnseen(keyOf(click->button));
}

// This leaves `editKeys_` alone; F9 sets it separately after coming through here.
void WindowControls::SetViewMode(ViewModes mode) {
    views_.switchToViewMode(mode);
    menu_.updateMenuItems();
}

void WindowControls::finish() {
    views_.storeView();
    // Closing lets go of keys and buttons the same way as losing the focus does.
    handle(platform::FocusLostEvent{});
    renderer_.releaseToggleKeys();
}

// ---- The window itself ----------------------------------------------------------------------------------------------

void WindowControls::handle(const platform::ResizeEvent& event) {
    menu_.setClientSize({event.width, event.height});
    // Several resizes before the next `takeResize` count as one.
    resizeDue_ = true;
}

// A key let go while another window has the focus sends no event here, so it would stay down for
// the computer.
void WindowControls::handle(const platform::FocusLostEvent&) {
    keyboard_.Reset();
    renderer_.setMouseButtonState(false);
    capturedMouse_.releaseButtons();
}

void WindowControls::carryOutRequests() {
    if (std::exchange(fullscreenToggleDue_, false)) toggleFullscreen();
    if (std::exchange(mouseToggleDue_, false)) capturedMouse_.ToggleMouseMode();
}

void WindowControls::toggleFullscreen() {
    // -1 stands for the window, other values for a fullscreen display mode.
    const int wanted = renderer_.isFullscreen() ? -1 : displayModeIndex_;
    // After a failure the recorded mode stays as it was, and no resize falls due.
    if (!renderer_.setDisplayMode(wanted)) return;
    currentDisplayMode_ = wanted;
    resizeDue_ = true;
}

std::optional<int> WindowControls::takeResize() {
    if (!std::exchange(resizeDue_, false)) return std::nullopt;
    // The desktop may have ended fullscreen by itself.
    return renderer_.isFullscreen() ? currentDisplayMode_ : -1;
}

// ---- Keys -----------------------------------------------------------------------------------------------------------

void WindowControls::handle(const platform::KeyEvent& event) {
    // Only the press is dropped. A release still goes through, so a key that was already down can
    // come up.
    if (event.down && event.command) return;

    // These four keys stop here, releases and repeats included, so neither the menu, the editor
    // nor the computer gets them.
    if (event.key >= vk::kF9 && event.key <= vk::kF12) {
        if (event.down && !event.repeat) functionKeyDown(event.key, isKeyDown(vk::kShift));
    } else if (!event.down) {
        // Whoever has the keys now, one that went down on the computer must come up there.
        onKey(event);
        // The editor gets the release as well, since the menu may have opened or `editKeys_`
        // changed after the press.
        sendEditKeyUp(renderer_.layerEditor(), event.key);
    } else if (menu_.isOpen()) {
        menu_.keyDown(event.key);
    } else if (editKeys_) {
        sendEditKeyDown(renderer_.layerEditor(), event.key, isKeyDown(vk::kShift));
    } else {
        onKey(event);
    }
}

void WindowControls::functionKeyDown(int key, bool shift) {
    if (key == vk::kF9 && shift) {
        // Flipping the request, rather than setting it, lets a second press before
        // `carryOutRequests` cancel the first.
        mouseToggleDue_ = !mouseToggleDue_;
    } else if (key == vk::kF9) {
        SetViewMode(views_.nextMode());
        // This overrides what Shift+F12 chose before: the editor has the keys on arrival in its
        // mode, and the computer has them in the others.
        editKeys_ = views_.mode() == ViewModes::Edit3D;
    } else if (key == vk::kF10) {
        renderer_.toggleHelp();
    } else if (key == vk::kF11) {
        if (!shift) fullscreenToggleDue_ = !fullscreenToggleDue_;
    } else if (shift) {
        editKeys_ = !editKeys_;
        renderer_.setShowStat(!renderer_.getShowStat());
    } else {
        menu_.toggle();
    }
}

void WindowControls::onKey(const platform::KeyEvent& event) {
    pacer_.noteChange(event.key, event.down);
    // The event does not tell left from right, so each side is asked for its own state. With both
    // Shift keys held and one let go, the other stays down.
    const auto passOnState = [this](int key) { keyboard_.SetKeyState(key, KeyboardManager::GetKeyPressedState(key)); };
    switch (event.key) {
        case vk::kShift:
            passOnState(vk::kRShift);
            passOnState(vk::kLShift);
            break;
        case vk::kControl:
            passOnState(vk::kLControl);
            passOnState(vk::kRControl);
            break;
        case vk::kMenu:
            // Control with Alt is AltGr, and no Control key for the computer.
            if (event.altGr) {
                // Takes back a Control press that the case above may already have passed on.
                keyboard_.SetKeyState(vk::kLControl, false);
                keyboard_.SetKeyState(vk::kRControl, false);
            }
            keyboard_.SetKeyState(vk::kMenu, event.down);
            break;
        default: keyboard_.SetKeyState(event.key, event.down); break;
    }
}

// ---- Mouse ----------------------------------------------------------------------------------------------------------

void WindowControls::handle(const platform::MouseMoveEvent& event) {
    if (capturedMouse_.isCaptured()) return capturedMouse_.move({event.deltaX, event.deltaY});

    const glm::ivec2 position{event.x, event.y};
    // The old position less the new one: a move from x = 100 to x = 180 gives -80. The users of
    // `drag` choose their signs for this.
    const glm::vec2 drag = std::exchange(lastMouse_, position) - position;
    if (!renderer_.isMouseOverKey()) {
        if (event.rightHeld) {
            turnScene(drag, isKeyDown(vk::kShift));
        } else if (event.leftHeld) {
            moveScene(drag, isKeyDown(vk::kShift));
        }
    }
    renderer_.setMousePosition(position);
    renderer_.setMouseButtonState(event.leftHeld);
}

void WindowControls::handle(const platform::MouseButtonEvent& event) {
    const bool isLeft = event.button == platform::MouseButton::Left;
    // This comes before the test for capture, so an on-screen key pressed earlier is let go even
    // if the mouse has been captured since.
    if (isLeft && !event.down) renderer_.setMouseButtonState(false);
    // A press outside capture is noted further down, and only if it hits an on-screen key, because
    // otherwise the computer has nothing to see.
    if (capturedMouse_.isCaptured() || !event.down) pacer_.noteChange(keyOf(event.button), event.down);
    if (capturedMouse_.isCaptured()) return capturedMouse_.setButton(event.button, event.down);

    // A drag is measured from where the button went down.
    lastMouse_ = {event.x, event.y};
    renderer_.setMousePosition(lastMouse_);
    if (isLeft && event.down) {
        renderer_.setMouseButtonState(true);
        if (renderer_.isMouseOverKey()) pacer_.noteChange(vk::kLButton, true);
    }
    if (event.down && views_.mode() == ViewModes::ScreenDiagnostic) clickGrid(event);
}

// A right press flips the line break of the whole raster line. The left button needs a double
// click without Shift, and marks the single cycle.
void WindowControls::clickGrid(const platform::MouseButtonEvent& event) {
    const CycleCell cell = renderer_.debugger().GetSelectedRasterline();
    if (!cell.exists()) return;
    if (event.button == platform::MouseButton::Right) {
        logScreenEnableLineBreak(computer_, cell.line, !logGetScreenEnableLineBreak(computer_, cell.line));
    } else if (event.doubleClick && !isKeyDown(vk::kShift)) {
        renderer_.debugger().MarkRasterlineCycle(cell);
    }
}

void WindowControls::turnScene(glm::vec2 drag, bool shift) {
    if (views_.mode() == ViewModes::Screen2D) return;
    glm::vec3& rotation = renderer_.world().rotation;
    // Dragging by 80 pixels turns the scene by 0.1 radian. Shift changes only what sideways
    // movement does, from y to z.
    rotation.x += drag.y / kDragPerTurn;
    (shift ? rotation.z : rotation.y) += drag.x / kDragPerTurn;
}

void WindowControls::moveScene(glm::vec2 drag, bool shift) {
    glm::vec3& translation = renderer_.world().translation;
    // In the debugger view z is the zoom, and the grid should follow the mouse at any zoom.
    const bool isGrid = views_.mode() == ViewModes::ScreenDiagnostic;
    // At z = 0 a unit takes 20 pixels, and at z = 95 it takes 400, as in the other views. Without
    // the lower bound, z = -5 would divide by zero.
    const float dragPerMove = isGrid ? 4 * std::max(translation.z, 0.0f) + 20 : kDragPerMove;
    // Subtracting moves the scene along with the mouse, as `drag` points backwards. For y the sign
    // is the other way round, because window coordinates grow downwards.
    translation.x -= drag.x / dragPerMove;
    if (shift) {
        translation.z += drag.y / kDragPerZoom;
    } else {
        translation.y += drag.y / dragPerMove;
    }
}

}  // namespace zelk
