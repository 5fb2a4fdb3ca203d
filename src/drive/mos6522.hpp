#pragma once

#include <cstdint>
#include <string_view>

#include "c64/shared_countdown.hpp"
#include "framework/device.hpp"

namespace zelk {

enum class ViaRegister : uint8_t {
    PortB,
    PortA,
    DirectionB,
    DirectionA,
    Timer1Low,
    Timer1High,
    Timer1LatchLow,
    Timer1LatchHigh,
    Timer2Low,
    Timer2High,
    Shift,
    AuxControl,
    PeripheralControl,
    InterruptFlags,
    InterruptEnable,
    PortAAgain,  ///< without handshake on the real chip
};

/// The Versatile Interface Adapter, as far as a 1541 uses it: two ports with two control lines each, two timers and
/// an interrupt line. The shift register only stores its byte.
class MOS6522 final : public NativeDevice {
public:
    enum PinGroup : uint32_t { kPortA, kCA1, kCA2, kPortB, kCB1, kCB2 };

    MOS6522(std::string_view name, uint32_t start, uint32_t end, uint32_t sourceMask, TraceContext* trace)
        : NativeDevice(name, start, end, sourceMask, trace) {
        ownCountdown_.chips_[0] = this;
        updatePortFlags();
    }

    /// Loading drives no pin and leaves the interrupt line alone: those at the other end have their own states.
    void describeState(StateArchive& state) override;

    /// The sixteen registers repeat through whatever range the chip is mapped to.
    uint8_t read(uint32_t address) override { return readRegister(registerAt(address)); }
    void write(uint32_t address, uint8_t value) override { writeRegister(registerAt(address), value); }
    const char* getAddressDescription(uint32_t address, bool forWrite) const override;

    uint8_t readRegister(ViaRegister reg);
    void writeRegister(ViaRegister reg, uint8_t value);

    /// Also clocks a chip that shares this one's countdown. One that shares another's is clocked only with that.
    void clock() override { ownCountdown_.clock(); }
    /// From now on this chip is clocked with `first`, and its events come after those of `first` in a cycle.
    void shareCountdown(MOS6522& first);

    void setInputPins(uint32_t group, uint8_t value, uint8_t mask) override;
    /// Port B's inputs, as setInputPins(kPortB) sets them.
    void setPortBInput(uint8_t value, uint8_t mask) {
        countPulse(value, mask);
        setPortInput(b_, value, mask);
    }
    /// CA1 alone, as setInputPins(kCA1) sets it.
    void setCA1Input(bool level) {
        if (isCA1Edge(level)) [[unlikely]] {
            return takeCA1Edge(samplePort(a_));
        }
        a_.c1 = level;
    }
    /// Whether CA1 going to `level` is an edge to the active level, which latches port A. Only such an edge needs to
    /// know what the wiring puts on port A: it goes to takeCA1Edge() with that, as getInput() would give it, and any
    /// other level to setCA1Input().
    bool isCA1Edge(bool level) const {
        return level == (pcr_ & 1) && level != a_.c1;  // bit 0 of the PCR: which edge of CA1 counts
    }
    void takeCA1Edge(uint8_t portA);
    uint32_t getOutputPins(uint32_t group) override;

    /// What the wiring puts on a port, as its getInput() would give it. A port is read far more often than anything
    /// else is asked of the wiring, so a wiring that has the answer at hand may give it this way of its own, past the
    /// device callback.
    using PortSource = uint8_t (*)(void* context);
    void setPortSource(PinGroup port, PortSource source, void* context) {
        Side& side = port == kPortA ? a_ : b_;
        side.source = source;
        side.sourceContext = context;
    }
    /// Where a port's outputs go, with the levels and the pins that are driven, in place of the device callback's
    /// onOutputChanged(). A port is written far more often than anything else is told to the wiring, so a wiring may
    /// take it this way of its own. Every change of the port's outputs goes there, and nothing else does.
    using PortSink = void (*)(void* context, uint8_t value, uint8_t mask);
    void setPortSink(PinGroup port, PortSink sink, void* context) {
        Side& side = port == kPortA ? a_ : b_;
        side.sink = sink;
        side.sinkContext = context;
    }

private:
    static constexpr int32_t kMaxCount = 0xFFFF;
    static constexpr uint8_t kPB6 = 0x40;

    enum Flag : uint8_t {
        kFlagCA2 = 0x01,
        kFlagCA1 = 0x02,
        kFlagCB2 = 0x08,
        kFlagCB1 = 0x10,
        kFlagTimer2 = 0x20,
        kFlagTimer1 = 0x40,
        kFlagAny = 0x80,
    };
    enum AuxBit : uint8_t {
        kLatchA = 0x01,
        kLatchB = 0x02,
        kTimer2CountsPulses = 0x20,
        kTimer1FreeRuns = 0x40,
        kTimer1DrivesPB7 = 0x80,
    };

    /// What a side's second control line does, by its three bits of the PCR.
    enum class C2Mode : uint8_t {
        FallingInput,
        IndependentFallingInput,
        RisingInput,
        IndependentRisingInput,
        Handshake,
        Pulse,
        Low,
        High,
    };

    /// All in which the sides A and B differ.
    struct Traits {
        char letter;
        PinGroup portGroup, c2Group;
        Flag c1Flag, c2Flag;
        AuxBit latch;
        int pcrShift;
        const char *portSignal, *fixedSignal, *readySignal, *takenSignal, *pulsedSignal;
    };
    static const Traits kTraitsA;
    static const Traits kTraitsB;

    /// A port and its two control lines.
    struct Side {
        const Traits& traits;
        uint8_t input = 0;
        uint8_t output = 0;
        uint8_t direction = 0;
        bool c1 = false;
        bool c2 = false;        // the last input, or the driven level
        uint8_t portFlags = 0;  ///< the flags that reading or writing the port clears, which the PCR chooses
        PortSource source = nullptr;
        void* sourceContext = nullptr;
        PortSink sink = nullptr;
        void* sinkContext = nullptr;
    };

    ViaRegister registerAt(uint32_t address) const { return static_cast<ViaRegister>((address - getStart()) & 15); }

    uint8_t samplePort(const Side& side);
    [[gnu::noinline]] uint8_t askWiring(const Side& side);
    uint8_t readPort(const Side& side);
    [[gnu::noinline]] uint8_t readPortClearingFlags(const Side& side);
    /// What a read of the port gives: the latched input, or what the wiring puts on it now.
    uint8_t portLevels(const Side& side) { return acr_ & side.traits.latch ? side.input : samplePort(side); }
    void writePort(Side& side, uint8_t value);
    void writeDirection(Side& side, uint8_t value);
    void drivePort(const Side& side);
    /// Tells the port's sink, or else the device callback, of the port's outputs.
    void notifyPort(const Side& side, const char* signalName, uint8_t value, uint8_t mask);
    static void setPortInput(Side& side, uint8_t value, uint8_t mask) {
        side.input = (side.input & ~mask) | (value & mask);
    }

    C2Mode c2Mode(const Traits& traits) const { return static_cast<C2Mode>(pcr_ >> (traits.pcrShift + 1) & 7); }
    C2Mode c2Mode(const Side& side) const { return c2Mode(side.traits); }
    uint8_t flagsClearedByPort(const Side& side) const;
    void updatePortFlags() {
        a_.portFlags = flagsClearedByPort(a_);
        b_.portFlags = flagsClearedByPort(b_);
    }
    void writePcr(uint8_t value);
    void driveC2(Side& side, bool level, const char* signalName);
    bool isActiveC1Level(const Side& side) const { return pcr_ >> side.traits.pcrShift & 1; }
    void setC1Input(Side& side, bool level);
    void takeC1Edge(Side& side, const Traits& traits, uint8_t input);
    void setC2Input(Side& side, bool level);

    friend class SharedCountdown<MOS6522>;
    /// The cycle in which the timers underflow or a pulse ends, and the cycle after anything settled them.
    void clockEvent();
    int32_t countQuietCycles() const;
    /// Takes the next so many cycles as quiet ones.
    void plan(int32_t quiet);
    void settle();
    /// Counts off the cycles since the counters were last up to date, and plans nothing.
    void catchUp();
    /// A timer is read without bringing the chip up to date: the plan stands, and the counter is worked out from the
    /// quiet cycles since the last update. Only a read that clears a flag changes the chip. It brings the counters up
    /// to date and plans again at once rather than after a stepped cycle, which would only count, since planning
    /// takes as quiet no more cycles than the timers have left. A low byte's read clears the timer's flag, and only a
    /// flag that is set takes the way out of line.
    template <uint8_t kFlag>
    uint8_t readTimerLow() {
        if (ifr_ & kFlag) [[unlikely]] {
            return readTimerLowClearing(kFlag);
        }
        return static_cast<uint8_t>(kFlag == kFlagTimer1 ? counter1Now() : counter2Now());
    }
    [[gnu::noinline]] uint8_t readTimerLowClearing(uint8_t flag);
    /// The counters as countDown() would bring them up to date now.
    int32_t elapsedCycles() const { return updatedAt_ - countdown_->left(); }
    uint32_t counter1Now() const { return static_cast<uint32_t>(counter1_) - elapsedCycles(); }
    uint32_t counter2Now() const { return acr_ & kTimer2CountsPulses ? counter2_ : counter2_ - elapsedCycles(); }
    void countDown(int32_t cycles);

    int32_t timer1Latch() const { return timer1LatchHigh_ << 8 | timer1LatchLow_; }
    void startTimer1(uint8_t high);
    void startTimer2(uint8_t high);
    void timer1Underflow();
    void timer2Underflow(int32_t nextCount);
    void countPulse(uint8_t value, uint8_t mask) {
        const uint8_t fallingInputs = mask & ~b_.direction & b_.input & ~value;
        if ((acr_ & kTimer2CountsPulses) && (fallingInputs & kPB6) && --counter2_ < 0) [[unlikely]] {
            timer2Underflow(kMaxCount);
        }
    }

    void setFlags(uint8_t flags);
    void clearFlags(uint8_t flags);
    void clearFlagsByRead(uint8_t flags);
    void updateInterrupt();

    // Cycles in which the counters only count are not stepped. They are taken off in one go, when they are over or
    // when the timers' registers are used. Two chips may share the count of such cycles (see SharedCountdown).
    SharedCountdown<MOS6522> ownCountdown_;
    SharedCountdown<MOS6522>* countdown_ = &ownCountdown_;
    int updatedAt_ = 0;  ///< the count when the counters were last up to date
    int dueAt_ = -1;     ///< the count in the cycle of the next event

    int32_t counter1_ = 0;
    int32_t counter2_ = 0;
    uint8_t acr_ = 0;
    uint8_t pcr_ = 0;
    uint8_t ier_ = 0;
    uint8_t ifr_ = 0;
    uint8_t shift_ = 0;
    uint8_t timer1LatchLow_ = 0;
    uint8_t timer1LatchHigh_ = 0;
    uint8_t timer2LatchLow_ = 0;
    Side a_{kTraitsA};
    Side b_{kTraitsB};

    /// Keys of the saved state that the emulation does not use.
    struct {
        uint8_t t1ch = 0, t2cl = 0, t2ch = 0;
        bool pb7State = false;
    } carried_;
};

}  // namespace zelk
