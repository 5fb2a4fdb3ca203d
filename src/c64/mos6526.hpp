#pragma once

#include <array>
#include <cstdint>

#include "c64/cia_timer.hpp"
#include "c64/shared_countdown.hpp"
#include "c64/time_of_day.hpp"
#include "framework/device.hpp"

namespace zelk {

enum class CiaRegister : uint8_t {
    PortA,
    PortB,
    DirectionA,
    DirectionB,
    TimerALow,
    TimerAHigh,
    TimerBLow,
    TimerBHigh,
    Tenths,
    Seconds,
    Minutes,
    Hours,
    SerialData,
    Interrupts,
    ControlA,
    ControlB,
};

class MOS6526;

using CiaCountdown = SharedCountdown<MOS6526>;

/// The Complex Interface Adapter: two ports, two timers, a time of day, and the interrupt that they share. It always
/// raises IRQ; the board decides where that goes.
///
/// In nearly every cycle the chip only counts. It works out how many such cycles lie ahead, lets clock() tick them
/// off, and brings its counters up to date when the next event comes or somebody looks at them. Two chips may share
/// the count of such cycles (see CiaCountdown).
class MOS6526 final : public NativeDevice {
public:
    enum PinGroup : uint32_t { kPortA = 1, kPortB = 2 };

    MOS6526(std::string_view name, uint32_t start, uint32_t end, uint32_t sourceMask, TraceContext* trace);

    /// Reports no change of the ports.
    void reset();

    /// Also clocks a chip that shares this one's countdown. One that shares another's is clocked only with that.
    void clock() override { ownCountdown_.clock(); }
    /// From now on this chip is clocked with `first`, and its events come after those of `first` in a cycle.
    void shareCountdown(MOS6526& first);

    uint8_t read(uint32_t address) override { return readRegister(registerAt(address)); }
    void write(uint32_t address, uint8_t value) override { writeRegister(registerAt(address), value); }
    uint8_t readRegister(CiaRegister index);
    void writeRegister(CiaRegister index, uint8_t value);
    const char* getAddressDescription(uint32_t address, bool forWrite) const override;

    void setInputPins(uint32_t group, uint8_t value, uint8_t mask) override;
    uint32_t getOutputPins(uint32_t group) override;
    /// What the wiring's IDeviceCallback::applyInputs gives for port A, for a wiring that has every source of it at
    /// hand. A program polls the serial bus through CIA 2's port A far more often than anything else reads a port,
    /// so the chip calls this straight, with no round through the device callback. Only the chip's own wiring, which
    /// stays its device callback, hands it over, and it must answer as its applyInputs does.
    using PortAnswer = uint8_t (*)(const void* wiring, uint32_t levels);
    void answerPortAWith(PortAnswer answer, const void* wiring) {
        portAAnswer_ = answer;
        portAWiring_ = wiring;
    }
    void setNTSC(bool ntsc) override;

    /// Loading reports nothing and leaves the interrupt line alone: the other chips' states hold their side.
    void describeState(StateArchive& state) override;

private:
    static constexpr uint32_t kRegisters = 16;

    enum Interrupt : uint8_t { kTimerA = 0x01, kTimerB = 0x02, kAlarm = 0x04, kAllSources = 0x1F, kRaised = 0x80 };
    enum class TimerBInput : uint8_t { Cycles, CntEdges, TimerA, TimerAWhileCnt };

    struct Port {
        uint8_t latch = 0;
        uint8_t direction = 0;  ///< 1 for an output
    };

    CiaRegister registerAt(uint32_t address) const { return CiaRegister((address - getStart()) % kRegisters); }

    [[gnu::noinline]] uint8_t readOtherRegister(CiaRegister index);
    uint8_t readCounter(const CiaTimer& timer, char letter);
    void writeCounting(CiaRegister index, uint8_t value);
    void writeControlA(uint8_t value);
    void writeControlB(uint8_t value);
    void loadTimerA();
    void stopTimerA();
    void startTimerB();
    void stopTimerB();

    uint8_t readInterrupts();
    void raise(Interrupt source);
    void updateInterrupt();

    bool timerACountsCycles() const { return timerA_.running && !timerACountsCnt_; }
    bool timerBCountsCycles() const { return timerB_.running && timerBInput_ == TimerBInput::Cycles; }
    /// Applies the quiet cycles that have passed. Whatever reads or changes a counter calls this first.
    void catchUp();
    /// Finds the next event. Whatever changes when that comes calls this last.
    void plan();
    friend class SharedCountdown<MOS6526>;
    void clockEvent();
    void stepTimerA();
    void stepTimerB();

    CiaCountdown ownCountdown_;
    CiaCountdown* countdown_ = &ownCountdown_;
    int updatedAt_ = 0;  ///< the count when the counters were last up to date
    int dueAt_ = 0;      ///< the count in the cycle of the next event

    Port portA_;
    Port portB_;
    PortAnswer portAAnswer_ = nullptr;
    const void* portAWiring_ = nullptr;
    CiaTimer timerA_;
    CiaTimer timerB_;
    TimeOfDay timeOfDay_;

    bool timerACountsCnt_ = false;
    TimerBInput timerBInput_ = TimerBInput::Cycles;
    bool tenthsSetAlarm_ = false;

    uint8_t enabledInterrupts_ = 0;
    uint8_t pendingInterrupts_ = 0;
    bool irqLine_ = false;

    // Nothing is wired to SP, CNT or the mains input, so these are only stored.
    uint8_t serialData_ = 0;
    bool serialOutput_ = false;
    bool spLevel_ = false;
    bool cntLevel_ = false;
    bool mains50Hz_ = true;
};

}  // namespace zelk
