/*
 * Emulates a 6522 whose timers are not stepped cycle by cycle: a countdown calls clockEvent() when
 * something is due, and the cycles before it come off the counters in one go. catchUp() takes them
 * off, and plan() says how many more may pass unseen. Port accesses, control line edges and timer
 * underflows set or clear bits in the flag register, from which updateInterrupt() derives the
 * interrupt line. The PCR and ACR choose which edges count, which flags a port access clears and
 * how the timers run.
 */
#include "drive/mos6522.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace zelk {
namespace {

constexpr uint8_t kPB7 = 0x80;
// The seven real flags. Bit 7 is left out because updateInterrupt() derives it from them.
constexpr uint8_t kAllFlags = 0x7F;

}  // namespace

// clang-format off
const MOS6522::Traits MOS6522::kTraitsA = {
    'A', kPortA, kCA2, kFlagCA1, kFlagCA2, kLatchA, 0,
    "Port A.0-7", "PCR CA2 Fixed Output", "CA2 Data Ready", "CA2 Data Taken", "CA2 Data Taken (Pulsed)"};
// The shift of 4 puts side B's control bits in the upper half of the PCR: bit 4 is the CB1 edge
// and bits 5 to 7 are the CB2 mode.
const MOS6522::Traits MOS6522::kTraitsB = {
    'B', kPortB, kCB2, kFlagCB1, kFlagCB2, kLatchB, 4,
    "Port B.0-7", "PCR CB2 Fixed Output", "CB2 Data Ready", "CB2 Data Taken", "CB2 Data Taken (Pulsed)"};
// clang-format on

void MOS6522::describeState(StateArchive& state) {
    // The counters must be current before they are saved. On loading, this also has the next cycle
    // stepped, and that plans anew from the loaded values.
    settle();
    state.field("IER", ier_);
    state.field("IFR", ifr_);
    state.field("PCR", pcr_);
    // These masks are not saved but derived, so they have to follow the PCR.
    updatePortFlags();
    state.field("ACR", acr_);
    state.field("IRB", b_.input);
    state.field("ORB", b_.output);
    state.field("IRA", a_.input);
    state.field("ORA", a_.output);
    state.field("DDB", b_.direction);
    state.field("DDA", a_.direction);
    state.field("SR", shift_);
    state.field("T1CH", carried_.t1ch);
    state.field("T1LL", timer1LatchLow_);
    state.field("T1LH", timer1LatchHigh_);
    state.field("T2LL", timer2LatchLow_);
    state.field("T2CL", carried_.t2cl);
    state.field("T2CH", carried_.t2ch);
    state.field("CA1", a_.c1);
    state.field("CB1", b_.c1);
    state.field("CA2", a_.c2);
    state.field("CB2", b_.c2);
    state.field("Counter1", counter1_);
    // Counter 2 must not be negative, since countQuietCycles() uses it as the upper bound of a
    // clamp. Counter 1 may be.
    state.field("Counter2", counter2_, {0, kMaxCount});
    state.field("PB7state", carried_.pb7State);
}

const char* MOS6522::getAddressDescription(uint32_t address, bool forWrite) const {
    static constexpr std::array kNames = {"Dataport B",         "Dataport A",
                                          "Portdirection B",    "Portdirection A",
                                          "Timer 1 Low Latch",  "Timer 1 High Latch/Counter",
                                          "Timer 1 Low Latch",  "Timer 1 High Latch",
                                          "Timer 2 Low Latch",  "Timer 2 High Counter",
                                          "Shift Register",     "Aux Control",
                                          "Port Control",       "Interrupt Flags",
                                          "Interrupts Enabled", "Unused"};
    const uint32_t offset = address - getStart();
    // Only the first sixteen addresses have a name, although registerAt() repeats the registers
    // beyond them.
    if (offset >= kNames.size()) return nullptr;
    return forWrite && registerAt(address) == ViaRegister::InterruptFlags ? "Clear Interrupt mask" : kNames[offset];
}

uint8_t MOS6522::readRegister(ViaRegister reg) {
    using enum ViaRegister;
    switch (reg) {
        case PortB: return readPort(b_);
        case PortA:
        case PortAAgain: return readPort(a_);
        case DirectionB: return b_.direction;
        case DirectionA: return a_.direction;
        case Timer1Low: return readTimerLow<kFlagTimer1>();
        case Timer1High: return static_cast<uint8_t>(counter1Now() >> 8);
        case Timer2Low: return readTimerLow<kFlagTimer2>();
        case Timer2High: return static_cast<uint8_t>(counter2Now() >> 8);
        case Timer1LatchLow: return timer1LatchLow_;
        case Timer1LatchHigh: return timer1LatchHigh_;
        case Shift: return shift_;
        case AuxControl: return acr_;
        case PeripheralControl: return pcr_;
        case InterruptFlags: return ifr_;
        case InterruptEnable: return ier_ | kFlagAny;
    }
    return kUnmappedByte;
}

// Clearing timer 1's flag can end the idling that countQuietCycles() allows, so the old plan may
// reach too far and a new one is made. A peek must leave the chip as it is and only works out the
// value.
uint8_t MOS6522::readTimerLowClearing(uint8_t flag) {
    if (!trace().isPeeking()) {
        catchUp();
        clearFlags(flag);
        plan(countQuietCycles());
    }
    return static_cast<uint8_t>(flag == kFlagTimer1 ? counter1Now() : counter2Now());
}

void MOS6522::writeRegister(ViaRegister reg, uint8_t value) {
    using enum ViaRegister;
    // The cycles so far have to be counted under the old ACR and latches, and the old plan may not
    // hold for the new values. The port and direction registers come before Timer1Low and change
    // nothing that a plan rests on.
    if (reg >= Timer1Low) settle();
    switch (reg) {
        case PortB: return writePort(b_, value);
        case PortA:
        case PortAAgain: return writePort(a_, value);
        case DirectionB: return writeDirection(b_, value);
        case DirectionA: return writeDirection(a_, value);
        case Timer1Low:
        case Timer1LatchLow:
            ZELK_VERBOSE(trace(), Module::Via, "Set Timer 1 Low Latch to $%02X", value);
            timer1LatchLow_ = value;
            return;
        case Timer1High: return startTimer1(value);
        case Timer1LatchHigh:
            ZELK_VERBOSE(trace(), Module::Via, "Set Timer 1 High Latch to $%02X", value);
            timer1LatchHigh_ = value;
            return;
        case Timer2Low:
            ZELK_VERBOSE(trace(), Module::Via, "Set Timer 2 Low Latch to $%02X", value);
            timer2LatchLow_ = value;
            return;
        case Timer2High: return startTimer2(value);
        case Shift: shift_ = value; return;
        case AuxControl:
            ZELK_VERBOSE(trace(), Module::Via, "Set ACR $%02X", value);
            acr_ = value;
            return;
        case PeripheralControl: return writePcr(value);
        case InterruptFlags: return clearFlags(value & kAllFlags);
        case InterruptEnable:
            // Bit 7 of the value says whether the other set bits are switched on or off: $C0
            // enables timer 1's interrupt, $40 disables it, and the remaining bits stay as they
            // were.
            ier_ = value & kFlagAny ? ier_ | (value & kAllFlags) : ier_ & ~value;
            return updateInterrupt();
    }
}

void MOS6522::setInputPins(uint32_t group, uint8_t value, uint8_t mask) {
    switch (group) {
        case kPortA: return setPortInput(a_, value, mask);
        case kCA1: return setCA1Input(value & mask);
        case kCA2: return setC2Input(a_, value & mask);
        case kPortB: return setPortBInput(value, mask);
        case kCB1: return setC1Input(b_, value & mask);
        case kCB2: return setC2Input(b_, value & mask);
    }
}

uint32_t MOS6522::getOutputPins(uint32_t group) {
    switch (group) {
        case kPortA: return a_.output;
        case kCA1: return a_.c1;
        case kCA2: return a_.c2;
        case kPortB: return b_.output;
        case kCB1: return b_.c1;
        case kCB2: return b_.c2;
        default: return 0;
    }
}

// Ports

/// The wiring answers for all eight pins, the outputs among them.
uint8_t MOS6522::samplePort(const Side& side) {
    return side.source ? side.source(side.sourceContext) : askWiring(side);
}

uint8_t MOS6522::askWiring(const Side& side) {
    uint32_t value = 0;
    uint32_t mask = 0;
    // The mask is dropped because the wiring answers for the whole port. Without a device callback
    // the port reads as 0.
    if (IDeviceCallback* wiring = getDeviceCallback()) wiring->getInput(this, side.traits.portGroup, 0, value, mask);
    return static_cast<uint8_t>(value);
}

/// The wiring's answer never depends on the flags, so a read that finds none of them to clear can end with it.
uint8_t MOS6522::readPort(const Side& side) {
    if (ifr_ & side.portFlags) [[unlikely]] {
        return readPortClearingFlags(side);
    }
    return portLevels(side);
}

uint8_t MOS6522::readPortClearingFlags(const Side& side) {
    // The levels are taken before the flags go, since clearing them may reach the interrupt line.
    const uint8_t value = portLevels(side);
    clearFlagsByRead(side.portFlags);
    return value;
}

void MOS6522::writePort(Side& side, uint8_t value) {
    ZELK_VERBOSE(trace(), Module::Via, "Set Port %c to $%02X", side.traits.letter, value);
    side.output = value;
    // The data goes out before C2 rises, so whoever is told that data is ready finds it on the
    // port. In handshake mode C2 stays high until takeC1Edge() lowers it, in pulse mode until the
    // next clockEvent().
    drivePort(side);
    clearFlags(side.portFlags);
    if (c2Mode(side) == C2Mode::Handshake || c2Mode(side) == C2Mode::Pulse) {
        driveC2(side, true, side.traits.readySignal);
    }
}

void MOS6522::writeDirection(Side& side, uint8_t value) {
    ZELK_VERBOSE(trace(), Module::Via, "Set Port %c directions to $%02X", side.traits.letter, value);
    side.direction = value;
    // The output byte is the same, but other pins are driven now, so the receiver must be told
    // again.
    drivePort(side);
}

void MOS6522::drivePort(const Side& side) {
    notifyPort(side, side.traits.portSignal, side.output, side.direction);
}

void MOS6522::notifyPort(const Side& side, const char* signalName, uint8_t value, uint8_t mask) {
    if (side.sink) return side.sink(side.sinkContext, value, mask);
    notifyOutput(signalName, side.traits.portGroup, value, mask);
}

// Control lines

uint8_t MOS6522::flagsClearedByPort(const Side& side) const {
    // The independent modes keep the C2 flag through a port access. With a PCR of $00 port A
    // clears CA1 and CA2 ($03), with $02 only CA1 ($02).
    const C2Mode mode = c2Mode(side);
    const bool clearsC2 = mode == C2Mode::FallingInput || mode == C2Mode::RisingInput;
    return side.traits.c1Flag | (clearsC2 ? side.traits.c2Flag : 0);
}

void MOS6522::writePcr(uint8_t value) {
    ZELK_VERBOSE(trace(), Module::Via, "Set PCR $%02X", value);
    pcr_ = value;
    updatePortFlags();
    for (Side* side : {&a_, &b_}) {
        // Low and High take effect at once: $0C pulls CA2 low and $0E sets it high. The other
        // modes leave the line until an event moves it.
        if (c2Mode(*side) >= C2Mode::Low) driveC2(*side, c2Mode(*side) == C2Mode::High, side->traits.fixedSignal);
    }
}

void MOS6522::driveC2(Side& side, bool level, const char* signalName) {
    side.c2 = level;
    notifyOutput(signalName, side.traits.c2Group, level, 1);
}

void MOS6522::setC1Input(Side& side, bool level) {
    // The port is sampled only on an edge to the active level. A repeated level or the opposite
    // edge is just remembered.
    if (level != side.c1 && level == isActiveC1Level(side)) takeC1Edge(side, side.traits, samplePort(side));
    side.c1 = level;
}

/// The port's input is latched, the flag set, and in handshake mode C2 answers that the data was taken. The side's
/// traits come apart, so that a caller that knows them has them folded in.
inline void MOS6522::takeC1Edge(Side& side, const Traits& traits, uint8_t input) {
    // The byte is stored whatever the ACR says. portLevels() decides later whether a read uses it.
    side.input = input;
    ZELK_VERBOSE(trace(), Module::Via, "C%c1 Transition read data[0x%02X] from P%c", traits.letter, side.input,
                 traits.letter);
    setFlags(traits.c1Flag);
    if (c2Mode(traits) == C2Mode::Handshake) driveC2(side, false, traits.takenSignal);
}

// Call this only if isCA1Edge() was true. The new level is not passed, because after such an edge
// it equals bit 0 of the PCR.
void MOS6522::takeCA1Edge(uint8_t portA) {
    takeC1Edge(a_, kTraitsA, portA);
    a_.c1 = pcr_ & 1;
}

void MOS6522::setC2Input(Side& side, bool level) {
    const C2Mode mode = c2Mode(side);
    // From Handshake on C2 is an output, so its level belongs to driveC2() and outside changes are
    // ignored.
    if (mode >= C2Mode::Handshake) return;
    const bool activeLevel = mode >= C2Mode::RisingInput;
    if (level != side.c2 && level == activeLevel) setFlags(side.traits.c2Flag);
    side.c2 = level;
}

// Timers

void MOS6522::shareCountdown(MOS6522& first) {
    // The old countdown's cycles have to be taken off before the pointer moves. The plan at the
    // end then restarts the reckoning from the new countdown, as the two counts are unrelated.
    settle();
    ownCountdown_.chips_[0] = nullptr;
    countdown_ = first.countdown_;
    countdown_->chips_[1] = this;
    plan(0);
}

void MOS6522::clockEvent() {
    catchUp();  // the quiet cycles and this one
    if (counter1_ < 0) timer1Underflow();
    if (counter2_ < 0) timer2Underflow(kMaxCount - 1);
    for (Side* side : {&a_, &b_}) {
        if (side->c2 && c2Mode(*side) == C2Mode::Pulse) driveC2(*side, false, side->traits.pulsedSignal);
    }
    // Planning comes last, because the underflows above change the counters and flags it is based
    // on.
    plan(countQuietCycles());
}

int32_t MOS6522::countQuietCycles() const {
    // A port write may raise C2 at any time without planning, so in pulse mode every cycle is
    // stepped to end the pulse in time.
    if (c2Mode(a_) == C2Mode::Pulse || c2Mode(b_) == C2Mode::Pulse) return 0;
    const int32_t timer2 = acr_ & kTimer2CountsPulses ? kMaxCount : counter2_;
    // A timer 1 that was never given a latch underflows in every cycle, which only sets a flag that is set already.
    const bool timer1Idles = timer1Latch() == 0 && (ifr_ & kFlagTimer1) && !(acr_ & kTimer1DrivesPB7);
    // With counter 1 at 5 and timer 2 further off, five cycles are quiet and the sixth brings the
    // counter to -1, the underflow. A negative counter 1 gives 0.
    return timer1Idles ? timer2 : std::clamp(counter1_, 0, timer2);
}

/// Brings the counters up to date. The next cycle is then stepped, so any register may be changed.
void MOS6522::settle() {
    catchUp();
    plan(0);
}

void MOS6522::catchUp() {
    countDown(updatedAt_ - countdown_->left());
    updatedAt_ = countdown_->left();
}

// Cycles not yet counted are lost here, so catchUp() must come first. The count runs down: at 100
// with 5 quiet cycles, the event is due at 94.
void MOS6522::plan(int32_t quiet) {
    updatedAt_ = countdown_->left();
    dueAt_ = updatedAt_ - quiet - 1;
    countdown_->settle();
}

void MOS6522::countDown(int32_t cycles) {
    // Without a latch timer 1 is never brought back up, so it has to be able to wrap.
    counter1_ = static_cast<int32_t>(static_cast<uint32_t>(counter1_) - cycles);
    // When timer 2 counts pulses, countPulse() moves it instead and passing cycles do not.
    if (!(acr_ & kTimer2CountsPulses)) counter2_ -= cycles;
}

void MOS6522::startTimer1(uint8_t high) {
    timer1LatchHigh_ = high;
    // No planning is needed, since writeRegister() has settled and the next cycle is stepped.
    counter1_ = timer1Latch();
    ZELK_VERBOSE(trace(), Module::Via, "Set Counter 1 to $%04X", counter1_);
    clearFlags(kFlagTimer1);
    if (acr_ & kTimer1DrivesPB7) {
        b_.output &= ~kPB7;
        notifyPort(b_, "Port B.7", b_.output, kPB7);
    }
}

void MOS6522::startTimer2(uint8_t high) {
    // A high byte of $01 and a latch of $F4 start the counter at $01F4, or 500.
    counter2_ = high << 8 | timer2LatchLow_;
    ZELK_VERBOSE(trace(), Module::Via, "Set Counter 2 to $%04X", counter2_);
    clearFlags(kFlagTimer2);
}

void MOS6522::timer1Underflow() {
    // With a latch of 10, -1 becomes 9 and the next underflow follows 10 cycles later. With a
    // latch of 0 the counter stays negative.
    counter1_ += timer1Latch();
    if (acr_ & kTimer1DrivesPB7) {
        const bool freeRuns = acr_ & kTimer1FreeRuns;
        const bool isOutput = b_.direction & kPB7;
        if (freeRuns && !isOutput) {
            b_.output ^= kPB7;
            notifyPort(b_, b_.traits.portSignal, b_.output, kPB7);
        } else if (!freeRuns && isOutput) {
            b_.output |= kPB7;
            notifyPort(b_, b_.traits.portSignal, kPB7, kPB7);
        }
    }
    setFlags(kFlagTimer1);
}

// The latch is not used here: it counts only when startTimer2() loads it. The caller chooses the
// count to go on from.
void MOS6522::timer2Underflow(int32_t nextCount) {
    counter2_ = nextCount;
    setFlags(kFlagTimer2);
}

// Interrupts

void MOS6522::setFlags(uint8_t flags) {
    ifr_ |= flags;
    updateInterrupt();
}

void MOS6522::clearFlags(uint8_t flags) {
    ifr_ &= ~flags;
    updateInterrupt();
}

/// Clearing flags that are not set changes nothing, since the interrupt line always follows the flags.
void MOS6522::clearFlagsByRead(uint8_t flags) {
    if ((ifr_ & flags) && !trace().isPeeking()) clearFlags(flags);
}

void MOS6522::updateInterrupt() {
    const bool pending = ier_ & ifr_ & kAllFlags;
    // Bit 7 of the IFR remembers what the line was last told, so setIRQ() and clearIRQ() are
    // called only on a change. Enabling timer 1 ($40) while its flag is set turns an IFR of $40
    // into $C0 and raises the line once.
    if (pending == static_cast<bool>(ifr_ & kFlagAny)) return;
    ifr_ ^= kFlagAny;
    IInterruptLines* lines = getInterruptLines();
    if (!lines) return;
    if (pending) {
        lines->setIRQ(getSourceMask(), getName());
    } else {
        lines->clearIRQ(getSourceMask(), getName());
    }
}

}  // namespace zelk
