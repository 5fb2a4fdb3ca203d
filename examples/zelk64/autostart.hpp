#pragma once

#include <cstdint>
#include <string>

#include "machine.hpp"

namespace zelk64 {

/// Does what a user would once the prompt is there: loads and runs the program, and types the text.
class Autostart {
public:
    Autostart(Machine& machine, const std::string& text);

    /// To be called at the end of every frame.
    void onFrame();

private:
    bool isReady();
    void typeSome();

    Machine& machine_;
    std::string untyped_;
    bool started_ = false;
    uint32_t typingFrom_ = 0;
    uint32_t typingCycles_ = 0;
};

}  // namespace zelk64
