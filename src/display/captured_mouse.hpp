#pragma once

#include <cstdint>
#include <glm/vec2.hpp>

#include "platform/window/window.hpp"

namespace zelk {

/// The PC's mouse as the computer's own: movements go to the paddles and the buttons to joystick port 1. For the
/// window's thread only, except `releaseButtons`.
class CapturedMouse {
public:
    CapturedMouse(platform::Window& window, uint64_t computer) : window_(window), computer_(computer) {}

    bool isCaptured() const { return captured_; }

    // These two may sleep, so no lock is held for them.
    void SetMouse(bool allowed);
    void ToggleMouseMode();

    void move(glm::ivec2 delta) { motion_ += delta; }
    void setButton(platform::MouseButton button, bool down);
    void releaseButtons();

    /// Sends the movements of this turn.
    void UpdateMouse();

private:
    platform::Window& window_;
    uint64_t computer_;
    bool allowed_ = false;
    bool captured_ = false;
    glm::ivec2 motion_{0};
    int contacts_ = 0;
};

}  // namespace zelk
