/*
 * Passes signals between the chips. Outputs are pushed: a chip calls onOutputChanged(), and
 * routeOutput() hands the new level to whatever is connected. Port inputs are pulled when a CIA
 * asks, through getInput(), applyInputs() or the direct cia2PortA(). Interrupts from the CIAs
 * arrive by source mask and leave as IRQ or NMI. The two flags for who holds the bus are kept here
 * and together decide whether the processor is ready.
 */
#include <exception>

#include "c64/computer.hpp"
#include "c64/source_masks.hpp"

// Which output pin reaches which input.
namespace zelk {
namespace {

// CIA 2's port A, besides the bits of the serial bus.
constexpr uint32_t kVideoBankBits = 0x03;  // inverted
constexpr uint32_t kUserPortBit = 0x04;

constexpr uint32_t kSerialOutputs = SerialBus::kAtnOut | SerialBus::kClockOut | SerialBus::kDataOut;
// Reading covers the output lines as well as the two inputs, while writing passes on the outputs
// alone.
constexpr uint32_t kSerialBits = kSerialOutputs | SerialBus::kClockIn | SerialBus::kDataIn;
constexpr uint32_t kCia2Inputs = kVideoBankBits | kSerialBits | kUserPortBit;

}  // namespace

void Computer::onWrite(NativeMemory*, uint32_t address, uint8_t) {
    // The new value is taken from the port's cell, not from the argument. A write to the direction
    // register changes nothing here.
    if (address == CPUIOPort::kData) updateMemoryConfiguration();
}

void Computer::onOutputChanged(NativeDevice* device, const char* signalName, uint32_t group, uint32_t value,
                               uint32_t mask) {
    // An exception is logged and stops here, so it does not unwind through the chip that reported
    // the change.
    try {
        routeOutput(device, group, value, mask);
    } catch (const std::exception&) {
        ZELK_ERROR(getTraceContext(), Module::Computer, "onOutputChanged[%s]", signalName);
    }
}

void Computer::routeOutput(NativeDevice* device, uint32_t group, uint32_t value, uint32_t mask) {
    if (device == &vic_) {
        if (group != VIC2::kBusAvailableGroup) return;
        // Despite the group's name, a value other than 0 means that the bus is taken. The
        // processor resumes when neither the VIC nor a device holds it.
        vicHoldsBus_ = value != 0;
        expansionPort_.setBusAvailable(!vicHoldsBus_);
        updateReady();
    } else if (device == &cia1_) {
        // A line is driven when it is an output and low: value 0xFE with mask 0xFF gives 0x01.
        if (group == MOS6526::kPortA) keyboard_.setColumnsDriven(~value & mask);
        if (group == MOS6526::kPortB) keyboard_.setRowsDriven(~value & mask);
    } else if (device == &cia2_) {
        if (group == MOS6526::kPortA) routeCia2PortA(value, mask);
    } else if (device == &keyboard_) {
        if (group == Keyboard::kTyping) setExtra(kTyping, value & mask);
    } else if (!device) {
        if (group != kCartridgeLines) return;
        // A line outside the mask counts as released. With value 0 and mask kGame, kExrom stays
        // released and kGame is pulled.
        const uint32_t released = value | ~mask;
        memoryMap_.setCartridgeLines(released & kExrom, released & kGame);
        updateMemoryConfiguration();
    } else if (group == kDmaRequest && expansionPort_.has(device)) {
        deviceHoldsBus_ = value != 0;
        updateReady();
    }
}

void Computer::routeCia2PortA(uint32_t value, uint32_t mask) {
    // The bits are inverted, and undriven ones count as high: value 2 with mask 3 selects bank 1,
    // value 3 bank 0.
    vic_.setBank(~value & mask & kVideoBankBits);
    serialBus_.setCPULines(value & kSerialOutputs);
    serialPin_ = value & kUserPortBit;
}

bool Computer::getInput(NativeDevice* device, uint32_t group, uint32_t index, uint32_t& value, uint32_t& mask) {
    if (device == &cia2_) return group == MOS6526::kPortA && getCia2PortA(index, value, mask);
    // Index 0 already merges keyboard and joystick, so there is no second answer.
    if (device != &cia1_ || index > 0) return false;

    // Keys and joysticks can only pull bits low.
    if (group == MOS6526::kPortA) {
        // The mask holds the bits pulled low, whose value is 0. A key on 0x01 and a contact on
        // 0x10 give 0x11.
        mask = keyboard_.getOutputPins(Keyboard::kColumns) | joystick2_.getOutputPins(JoystickPort::kContacts);
    } else if (group == MOS6526::kPortB) {
        mask = keyboard_.getOutputPins(Keyboard::kRows) | joystick1_.getOutputPins(JoystickPort::kContacts);
    } else {
        return false;
    }
    value = 0;
    return true;
}

/// CIA 2's port A is read whenever the computer polls the serial bus, so it is answered without the round of sources.
uint32_t Computer::applyInputs(NativeDevice* device, uint32_t group, uint32_t levels) {
    if (device != &cia2_ || group != MOS6526::kPortA) return IDeviceCallback::applyInputs(device, group, levels);
    return cia2PortA(this, levels);
}

/// The answer that CIA 2 calls straight (MOS6526::answerPortAWith).
uint8_t Computer::cia2PortA(const void* computer, uint32_t levels) {
    // Replaces the bits the board answers for and keeps the others from levels.
    return (levels & ~kCia2Inputs) | static_cast<const Computer*>(computer)->cia2PortAInputs();
}

bool Computer::getCia2PortA(uint32_t index, uint32_t& value, uint32_t& mask) const {
    if (index > 0) return false;
    value = cia2PortAInputs();
    mask = kCia2Inputs;
    return true;
}

/// The bank, the serial bus and the user port's pin each have bits of their own, so one answer gives them all.
uint32_t Computer::cia2PortAInputs() const {
    // Turns the bank back into pin levels: bank 1 reads as 2, the value that selected it.
    return (~vic_.getBank() & kVideoBankBits) | (serialBus_.getCPULines() & kSerialBits) |
           (serialPin_ ? kUserPortBit : 0);
}

void Computer::setIRQ(uint32_t sourceMask, const char* sourceName) {
    // CIA 2 also raises its interrupt through setIRQ(), and its mask turns it into an NMI. Other
    // masks are ignored. clearIRQ() must mirror this, or a line would stay set.
    if (sourceMask == source::kCia1) cpu_.setIRQ(sourceMask, sourceName);
    if (sourceMask == source::kCia2) cpu_.setNMI(sourceMask, sourceName);
}

void Computer::clearIRQ(uint32_t sourceMask, const char* sourceName) {
    if (sourceMask == source::kCia1) cpu_.clearIRQ(sourceMask, sourceName);
    if (sourceMask == source::kCia2) cpu_.clearNMI(sourceMask, sourceName);
}

}  // namespace zelk
