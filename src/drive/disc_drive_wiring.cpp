// What connects the serial bus, the two VIAs, the mechanism and the processor.

#include "drive/disc_drive.hpp"
#include "drive/ports.hpp"

namespace zelk {
namespace {

using Mechanic = DiscDriveMechanic1541G;

/// How long a disc that goes in or out covers the write-protect sensor.
constexpr uint32_t kDiscChangeCycles = 250'000;

constexpr uint8_t bitIf(bool condition, uint8_t bit) {
    return condition ? bit : 0;
}

}  // namespace

// The serial bus

void DiscDrive1541::onLinesChanged(int, bool atn, bool clock, bool data) {
    serial_.atnIn = atn;
    serial_.clockIn = clock;
    serial_.dataIn = data;
    performance_.timeout = kPerformanceDelayTimeout;
    via1_.setPortBInput(serialInputs(), serial_port::kInputs);
    via1_.setCA1Input(!atn);
    ZELK_INFO(getTraceContext(), Module::Serial, "Line->CPU: ATN[%s] CLOCK[%s] DATA[%s]", levelText(atn),
              levelText(clock), levelText(data));
    const bool line = updateDataLine();
    ZELK_INFO(getTraceContext(), Module::Serial, "Line: DATA[%s]   (Lines changed)", levelText(line));
}

void DiscDrive1541::onAtnChanged(bool atn) {
    ZELK_INFO(getTraceContext(), Module::Serial, "Line->Gate: ATN[%s]", levelText(atn));
    const bool line = updateDataLine();
    ZELK_INFO(getTraceContext(), Module::Serial, "Line: DATA[%s]   (ATN changed)", levelText(line));
}

void DiscDrive1541::setDataOut(bool released) {
    serial_.dataOut = released;
    ZELK_INFO(getTraceContext(), Module::Serial, "CPU->Line: DATA[%s]", levelText(released));
    const bool line = updateDataLine();
    ZELK_INFO(getTraceContext(), Module::Serial, "Line: DATA[%s]   (CPU->Line)", levelText(line));
}

void DiscDrive1541::setClockOut(bool released) {
    serial_.clockOut = released;
    const bool line = serialBus_ ? serialBus_->setClockLine(connectionId_, released) : released;
    ZELK_INFO(getTraceContext(), Module::Serial, "CPU->Line: CLOCK[%s]", levelText(released));
    ZELK_INFO(getTraceContext(), Module::Serial, "Line: CLOCK[%s]", levelText(line));
}

void DiscDrive1541::setAtnAckn(bool acknowledge) {
    serial_.atnAckn = acknowledge;
    ZELK_INFO(getTraceContext(), Module::Serial, "CPU->Line: AtnAckn[%s]", acknowledge ? "True" : "False");
    const bool line = updateDataLine();
    ZELK_INFO(getTraceContext(), Module::Serial, "Line: DATA[%s]   (AtnAckn)", levelText(line));
}

void DiscDrive1541::traceDataLine() {
    if (isAtnAcknowledged()) {
        ZELK_INFO(getTraceContext(), Module::Serial, "DataLine depends on VIA Data-Out (currently [%s])",
                  levelText(serial_.dataOut));
    } else {
        ZELK_INFO(getTraceContext(), Module::Serial, "DataLine is fixed down");
    }
}

// Outputs

void DiscDrive1541::onOutputChanged(NativeDevice* device, const char*, uint32_t group, uint32_t value, uint32_t mask) {
    onOtherOutput(device, group, static_cast<uint8_t>(value & mask), static_cast<uint8_t>(mask));
}

/// Byte ready comes once or twice a byte, so it has a way of its own past the device callback.
/// It goes to CA1 of VIA 2, low while a byte is ready, and sets the processor's overflow flag as it comes. The flag is
/// set first, which nothing that the edge on CA1 does can see, so that the edge's way out of line is the last thing
/// done.
void DiscDrive1541::takeByteReady(void* drive, bool ready) {
    auto& self = *static_cast<DiscDrive1541*>(drive);
    if (ready) self.cpu_.setOverflow();
    if (self.via2_.isCA1Edge(!ready)) [[unlikely]] {
        return self.takeByteReadyEdge();
    }
    self.via2_.setCA1Input(!ready);
}

void DiscDrive1541::takeByteReadyEdge() {
    via2_.takeCA1Edge(mechanic_.getLastReadByte());
}

void DiscDrive1541::onOtherOutput(NativeDevice* device, uint32_t group, uint8_t levels, uint8_t driven) {
    if (device == &mechanic_) {
        onMechanicSignal(group, levels);
    } else if (device == &via2_) {
        onDiscViaOutput(group, levels, driven);
    }
}

/// An output that is set as it was changes nothing while the bus holds the drive's outputs and no trace line would
/// show it, so only those that change are set then.
void DiscDrive1541::onSerialPortOutput(uint8_t value, uint8_t mask) {
    using namespace serial_port;
    const bool dataOut = !(value & kDataOut);
    const bool clockOut = !(value & kClockOut);
    const bool atnAckn = value & kAtnAckn;
    const bool traced =
        getTraceContext().isOn(Module::Serial, TraceLevel::Info) || (serialBus_ && serialBus_->tracesKeptOutputs());
    const bool all = !outputsHeld_ || traced;
    if ((mask & kDataOut) && (all || dataOut != serial_.dataOut)) setDataOut(dataOut);
    if ((mask & kClockOut) && (all || clockOut != serial_.clockOut)) setClockOut(clockOut);
    if ((mask & kAtnAckn) && (all || atnAckn != serial_.atnAckn)) setAtnAckn(atnAckn);
    if ((mask & kOutputs) == kOutputs) outputsHeld_ = true;
}

void DiscDrive1541::onDiscViaOutput(uint32_t group, uint8_t value, uint8_t mask) {
    using namespace control_port;
    const auto drives = [mask](uint8_t bits) { return (mask & bits) == bits; };
    switch (group) {
        case MOS6522::kPortA: return mechanic_.setWriteByte(value);
        case MOS6522::kCA2: return mechanic_.setByteReadEnabled(value);
        case MOS6522::kCB2: return mechanic_.setHeadMode(value);
        case MOS6522::kPortB:
            if (drives(kStepper)) mechanic_.setStepper(value & kStepper);
            if (drives(kMotor)) mechanic_.setMotor(value & kMotor);
            if (drives(kLed)) mechanic_.setLED(value & kLed);
            if (drives(kDensity)) mechanic_.setDensity((value & kDensity) >> kDensityShift);
            return;
    }
}

void DiscDrive1541::onMechanicSignal(uint32_t group, uint8_t value) {
    switch (group) {
        case Mechanic::kByteReady: return takeByteReady(this, value);
        case Mechanic::kCurrentTrack: return raiseEvent(DriveInfo::Track, InfoType::DriveTrack, value);
        case Mechanic::kMotor: return raiseEvent(DriveInfo::Motor, InfoType::DriveMotor, value);
        case Mechanic::kLed: return raiseEvent(DriveInfo::Led, InfoType::DriveLed, value);
        case Mechanic::kDiscModified: return raiseEvent(DriveInfo::DiscModified, InfoType::DiscModified, value);
    }
}

// Inputs

bool DiscDrive1541::getInput(NativeDevice* device, uint32_t group, uint32_t index, uint32_t& value, uint32_t& mask) {
    const auto answer = [&](uint32_t levels, uint32_t driven) {
        value = levels;
        mask = driven;
        return true;
    };
    value = mask = 0;
    if (index != 0) return false;
    if (device == &via1_) {
        switch (group) {
            case MOS6522::kPortB: return answer(readSerialPort(), 0xFF);
            case MOS6522::kCA1: return answer(!serial_.atnIn, 1);
            case MOS6522::kCB2: return answer(0, 1);
            default: return group < MOS6522::kCB2;
        }
    }
    if (device == &via2_ && group == MOS6522::kPortA) return answer(mechanic_.getLastReadByte(), 0xFF);
    if (device == &via2_ && group == MOS6522::kPortB) return answer(readControlPort(), 0xFF);
    return false;
}

/// The VIAs read their ports the way of their own, with the same answers as getInput(), and VIA 1 gives the serial
/// port's outputs straight to onSerialPortOutput().
void DiscDrive1541::wirePortSources() {
    via1_.setPortSink(
        MOS6522::kPortB,
        [](void* drive, uint8_t value, uint8_t mask) {
            static_cast<DiscDrive1541*>(drive)->onSerialPortOutput(value & mask, mask);
        },
        this);
    via1_.setPortSource(
        MOS6522::kPortB, [](void* drive) { return static_cast<DiscDrive1541*>(drive)->readSerialPort(); }, this);
    via2_.setPortSource(
        MOS6522::kPortA, [](void* drive) { return static_cast<DiscDrive1541*>(drive)->mechanic_.getLastReadByte(); },
        this);
    via2_.setPortSource(
        MOS6522::kPortB, [](void* drive) { return static_cast<DiscDrive1541*>(drive)->readControlPort(); }, this);
}

uint8_t DiscDrive1541::serialInputs() const {
    using namespace serial_port;
    return bitIf(!serial_.dataIn, kDataIn) | bitIf(!serial_.clockIn, kClockIn) | bitIf(!serial_.atnIn, kAtnIn);
}

uint8_t DiscDrive1541::readSerialPort() const {
    using namespace serial_port;
    return serialInputs() | bitIf(!serial_.dataOut, kDataOut) | bitIf(!serial_.clockOut, kClockOut) |
           bitIf(serial_.atnAckn, kAtnAckn) | (mechanic_.getDeviceNumber() << kDeviceNumberShift & kDeviceNumber);
}

uint8_t DiscDrive1541::readControlPort() {
    using namespace control_port;
    return mechanic_.getStepper() | bitIf(mechanic_.isMotorOn(), kMotor) | bitIf(mechanic_.isLEDOn(), kLed) |
           bitIf(senseWritable(), kWritable) | mechanic_.getDensity() << kDensityShift |
           bitIf(!mechanic_.isReadingSync(), kNoSync);
}

/// A change of disc ends with one reading of light, so that the DOS notices it even with a protected disc.
bool DiscDrive1541::senseWritable() {
    if (!discChange_) return !mechanic_.isWriteProtected();
    if (cycle_ <= discChangeCycle_ + kDiscChangeCycles) return false;
    if (!getTraceContext().isPeeking()) discChange_ = false;
    return true;
}

}  // namespace zelk
