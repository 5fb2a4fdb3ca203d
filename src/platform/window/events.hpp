#pragma once

#include <variant>

namespace zelk::platform {

/// A key goes down, repeats or comes up.
struct KeyEvent {
    /// A virtual-key number. Shift, Control and Alt come without their side, which `isKeyDown` tells.
    int key;
    bool down;
    bool repeat = false;
    /// AltGr, or Control with Alt, is held or is the key that comes up.
    bool altGr = false;
    /// Alt alone is held, so the key is a command to the desktop rather than typing.
    bool command = false;
};

enum class MouseButton { Left, Right };

/// Positions are pixels from the top left corner of the drawing area.
struct MouseMoveEvent {
    int x;
    int y;
    int deltaX;  ///< All that a captured mouse reports.
    int deltaY;
    bool leftHeld;
    bool rightHeld;
};

struct MouseButtonEvent {
    MouseButton button;
    bool down;
    bool doubleClick;
    int x;
    int y;
};

struct ResizeEvent {
    int width;
    int height;
};

struct FocusLostEvent {};

using Event = std::variant<KeyEvent, MouseMoveEvent, MouseButtonEvent, ResizeEvent, FocusLostEvent>;

}  // namespace zelk::platform
