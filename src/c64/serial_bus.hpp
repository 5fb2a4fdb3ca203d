#pragma once

#include <array>
#include <cstdint>

#include "c64/line_state.hpp"
#include "framework/device.hpp"

namespace zelk {

/// A listener on the serial bus. Levels are true when released.
class IIEC {
public:
    virtual void setConnectionId(int connection) = 0;
    /// Also called for the listener's own changes. It may change lines in turn, and may be told the same levels twice.
    virtual void onLinesChanged(int sourceConnection, bool atn, bool clock, bool data) = 0;

protected:
    ~IIEC() = default;
};

/// The lines ATN, CLOCK and DATA. The computer is connection 0 and polls them; the drives are 1 to 4 and are told.
class SerialBus final : public NativeDevice {
public:
    /// The bits of CIA 2's port A. An output that is set pulls its line low; an input is set while it is released.
    enum PortBit : uint8_t { kAtnOut = 0x08, kClockOut = 0x10, kDataOut = 0x20, kClockIn = 0x40, kDataIn = 0x80 };

    static constexpr int kMaxListeners = LineState::kMaxConnections - 1;

    explicit SerialBus(TraceContext* trace);

    /// The listener stays the caller's. Connection numbers are never handed out again, so a fifth is always refused.
    bool attachDevice(IIEC* listener);
    /// Releases whatever the listener pulled. False when it is not attached.
    bool detachDevice(IIEC* listener);
    /// For a listener whose loaded state names another connection, since the drives were attached in another order
    /// then. It changes places with whoever has that one. If this bus never handed it out, the listener stays and
    /// takes on its switch. Nobody is told of the outputs that it brings along.
    void restoreDevice(IIEC* listener, int savedConnection, bool clockOut, bool dataOut);
    /// A connection that is off has no say in the lines, but is still told of them.
    void setConnectionOff(int connection, bool off);

    void setCPULines(uint32_t value);
    uint32_t getCPULines() const;

    // These give the level that the line took.
    bool setClockLine(int connection, bool released) { return setLine(clock_, "Clock", connection, released); }
    bool setDataLine(int connection, bool released) { return setLine(data_, "Data", connection, released); }

    /// Loading tells nobody: the drives' own states hold what they knew.
    void describeState(StateArchive& state) override;

private:
    static constexpr int kComputer = 0;

    /// kComputer when the listener is not attached.
    int connectionOf(const IIEC* listener) const;
    std::array<LineState*, 3> lines() { return {&atn_, &clock_, &data_}; }
    bool setLine(LineState& line, const char* name, int connection, bool released);
    bool releaseLines(int connection);
    std::array<bool, 3> levels() const { return {atn_.getBusLevel(), clock_.getBusLevel(), data_.getBusLevel()}; }
    void notifyDevices(int source);

    LineState atn_;
    LineState clock_;
    LineState data_;
    std::array<IIEC*, kMaxListeners> listeners_{};
    int attachments_ = 0;
};

}  // namespace zelk
