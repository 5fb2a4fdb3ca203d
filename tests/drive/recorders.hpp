/*
 * Keeps what a device drives onto its pins and interrupt lines as text in one ordered list, so
 * that a test can compare a whole sequence at once. The device's own input comes from a byte that
 * the test sets.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/device.hpp"

namespace zelk::test {

using Texts = std::vector<std::string>;

/// Stands at a device's pins, and notes each output as "name group value/mask" and each interrupt edge.
class PinRecorder final : public IDeviceCallback, public IInterruptLines {
public:
    // Moves the events out and leaves the list empty, so each call gives what came since the last
    // one.
    Texts take() { return std::exchange(events_, {}); }

    void onOutputChanged(NativeDevice*, const char* name, uint32_t group, uint32_t value, uint32_t mask) override {
        events_.push_back(formatText("%s %u %02X/%02X", name, group, value, mask));
    }
    bool getInput(NativeDevice*, uint32_t, uint32_t, uint32_t& value, uint32_t& mask) override {
        value = input;
        // The mask covers all eight bits, whichever group is asked for.
        mask = 0xFF;
        return true;
    }

    void setIRQ(uint32_t mask, const char* name) override { events_.push_back(formatText("IRQ %s %u", name, mask)); }
    void clearIRQ(uint32_t, const char*) override { events_.push_back("no IRQ"); }
    void setNMI(uint32_t, const char*) override { events_.push_back("NMI"); }
    void clearNMI(uint32_t, const char*) override { events_.push_back("no NMI"); }

    uint8_t input = 0;

private:
    Texts events_;
};

}  // namespace zelk::test
