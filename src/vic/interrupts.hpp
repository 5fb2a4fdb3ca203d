#pragma once

#include <cstdint>

#include "framework/device.hpp"

namespace zelk::vic {

// The sources, as the request and enable registers have them.
inline constexpr uint8_t kRasterIrq = 0x01;
inline constexpr uint8_t kBackgroundCollisionIrq = 0x02;
inline constexpr uint8_t kSpriteCollisionIrq = 0x04;
inline constexpr uint8_t kLightPenIrq = 0x08;
inline constexpr uint8_t kAllIrqs = 0x0F;

/// The request and enable registers, and the IRQ line of the chip that they belong to.
class Interrupts : Pinned {
public:
    Interrupts(TraceContext& trace, const NativeDevice& chip) : trace_(trace), chip_(chip) {}

    void reset();

    void request(uint8_t source);
    bool isRequested(uint8_t source) const { return requests_ & source; }
    bool anyEnabled(uint8_t sources) const { return enabled_ & sources; }

    uint8_t readRequests() const { return requests_ | kUnusedRequestBits; }
    uint8_t readEnabled() const { return enabled_ | kUnusedEnableBits; }
    void acknowledge(uint8_t value);
    void enable(uint8_t value);

    void describeState(StateArchive& state);

private:
    static constexpr uint8_t kAsserted = 0x80;
    static constexpr uint8_t kUnusedRequestBits = 0x70;
    static constexpr uint8_t kUnusedEnableBits = 0xF0;

    /// `cause` names the sources that a change of the line is recorded for.
    void updateIRQ(uint8_t cause);

    TraceContext& trace_;
    const NativeDevice& chip_;
    uint8_t requests_ = 0;
    uint8_t enabled_ = kUnusedEnableBits;
    uint8_t enableFlags_ = 0;
};

}  // namespace zelk::vic
