/*
 * Emulates a 6850 serial chip that carries bytes between the C64 program and a host callback.
 * Incoming bytes wait in queue_ until clock moves them one at a time into the receive register; a
 * written byte waits in the transmit register until clock hands it to the callback. The ready
 * flags and the interrupt enables from the control register together decide the interrupt, so code
 * that changes them ends in updateInterrupt. Register offsets, clock and interrupt line are wiring
 * that can be changed at run time.
 */
#include "c64/expansion/midi6850.hpp"

#include <array>
#include <span>

#include "c64/source_masks.hpp"

namespace zelk {
namespace {

constexpr char kSourceName[] = "UART6850";
constexpr size_t kLongestQueue = 10'000;

// These are the values of wiring_.irqLine. With any other number, an interrupt shows only in the
// status register.
enum InterruptLine { kIrq, kNmi };

// Bits $10 and $40, the 6850's framing and parity errors, are not modelled and read as zero.
enum StatusBit : uint8_t {
    kRxReady = 0x01,
    kTxReady = 0x02,
    kCarrierDetected = 0x04,
    kClearToSend = 0x08,
    kOverrun = 0x20,
    kInterruptRequested = 0x80,
};

// The fields of the control register.
constexpr uint8_t kMasterReset = 3;
// This is a value of the two-bit transmit field, which appears as $20 in the register, whereas the
// next constant is a mask for the whole byte.
constexpr uint8_t kTransmitInterruptsOn = 1;
constexpr uint8_t kReceiveInterruptsOn = 0x80;
constexpr std::array kDividerNames = {"Div1 ", "Div16", "Div64", "Reset"};
constexpr std::array kWordSelectNames = {"7bits Even 2stop", "7bits odd  2stop", "7bit even 1stop", "7bit odd  1stop",
                                         "8bit none 2stop",  "8bit none 1stop",  "8bit even 1stop", "8bit odd  1stop"};
constexpr std::array kTransmitControlNames = {"RTS-Low  IRQ-Off", "RTS-Low  IRQ-On ", "RTS-High IRQ-Off",
                                              "RTS-Low  IRQ-Brk "};

/// By the cartridge's clock and the divider.
constexpr std::array<std::array<int32_t, 3>, 2> kCyclesPerByte = {{{16, 256, 1024}, {4, 64, 256}}};

const char* enabled(bool on) {
    return on ? "Enabled" : "Disabled";
}

}  // namespace

MIDI6850::MIDI6850(std::string_view name, uint32_t first, uint32_t last, int controlOffset, int statusOffset,
                   int receiveOffset, int transmitOffset, int frequency, int irqLine, TraceContext* trace)
    : ExpansionDevice(name, first, last, source::kIo1, trace), wiring_{controlOffset,  statusOffset, receiveOffset,
                                                                       transmitOffset, frequency,    irqLine} {}

void MIDI6850::setRegisters(int controlOffset, int statusOffset, int receiveOffset, int transmitOffset, int frequency,
                            int irqLine) {
    wiring_ = {controlOffset, statusOffset, receiveOffset, transmitOffset, frequency, irqLine};
    // The interrupt may have been raised on the line used before, which updateInterrupt would no
    // longer touch. Both lines are therefore cleared, and the next update raises the new one if
    // the cause remains.
    if (IInterruptLines* lines = getInterruptLines()) {
        lines->clearIRQ(getSourceMask(), kSourceName);
        lines->clearNMI(getSourceMask(), kSourceName);
    }
}

void MIDI6850::setTransmitCallback(void* context, TransmitFunction function) {
    transmitContext_ = context;
    transmit_ = function;
}

void MIDI6850::queueReceivedData(const uint8_t* bytes, size_t count) {
    // Fullness is judged once per call. From then on each new byte pushes out the oldest, so the
    // length stays the same; a call that begins with 10,000 bytes and brings 3 still grows the
    // queue to 10,003.
    const bool full = queue_.size() > kLongestQueue;
    if (full) {
        ZELK_WARNING(trace(), Module::MidiExt, "Receive buffer full. C64 program doesn't read data fast enough.");
    }
    for (const uint8_t byte : std::span(bytes, count)) {
        ZELK_INFO(trace(), Module::MidiExt, "Queue[0x%02X]", byte);
        queue_.push_back(byte);
        if (full) queue_.pop_front();
    }
}

uint8_t MIDI6850::read(uint32_t address) {
    const auto offset = static_cast<int32_t>(registerAt(address));
    // Registers may share an offset, one for reading and one for writing. Status is tested first,
    // so it wins over control, but a receive register at the control offset is not readable.
    const bool receiving = offset == wiring_.receiveOffset && offset != wiring_.controlOffset;
    // A peek must not disturb the program: it sees the received byte without marking it as read,
    // and causes no log lines.
    const bool peeking = trace().isPeeking();
    if (offset == wiring_.statusOffset) return peeking ? status() : readStatus();
    if (receiving) return peeking ? receiveData_ : takeReceivedByte();
    if (peeking) return kUnmappedByte;

    if (offset == wiring_.controlOffset) {
        ZELK_WARNING(trace(), Module::MidiExt, "Control Register[0x%02X] can not be read", offset);
    } else if (offset == wiring_.transmitOffset) {
        ZELK_WARNING(trace(), Module::MidiExt, "TransmitData Register[0x%02X] can not be read", offset);
    } else {
        ZELK_WARNING(trace(), Module::MidiExt, "Register[0x%02X] not mapped for reading", offset);
    }
    return kUnmappedByte;
}

void MIDI6850::write(uint32_t address, uint8_t value) {
    const auto offset = static_cast<int32_t>(registerAt(address));
    // The registers repeat every sixteen bytes and the value is kept in the first set: a write to
    // the start plus $14 lands in cell 4. This happens even for offsets that are only warned about
    // below.
    if (hasCell(getStart() + offset)) cell(getStart() + offset) = value;

    // Control is tested before status, so a write to an offset that both share is a control write.
    if (offset == wiring_.controlOffset) {
        writeControl(value);
    } else if (offset == wiring_.statusOffset) {
        ZELK_WARNING(trace(), Module::MidiExt, "Status Register[0x%02X] can not be written[0x%02X]", offset, value);
    } else if (offset == wiring_.transmitOffset) {
        writeTransmitData(value);
    } else if (offset == wiring_.receiveOffset) {
        ZELK_WARNING(trace(), Module::MidiExt, "ReceiveData Register[0x%02X] can not be written[0x%02X]", offset,
                     value);
    } else {
        ZELK_WARNING(trace(), Module::MidiExt, "Register[0x%02X] not mapped for writing[0x%02X]", offset, value);
    }
}

uint8_t MIDI6850::status() const {
    // Each flag is multiplied by its bit: a received byte, a free transmitter and an interrupt
    // together give $83.
    return rxReady_ * kRxReady | txReady_ * kTxReady | carrierDetected_ * kCarrierDetected |
           clearToSend_ * kClearToSend | overrun_ * kOverrun | irqSet_ * kInterruptRequested;
}

// Reading the status acknowledges nothing, so it differs from a peek only in the log line.
uint8_t MIDI6850::readStatus() {
    const uint8_t value = status();
    const auto shown = [value](StatusBit bit) { return value & bit ? "Y" : "N"; };
    ZELK_DEBUG(trace(), Module::MidiExt, "Read state[0x%02X]: IRQ[%s] CTS[%s] ROV[%s] CD[%s] TXR[%s] RXR[%s]", value,
               shown(kInterruptRequested), shown(kClearToSend), shown(kOverrun), shown(kCarrierDetected),
               shown(kTxReady), shown(kRxReady));
    return value;
}

uint8_t MIDI6850::takeReceivedByte() {
    ZELK_INFO(trace(), Module::MidiExt, "Read ReceivedData[0x%02X]", receiveData_);
    // Reading the byte is what ends its interrupt. The line may stay up if the transmitter is
    // asking as well, which is why it is worked out again and not simply cleared.
    rxReady_ = overrun_ = false;
    updateInterrupt();
    return receiveData_;
}

void MIDI6850::writeControl(uint8_t value) {
    // For example, $95 gives divider 1 (Div16), word select 5 (8bit none 1stop), transmit control
    // 0 and receive interrupts on.
    divider_ = value & 3;
    wordSelect_ = value >> 2 & 7;
    transmitControl_ = value >> 5 & 3;
    receiveInterrupts_ = value & kReceiveInterruptsOn;
    transmitInterrupts_ = transmitControl_ == kTransmitInterruptsOn;
    ZELK_VERBOSE(trace(), Module::MidiExt,
                 "Set Control: ReceiveIRQ[%s] TransmitIRQ[%s] Control[%s] Protocol[%s] Counter[%s]",
                 enabled(receiveInterrupts_), enabled(transmitInterrupts_), kTransmitControlNames[transmitControl_],
                 kWordSelectNames[wordSelect_], kDividerNames[divider_]);

    // The frequency is an index into the table, and a loaded state may hold any number. Outside 0
    // and 1, neither a reset nor a new delay takes effect.
    if (wiring_.frequency >= 0 && wiring_.frequency < std::ssize(kCyclesPerByte)) {
        // Divider value 3 has no column in the table, so it must be split off before the lookup. A
        // reset leaves the delay as it was.
        if (divider_ == kMasterReset) {
            masterReset();
        } else {
            cyclesPerByte_ = kCyclesPerByte[wiring_.frequency][divider_];
        }
    }
    updateInterrupt();
}

void MIDI6850::writeTransmitData(uint8_t value) {
    // While a byte is waiting or being sent, another one is dropped and the first stays intact.
    if (!txReady_) {
        ZELK_WARNING(trace(), Module::MidiExt, "Can not set TransmitData[0x%02X], because not ready", value);
        return;
    }
    ZELK_INFO(trace(), Module::MidiExt, "Write TransmitData[0x%02X]", value);
    transmitData_ = value;
    // This flag is also the signal to clock, which starts sending once it finds the transmitter
    // idle.
    txReady_ = false;
    updateInterrupt();
}

void MIDI6850::masterReset() {
    queue_.clear();
    // The interrupt enables are cleared after writeControl has set them from the same byte, so
    // writing $83 resets the chip and leaves receive interrupts off.
    rxReady_ = overrun_ = receiveInterrupts_ = transmitInterrupts_ = transmitting_ = false;
    txReady_ = true;
    ZELK_VERBOSE(trace(), Module::MidiExt, "Masterreset");
    updateInterrupt();
}

void MIDI6850::updateInterrupt() {
    // The result is worked out afresh from the flags each time, so repeated calls do no harm. It
    // is stored before the lines are looked at, so the status register is right even when no
    // processor is attached.
    irqSet_ = (rxReady_ && receiveInterrupts_) || (txReady_ && transmitInterrupts_);
    IInterruptLines* lines = getInterruptLines();
    if (!lines) return;
    const uint32_t source = getSourceMask();
    switch (wiring_.irqLine) {
        case kIrq: return irqSet_ ? lines->setIRQ(source, kSourceName) : lines->clearIRQ(source, kSourceName);
        case kNmi: return irqSet_ ? lines->setNMI(source, kSourceName) : lines->clearNMI(source, kSourceName);
    }
}

void MIDI6850::clock() {
    // The receive timer runs whether or not a byte is waiting, so a byte queued while the line is
    // idle arrives at the next expiry and not at once. With a delay of 64, the count takes 64
    // calls to reach zero and the next call fetches.
    if (receiveDelay_ > 0) {
        --receiveDelay_;
    } else {
        receiveDelay_ = cyclesPerByte_;
        if (!queue_.empty()) receiveNextByte();
    }

    if (!transmitting_) {
        // An idle transmitter with txReady_ false has a byte waiting. Starting, counting down and
        // finishing take place in separate calls.
        if (!txReady_) startTransmitting();
    } else if (transmitDelay_ > 0) {
        --transmitDelay_;
    } else {
        finishTransmitting();
    }
}

void MIDI6850::receiveNextByte() {
    receiveData_ = queue_.front();
    queue_.pop_front();
    ZELK_VERBOSE(trace(), Module::MidiExt, "Received[0x%02X]", receiveData_);
    // A byte that arrives before the last one was read replaces it. The overrun is logged once,
    // until a read or a reset clears the flag, and the interrupt needs no update because rxReady_
    // was already set.
    if (!rxReady_) {
        rxReady_ = true;
        updateInterrupt();
    } else if (!std::exchange(overrun_, true)) {
        ZELK_WARNING(trace(), Module::MidiExt, "Receiver Overrun");
    }
}

void MIDI6850::startTransmitting() {
    transmitDelay_ = cyclesPerByte_;
    transmitting_ = true;

    if (transmit_) ZELK_INFO(trace(), Module::MidiExt, "Start Transmitting[0x%02X]", transmitData_);
    // The host gets the byte at the start, and the delay only imitates the time on the wire.
    // Without a callback the byte counts as sent, and after an error it is logged but still
    // finishes, so the program never waits forever.
    const int result = transmit_ ? transmit_(transmitContext_, &transmitData_, 1) : 0;
    if (result == 0) {
        ZELK_VERBOSE(trace(), Module::MidiExt, "Transmit[0x%02X] Start", transmitData_);
    } else {
        ZELK_ERROR(trace(), Module::MidiExt, "Transmit[0x%02X] Error[0x%04X]", transmitData_, result);
    }
}

void MIDI6850::finishTransmitting() {
    ZELK_VERBOSE(trace(), Module::MidiExt, "Transmit[0x%02X] Done", transmitData_);
    transmitting_ = false;
    // The register is free again only now, which raises the transmit interrupt if it is enabled
    // and lets the program write the next byte.
    txReady_ = true;
    updateInterrupt();
}

void MIDI6850::describeState(StateArchive& state) {
    // The upper bound is 1024, the largest delay in the table: the slower clock with the divider
    // of 64.
    constexpr StateArchive::Range kDelays = {0, kCyclesPerByte[0].back()};
    // registerAt yields 0 to 15, so a register with a larger offset could never be reached.
    constexpr StateArchive::Range kOffsets = {0, kLastRegister};

    ExpansionDevice::describeState(state);
    state.field("Ready", ready_);
    state.field("IrqSet", irqSet_);
    state.field("ClearToSend", clearToSend_);
    state.field("CarrierDetected", carrierDetected_);
    state.field("TxReady", txReady_);
    state.field("RxReady", rxReady_);
    state.field("ReceiverOverrun", overrun_);
    state.field("EnableTransmitInterrupt", transmitInterrupts_);
    state.field("EnableReceiveInterrupt", receiveInterrupts_);
    state.field("Transmitting", transmitting_);
    state.field("IrqLine", wiring_.irqLine);
    state.field("Frequ", wiring_.frequency);
    state.field("ControlRegister", wiring_.controlOffset, kOffsets);
    state.field("StatusRegister", wiring_.statusOffset, kOffsets);
    state.field("TransmitDataRegister", wiring_.transmitOffset, kOffsets);
    state.field("ReceiveDataRegister", wiring_.receiveOffset, kOffsets);
    state.field("ReceiveDelay", receiveDelay_, kDelays);
    state.field("TransmitDelay", transmitDelay_, kDelays);
    state.field("DelayCycles", cyclesPerByte_, kDelays);
    state.field("ReceiveData", receiveData_);
    state.field("TransmitData", transmitData_);
    state.field("TransmitControl", transmitControl_, {0, kTransmitControlNames.size() - 1});
    state.field("TransmitType", wordSelect_, {0, kWordSelectNames.size() - 1});
    state.field("CounterDivider", divider_, {0, kDividerNames.size() - 1});
    // The queue is not part of the state. Bytes that were waiting were meant for the machine as it
    // was before loading, so they are dropped.
    if (state.isLoading()) queue_.clear();
}

}  // namespace zelk
