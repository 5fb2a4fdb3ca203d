#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "c64/line_state.hpp"
#include "framework/device.hpp"

namespace zelk {

/// A listener on the serial bus. Levels are true when released.
class IIEC {
public:
    virtual void setConnectionId(int connection) = 0;
    /// The levels as the listeners see them, which have a change of the computer's only from the cycle after it.
    /// Also called for the listener's own changes. It may change lines in turn, and may be told the same levels twice.
    virtual void onLinesChanged(int sourceConnection, bool atn, bool clock, bool data) = 0;
    /// The computer changed ATN, which the listener's logic (not its processor) answers at once.
    virtual void onAtnChanged(bool atn) = 0;
    /// The computer has set outputs that the listeners have not heard yet, so a listener's next cycles have to begin
    /// with SerialBus::catchUp(). A listener may leave that out only while nothing waits (SerialBus::isWaiting()),
    /// and this is how it learns that something does.
    virtual void onChangeWaiting() {}
    /// The bus took the listener's outputs from elsewhere (a loaded state), so they may no longer be what the
    /// listener last set.
    virtual void onOutputsReplaced() {}

protected:
    ~IIEC() = default;
};

/// The lines ATN, CLOCK and DATA. The computer is connection 0 and polls them; the drives are 1 to 4 and are told.
/// As on the machine, each side sees the other's change from the next cycle on. The computer, clocked before the
/// drives, polls what they changed in the cycle before; what it changes in cycle n reaches the listeners when the
/// first of them starts a cycle after n, whichever order the clock runs them in. Only the computer sees its own
/// outputs at once, and the drives' ATN gates. Telling the drives at once would make the round trip computer, drive,
/// computer a cycle shorter than on the machine.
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

    /// The computer's cycle, which setCPULines() takes as that of the change. By default it is the one that
    /// setCycle() gave. The computer points it at its processor's instead: only the processor's writes change the
    /// lines, and the processor takes on its cycle before anything else in it, so the count is never behind.
    void setCycleSource(const uint32_t* cycle) { cycleSource_ = cycle ? cycle : &cycle_; }
    void setCycle(uint32_t cycle) { cycle_ = cycle; }
    void setCPULines(uint32_t value);
    /// The computer polls the lines far more often than they change, so what it sees is worked out at each change
    /// (updateCPULines) and only read here. Every change of a line or of a connection's switch goes through this
    /// class and ends by working it out again, so it is always what the lines show now, in the same cycle.
    uint32_t getCPULines() const { return cpuLines_; }
    /// Each listener calls it before its cycle: whatever the computer changed in an earlier cycle reaches the
    /// listeners now.
    void catchUp(uint32_t cycle) {
        if (pending_ && cycle != changeCycle_) passOn();
    }
    /// Whether the computer has set outputs that the listeners have not heard yet.
    bool isWaiting() const { return pending_; }
    /// ATN as it is now, for a listener's logic. Only the computer drives it.
    bool getAtnLevel() const { return atn_.getBusLevel(); }

    /// Whether an output that is set as it was still shows in the trace. Otherwise setting it changes nothing.
    bool tracesKeptOutputs() const { return trace().isOn(Module::Serial, TraceLevel::Verbose); }

    // These give the level that the line took.
    bool setClockLine(int connection, bool released) {
        if (isKept(clock_, connection, released)) [[likely]] {
            return clock_.getBusLevel();
        }
        return setLine(clock_, heard_[1], "Clock", connection, released);
    }
    bool setDataLine(int connection, bool released) {
        if (isKept(data_, connection, released)) [[likely]] {
            return data_.getBusLevel();
        }
        return setLine(data_, heard_[2], "Data", connection, released);
    }

    /// Loading tells nobody: the drives' own states hold what they knew.
    void describeState(StateArchive& state) override;

private:
    static constexpr int kComputer = 0;

    using Levels = std::array<bool, 3>;

    /// kComputer when the listener is not attached.
    int connectionOf(const IIEC* listener) const;
    std::array<LineState*, 3> lines() { return {&atn_, &clock_, &data_}; }
    /// The slots of the connections handed out so far: those past them have never held a listener.
    std::span<IIEC* const> attached() const { return {listeners_.data(), static_cast<size_t>(attachments_)}; }
    /// An output that stays as it was changes no line and tells nobody, so only a trace line would show that it was
    /// set at all.
    bool isKept(const LineState& line, int connection, bool released) const {
        return line.getLevel(connection) == released && !tracesKeptOutputs();
    }
    /// `heard` is the computer's output on the line as the listeners have it.
    bool setLine(LineState& line, bool heard, const char* name, int connection, bool released);
    void updateCPULines() {
        cpuLines_ = (data_.getBusLevel() ? kDataIn : 0) | (clock_.getBusLevel() ? kClockIn : 0) |
                    (data_.getLevel(kComputer) ? 0 : kDataOut) | (clock_.getLevel(kComputer) ? 0 : kClockOut) |
                    (atn_.getLevel(kComputer) ? 0 : kAtnOut);
    }
    void releaseLines(int connection);
    Levels computerOutputs() const {
        return {atn_.getLevel(kComputer), clock_.getLevel(kComputer), data_.getLevel(kComputer)};
    }
    /// The lines as the listeners see them, with the computer's outputs as they have them.
    Levels levelsHeard() const {
        return {atn_.getBusLevelWith(kComputer, heard_[0]), clock_.getBusLevelWith(kComputer, heard_[1]),
                data_.getBusLevelWith(kComputer, heard_[2])};
    }
    /// Tells the listeners of the computer's outputs, if they have not heard them yet.
    void passOn();
    /// Runs the change, and tells the listeners if the lines that they see changed with it.
    template <class Change>
    void notifyIfHeard(int source, Change&& change) {
        const Levels before = levelsHeard();
        change();
        if (levelsHeard() != before) notifyDevices(source);
    }
    void notifyDevices(int source);
    /// Works out whether the listeners have all heard the computer's outputs, and tells them if they have not.
    void updateWaiting();

    LineState atn_;
    LineState clock_;
    LineState data_;
    std::array<IIEC*, kMaxListeners> listeners_{};
    int attachments_ = 0;
    Levels heard_{true, true, true};  ///< the computer's ATN, CLOCK and DATA outputs as the listeners have them
    bool pending_ = false;            ///< they differ from its outputs
    uint32_t cycle_ = 0;
    const uint32_t* cycleSource_ = &cycle_;
    uint32_t changeCycle_ = 0;  ///< the computer's cycle when it last set its outputs
    uint8_t cpuLines_ = 0;      ///< what getCPULines() gives
};

}  // namespace zelk
