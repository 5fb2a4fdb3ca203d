/*
 * Emulates the chip's registers, ports, timers and interrupt while doing work in few cycles.
 * catchUp() applies the cycles that have passed since the counters were last exact, and plan()
 * works out from them when the next event is due. Code that changes the counting stands between
 * these two calls. At an event, clockEvent() steps the counters singly, and an underflow or alarm
 * goes through raise() to updateInterrupt(), which drives the interrupt line.
 */
#include "c64/mos6526.hpp"

#include <algorithm>
#include <array>

namespace zelk {
namespace {

// The control bits beyond those of CiaTimer.
enum ControlA : uint8_t { kCountCnt = 0x20, kSerialOutput = 0x40, kMains50Hz = 0x80 };
// The two input bits, shifted down, are the number of a TimerBInput.
enum ControlB : uint8_t { kInputBits = 0x60, kSetAlarm = 0x80 };
constexpr int kInputShift = 5;

// In a write to the interrupt register, says whether the other bits that are set enable or disable
// their sources.
constexpr uint8_t kEnableSources = 0x80;
// The port B pins on which the timers can show an underflow.
constexpr uint8_t kTimerAPin = 0x40;
constexpr uint8_t kTimerBPin = 0x80;

constexpr const char* kPortAName = "Dataport A";
constexpr const char* kPortBName = "Dataport B";

// Indexed by the offset from the start address, so the order must stay that of CiaRegister.
constexpr std::array kDescriptions = {
    kPortAName,        kPortBName,           "Portdirection A", "Portdirection B", "LO Time A Value", "HI Time A Value",
    "LO Time B Value", "HI Time B Value",    "Clock 10seconds", "Clock seconds",   "Clock minutes",   "Clock hours",
    "Serial shift",    "Set Interrupt mask", "Timer A control", "Timer B control",
};

}  // namespace

MOS6526::MOS6526(std::string_view name, uint32_t start, uint32_t end, uint32_t sourceMask, TraceContext* trace)
    : NativeDevice(name, start, end, sourceMask, trace) {
    // Comes before reset(), which already plans an event with this countdown.
    ownCountdown_.chips_[0] = this;
    reset();
}

// `first` must outlive this chip, which from now on points to its countdown. There is one place
// for a guest, so a countdown takes one chip besides its own.
void MOS6526::shareCountdown(MOS6526& first) {
    // updatedAt_ is a count of the old countdown and means nothing in the new one. The cycles
    // passed are therefore applied before the switch, and plan() then takes a fresh count.
    catchUp();
    ownCountdown_.chips_[0] = nullptr;
    countdown_ = first.countdown_;
    countdown_->chips_[1] = this;
    plan();
}

// Needs no catchUp(), because the counters are replaced and plan() starts a new count. The wiring
// and a shared countdown stay.
void MOS6526::reset() {
    portA_ = portB_ = {};
    timerA_ = timerB_ = {};
    timeOfDay_.reset();
    timerBInput_ = TimerBInput::Cycles;
    timerACountsCnt_ = tenthsSetAlarm_ = serialOutput_ = spLevel_ = cntLevel_ = irqLine_ = false;
    enabledInterrupts_ = pendingInterrupts_ = serialData_ = 0;
    mains50Hz_ = true;
    plan();
    // Tells the board directly: with irqLine_ already false, updateInterrupt() would see no change
    // and leave an asserted line up.
    if (IInterruptLines* lines = getInterruptLines()) lines->clearIRQ(getSourceMask(), getName());
}

void MOS6526::setNTSC(bool ntsc) {
    // The cycles so far still belong to the old setting.
    catchUp();
    timeOfDay_.setNTSC(ntsc);
    plan();
}

// Registers

uint8_t MOS6526::readRegister(CiaRegister index) {
    // A program polls the serial bus through CIA 2's port A, so the ports are spared the registers that the rest
    // must save.
    if (index == CiaRegister::PortA) return getOutputPins(kPortA);
    if (index == CiaRegister::PortB) return getOutputPins(kPortB);
    return readOtherRegister(index);
}

uint8_t MOS6526::readOtherRegister(CiaRegister index) {
    using enum CiaRegister;
    switch (index) {
        case PortA: return getOutputPins(kPortA);
        case PortB: return getOutputPins(kPortB);
        case DirectionA: return portA_.direction;
        case DirectionB: return portB_.direction;
        // The two halves of a counter are read separately and nothing is latched, so the counter
        // can move on between the two reads.
        case TimerALow: return readCounter(timerA_, 'A');
        case TimerAHigh: catchUp(); return timerA_.counter >> 8;
        case TimerBLow: return readCounter(timerB_, 'B');
        case TimerBHigh: catchUp(); return timerB_.counter >> 8;
        case Tenths: return timeOfDay_.readTenths();
        case Seconds: return timeOfDay_.readSeconds();
        case Minutes: return timeOfDay_.readMinutes();
        case Hours: return timeOfDay_.readHours();
        case SerialData: return serialData_;
        case Interrupts: return readInterrupts();
        // The load bit acts once, at the write, and reads back as 0.
        case ControlA: return timerA_.control & ~CiaTimer::kLoad;
        case ControlB: return timerB_.control & ~CiaTimer::kLoad;
    }
    // registerAt() gives 0 to 15, and the switch has a case for each of these.
    return kUnmappedByte;
}

uint8_t MOS6526::readCounter(const CiaTimer& timer, char letter) {
    catchUp();
    const uint8_t low = timer.counter;
    ZELK_DEBUG(trace(), Module::Cia, "%s: Read Timer %c at %d with L:%d", getName(), letter, timer.counter, low);
    return low;
}

void MOS6526::writeRegister(CiaRegister index, uint8_t value) {
    using enum CiaRegister;
    switch (index) {
        // The latch changes first, so whoever is notified and asks for the pins finds the new
        // level. The direction goes along as the mask.
        case PortA: portA_.latch = value; return notifyOutput(kPortAName, kPortA, portA_.latch, portA_.direction);
        case PortB: portB_.latch = value; return notifyOutput(kPortBName, kPortB, portB_.latch, portB_.direction);
        case DirectionA:
            portA_.direction = value;
            return notifyOutput("Dataport Direction A", kPortA, portA_.latch, portA_.direction);
        case DirectionB:
            portB_.direction = value;
            return notifyOutput("Dataport Direction B", kPortB, portB_.latch, portB_.direction);
        case SerialData: serialData_ = value; return;
        case Interrupts:
            // 0x81 enables timer A and leaves the rest alone, 0x01 disables it, and 0x7F disables
            // all sources.
            if (value & kEnableSources) {
                enabledInterrupts_ |= value & kAllSources;
            } else {
                enabledInterrupts_ &= ~value;
            }
            // A source that was already pending can assert the line at once when it is enabled,
            // and disabling one can release it.
            return updateInterrupt();
        default:
            // The remaining registers affect counting. The cycles up to now are applied under the
            // old settings, and plan() then looks for the next event under the new ones.
            catchUp();
            writeCounting(index, value);
            return plan();
    }
}

// Call it between catchUp() and plan(). A write to a timer byte replaces that half of the latch
// and leaves the counter alone: with a latch of 0x12FF, writing 0x34 to the low byte gives 0x1234.
void MOS6526::writeCounting(CiaRegister index, uint8_t value) {
    const auto setLow = [value](CiaTimer& timer) { timer.latch = (timer.latch & 0xFF00) | value; };
    const auto setHigh = [value](CiaTimer& timer) { timer.latch = (timer.latch & 0x00FF) | value << 8; };
    using enum CiaRegister;
    switch (index) {
        case TimerALow:
            setLow(timerA_);
            ZELK_DEBUG(trace(), Module::Cia, "%s: Write Timer A Latch-L at %d with L:%d", getName(), timerA_.counter,
                       timerA_.latch);
            return;
        case TimerAHigh:
            setHigh(timerA_);
            ZELK_DEBUG(trace(), Module::Cia, "%s: Write Timer A Latch-H at %d with H:%d", getName(), timerA_.counter,
                       value << 8);
            return;
        case TimerBLow: return setLow(timerB_);
        case TimerBHigh: return setHigh(timerB_);
        case Tenths: return timeOfDay_.writeTenths(value, tenthsSetAlarm_);
        case Seconds: return timeOfDay_.writeSeconds(value);
        case Minutes: return timeOfDay_.writeMinutes(value);
        case Hours: return timeOfDay_.writeHours(value);
        case ControlA: return writeControlA(value);
        case ControlB: return writeControlB(value);
        default: return;
    }
}

const char* MOS6526::getAddressDescription(uint32_t address, bool forWrite) const {
    // The subtraction is unsigned, so an address below the start wraps to a large number and gets
    // null as well. Unlike registerAt(), this does not repeat the registers beyond the first 16.
    if (address - getStart() >= kRegisters) return nullptr;
    if (registerAt(address) == CiaRegister::Interrupts && !forWrite) return "Get Interrupt mask and clear";
    return kDescriptions[address - getStart()];
}

// Ports

uint32_t MOS6526::getOutputPins(uint32_t group) {
    // With direction 0x0F and latch 0x05 the low byte of the levels is 0xF5: the four inputs read
    // high. The inversion also sets the bits above the port's eight, which the mask below removes.
    const Port& port = group == kPortA ? portA_ : portB_;
    // Inputs are pulled up.
    const uint32_t levels = port.latch | ~port.direction;
    // Takes the place of queryInput() for port A once the wiring has handed over its function.
    if (group == kPortA && portAAnswer_) return portAAnswer_(portAWiring_, levels);
    return queryInput(group == kPortA ? kPortA : kPortB, levels) & 0xFF;
}

// Stores nothing in the port: the value is passed on as a notification, with `mask` naming the
// pins it is about.
void MOS6526::setInputPins(uint32_t group, uint8_t value, uint8_t mask) {
    if (group != kPortA && group != kPortB) throw PinError("No pin for device");
    notifyOutput(group == kPortA ? kPortAName : kPortBName, group, value, mask);
}

// Timer control

void MOS6526::writeControlA(uint8_t value) {
    if (value != timerA_.control) {
        ZELK_VERBOSE(trace(), Module::Cia, "%s: Control Timer A: %s %s %s", getName(),
                     value & CiaTimer::kOneShot ? "StopAtUnderlow" : "Continues",
                     value & CiaTimer::kStart ? "Start" : "Stop", value & CiaTimer::kLoad ? "LoadLatch" : "");
    }
    timerA_.setControl(value);
    // A load works on a stopped timer too. It comes before the start below, so the trace there
    // shows the loaded counter.
    if (value & CiaTimer::kLoad) loadTimerA();
    // Nothing drives CNT, so a timer A that counts it stands still: neither catchUp() nor
    // clockEvent() advances it.
    timerACountsCnt_ = value & kCountCnt;
    serialOutput_ = value & kSerialOutput;
    mains50Hz_ = value & kMains50Hz;

    // Stopping an idle timer is passed over, which also keeps it out of the trace. A start, by
    // contrast, is carried out even if the timer runs.
    if (!(value & CiaTimer::kStart)) {
        if (timerA_.running) stopTimerA();
        return;
    }
    if (timerA_.running) {
        ZELK_VERBOSE(trace(), Module::Cia, "%s: Timer A restart with %d at %d", getName(), timerA_.latch,
                     timerA_.counter);
    } else {
        ZELK_INFO(trace(), Module::Cia, "%s: Timer A start with %d at %d", getName(), timerA_.latch, timerA_.counter);
    }
    timerA_.start();
}

void MOS6526::loadTimerA() {
    ZELK_VERBOSE(trace(), Module::Cia, "%s: Timer A latch[%d] load at ", getName(), timerA_.latch);
    timerA_.load();
}

// The counter must be up to date, since the trace gives the value at which it stopped.
void MOS6526::stopTimerA() {
    timerA_.stop();
    ZELK_INFO(trace(), Module::Cia, "%s: Timer A stop at %d", getName(), timerA_.counter);
}

void MOS6526::writeControlB(uint8_t value) {
    timerB_.setControl(value);
    ZELK_VERBOSE(trace(), Module::Cia, "%s: Control Timer B", getName());
    if (value & CiaTimer::kLoad) {
        ZELK_VERBOSE(trace(), Module::Cia, "%s: Timer B latch[%d] load", getName(), timerB_.latch);
        timerB_.load();
    }
    // Writing 0x41 gives 2, so timer B counts the underflows of timer A.
    timerBInput_ = TimerBInput((value & kInputBits) >> kInputShift);
    tenthsSetAlarm_ = value & kSetAlarm;

    if (value & CiaTimer::kStart) {
        startTimerB();
    } else if (timerB_.running) {
        stopTimerB();
    }
}

// Also runs when a repeating timer B underflows, not just at a write to its control register.
void MOS6526::startTimerB() {
    if (timerB_.running) {
        ZELK_VERBOSE(trace(), Module::Cia, "%s: Timer B restart with %d", getName(), timerB_.latch);
    } else {
        ZELK_INFO(trace(), Module::Cia, "%s: Timer B start with %d", getName(), timerB_.latch);
    }
    timerB_.start();
}

void MOS6526::stopTimerB() {
    timerB_.stop();
    ZELK_INFO(trace(), Module::Cia, "%s: Timer B stop", getName());
}

// Interrupts

uint8_t MOS6526::readInterrupts() {
    // Bit 7 tells whether the line is asserted. Timer A pending gives 0x81 if it is enabled and
    // 0x01 if not. The value is taken before the clearing below.
    const uint8_t value = pendingInterrupts_ | (irqLine_ ? kRaised : 0);
    // A peek must not acknowledge anything; a real read clears all sources and so releases the
    // line.
    if (!trace().isPeeking()) {
        pendingInterrupts_ = 0;
        updateInterrupt();
    }
    return value;
}

// The source is recorded even when disabled, so a program can poll for it.
void MOS6526::raise(Interrupt source) {
    pendingInterrupts_ |= source;
    updateInterrupt();
}

void MOS6526::updateInterrupt() {
    const bool asserted = enabledInterrupts_ & pendingInterrupts_;
    // The board hears of changes of the line, not of further sources while it is already asserted.
    if (asserted == irqLine_) return;
    irqLine_ = asserted;
    IInterruptLines* lines = getInterruptLines();
    // irqLine_ is kept without a board too, so bit 7 still reads right.
    if (!lines) return;
    if (asserted) {
        lines->setIRQ(getSourceMask(), getName());
    } else {
        lines->clearIRQ(getSourceMask(), getName());
    }
}

// Counting

void MOS6526::catchUp() {
    // The countdown runs downwards: 1000 at the last update and 990 now means 10 cycles. A second
    // call in the same cycle applies none. The skip stays within the quiet cycles that plan()
    // found, so no underflow is passed over.
    const int cycles = updatedAt_ - countdown_->left();
    updatedAt_ = countdown_->left();
    if (timerACountsCycles()) timerA_.skip(cycles);
    if (timerBCountsCycles()) timerB_.skip(cycles);
    if (timeOfDay_.isRunning()) timeOfDay_.skip(cycles);
}

void MOS6526::plan() {
    // With nothing counting, an event with nothing to do keeps the count within range.
    constexpr int kLongestQuiet = 1 << 29;
    // The quiet stretch is the shortest among the counters that run on cycles. The others cannot
    // cause an event by themselves.
    int quiet = kLongestQuiet;
    if (timerACountsCycles()) quiet = std::min(quiet, timerA_.quietSteps());
    if (timerBCountsCycles()) quiet = std::min(quiet, timerB_.quietSteps());
    if (timeOfDay_.isRunning()) quiet = std::min(quiet, timeOfDay_.quietCycles());
    // Takes the present count as the new starting point, so cycles that catchUp() has not yet
    // applied would be lost here.
    updatedAt_ = countdown_->left();
    // With 99 quiet steps from a count of 1000 the event is due at 900, in the hundredth cycle.
    dueAt_ = updatedAt_ - quiet - 1;
    countdown_->settle();
}

// In the example of plan(), updatedAt_ goes from 1000 to 999 and the count is 900, so catchUp()
// applies the 99 quiet cycles. The steps below then make up the hundredth.
void MOS6526::clockEvent() {
    --updatedAt_;  // this cycle is not one of the quiet ones
    catchUp();
    if (!timerACountsCnt_) stepTimerA();
    // stepTimerA() steps timer B just for the inputs that follow timer A, so timer B takes at most
    // one step in an event.
    if (timerBInput_ == TimerBInput::Cycles) stepTimerB();
    if (timeOfDay_.step()) raise(kAlarm);
    // Comes last, because the steps may have loaded, started or stopped a timer.
    plan();
}

void MOS6526::stepTimerA() {
    if (!timerA_.step()) return;
    ZELK_VERBOSE(trace(), Module::Cia, "%s: Timer A underflow", getName());
    raise(kTimerA);
    if (timerA_.oneShot) {
        stopTimerA();
    } else {
        loadTimerA();
    }
    // cntLevel_ is low after a reset, and a loaded state is what can set it. Until then timer B
    // stands still with TimerAWhileCnt.
    if (timerBInput_ == TimerBInput::TimerA || (timerBInput_ == TimerBInput::TimerAWhileCnt && cntLevel_)) stepTimerB();
    // The mask limits the report to timer A's pin.
    if (timerA_.showsOnPortB) notifyOutput(kPortBName, kPortB, 0xFF, kTimerAPin);
}

void MOS6526::stepTimerB() {
    if (!timerB_.step()) return;
    ZELK_VERBOSE(trace(), Module::Cia, "%s: Timer B underflow", getName());
    raise(kTimerB);
    if (timerB_.oneShot) {
        stopTimerB();
    } else {
        startTimerB();  // with the delay of a start, so its period is two steps longer than timer A's
    }
    if (timerB_.showsOnPortB) notifyOutput(kPortBName, kPortB, 0xFF, kTimerBPin);
}

void MOS6526::describeState(StateArchive& state) {
    // Brings the counters up to date before they are saved. When loading, they are overwritten
    // afterwards.
    catchUp();
    timeOfDay_.describeState(state);
    timerA_.describeState(state, 'A');
    timerB_.describeState(state, 'B');
    state.field("IRQLine", irqLine_);
    state.field("IRQEnableMask", enabledInterrupts_, {0, kAllSources});
    state.field("IRQSetMask", pendingInterrupts_, {0, kAllSources});
    state.field("SPPinLevel", spLevel_);
    state.field("CountPinLevel", cntLevel_);
    state.field("SerialData", serialData_);
    state.field("PortADirections", portA_.direction);
    state.field("PortBDirections", portB_.direction);
    state.field("PortALatch", portA_.latch);
    state.field("PortBLatch", portB_.latch);
    state.field("TimerACountsCNTPin", timerACountsCnt_);
    state.field("ShiftRegisterDirectionOutut", serialOutput_);
    state.field("Clock50Hz", mains50Hz_);
    state.field("WriteTensOfSecRegSetsAlarm", tenthsSetAlarm_);
    // The bounds are those of the enum, 0 to 3.
    state.field("TimerBCounts", timerBInput_, {0, static_cast<int>(TimerBInput::TimerAWhileCnt)});
    // The due cycle is not saved but worked out again from the loaded counters.
    plan();
}

}  // namespace zelk
