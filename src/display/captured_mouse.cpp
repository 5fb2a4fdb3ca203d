/*
 * Passes mouse motion to the paddles and button changes to the joystick contacts. Motion adds up
 * until UpdateMouse sends the sum and clears it, while a bit mask remembers which contacts are
 * closed.
 */
#include "display/captured_mouse.hpp"

#include "zelk/runtime.hpp"

namespace zelk {
namespace {

constexpr int kPort = 1;

}  // namespace

void CapturedMouse::SetMouse(bool allowed) {
    // Shift+F9 would no longer give the mouse back.
    if (captured_ && !allowed) ToggleMouseMode();
    // Stored last, because ToggleMouseMode does nothing once this is false.
    allowed_ = allowed;
}

void CapturedMouse::ToggleMouseMode() {
    if (!allowed_ || !window_.captureMouse(!captured_)) return;
    captured_ = !captured_;
    releaseButtons();
}

void CapturedMouse::setButton(platform::MouseButton button, bool down) {
    const int contact = button == platform::MouseButton::Left ? ZelkRuntime::JoystickFire : ZelkRuntime::JoystickUp;
    // A repeated press or release stops here, so the flip below always changes the bit the right
    // way.
    if (down == ((contacts_ & contact) != 0)) return;
    contacts_ ^= contact;
    (down ? setJoystick : releaseJoystick)(computer_, kPort, contact);
}

void CapturedMouse::releaseButtons() {
    const ZelkRuntime::MachineGuard guard;  // whoever closes the window calls this too
    setButton(platform::MouseButton::Left, false);
    setButton(platform::MouseButton::Right, false);
}

void CapturedMouse::UpdateMouse() {
    if (motion_ == glm::ivec2(0)) return;
    setPotX(computer_, motion_.x);
    setPotY(computer_, motion_.y);
    motion_ = {0, 0};
}

}  // namespace zelk
