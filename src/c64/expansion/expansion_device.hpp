#pragma once

#include <cstdint>

#include "framework/device.hpp"

namespace zelk {

class ExpansionPort;

/// What can be plugged into IO1 or IO2. Destroying it unplugs it.
class ExpansionDevice : public NativeDevice {
public:
    /// The one address outside the windows whose writes a device can ask to see.
    static constexpr uint32_t kTriggerAddress = 0xFF00;

    using NativeDevice::NativeDevice;
    ~ExpansionDevice() override;

    void setInputPins(uint32_t, uint8_t, uint8_t) override {}
    uint32_t getOutputPins(uint32_t) override { return 0xFF; }

    /// Whether write() is also to be called for kTriggerAddress.
    virtual bool watchesTrigger() const { return false; }
    virtual bool holdsBus() const { return false; }
    /// Drops a transfer, because the machine that it was working on has gone.
    virtual void abandonBus() {}
    /// Whether it turned down the state that it was last given.
    virtual bool refusedState() const { return false; }

protected:
    /// Sixteen registers repeat throughout the window.
    static constexpr uint32_t kLastRegister = 15;
    uint32_t registerAt(uint32_t address) const { return (address - getStart()) & kLastRegister; }

private:
    friend class ExpansionPort;

    ExpansionPort* port_ = nullptr;
};

}  // namespace zelk
