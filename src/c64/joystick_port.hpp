#pragma once

#include <cstdint>

#include "framework/device.hpp"

namespace zelk {

/// The five contacts of a joystick. A closed one pulls the CIA port bit of the same value low.
class JoystickPort final : public NativeDevice {
public:
    enum Contact : uint32_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8, kFire = 16 };
    static constexpr uint32_t kAllContacts = kUp | kDown | kLeft | kRight | kFire;
    static constexpr uint32_t kContacts = 0;  ///< the only pin group

    JoystickPort(std::string_view name, uint32_t sourceMask, TraceContext* trace)
        : NativeDevice(name, 0, 0, sourceMask, trace) {}

    void setJoystick(uint32_t bits) {
        ZELK_VERBOSE(trace(), Module::Keyboard, "setJoystick[0x%02X]", bits);
        contacts_ |= bits;
    }
    void releaseJoystick(uint32_t bits) {
        ZELK_VERBOSE(trace(), Module::Keyboard, "releaseJoystick[0x%02X]", bits);
        contacts_ &= ~bits;
    }

    void setInputPins(uint32_t, uint8_t, uint8_t) override { throw PinError("No in-pin for device"); }
    uint32_t getOutputPins(uint32_t group) override { return group == kContacts ? contacts_ : 0; }

    void describeState(StateArchive& state) override {
        state.field("Contacts", contacts_, StateArchive::Bits{kAllContacts});
    }

private:
    uint32_t contacts_ = 0;
};

}  // namespace zelk
