/*
 * Takes in the drive's control signals and its discs, and fits them in between the ticks of the
 * electronics. Apart from setTrack(), a setter here that is given the present value returns at
 * once. Where a change touches what a leap was planned on, settle() first runs the owed ticks
 * under the old state. Changes that the outside must hear of go through report().
 */
#include "drive/mechanic.hpp"

#include "drive/g64_format.hpp"
#include "platform/system/files.hpp"

namespace zelk {
namespace {

constexpr uint32_t kSourceMask = 7;
constexpr uint8_t kPhaseMask = 3;

}  // namespace

DiscDriveMechanic1541G::DiscDriveMechanic1541G(uint8_t deviceNumber, IDeviceCallback* callback, TraceContext* trace)
    : NativeDevice("DiscDriveMechanic", 0, 0, kSourceMask, trace), deviceNumber_(deviceNumber) {
    setDeviceCallback(callback);
    // From here on a change of trace level calls settle(), until the destructor detaches the
    // watcher.
    trace->attachLevelWatcher(this);
}

void DiscDriveMechanic1541G::describeState(StateArchive& state) {
    // A leap has no field in the state, so it is first stepped out into the plain counters. On
    // loading, this also drops the leap planned on the old disc.
    settle();
    disc_.describeState(state);
    state.field("TrackPosBitOffset", head_.bit, {0, kBitsPerByte - 1});
    state.field("TrackPosBitTime", head_.bitTime, {0, kSpeedZones[0].cellTicks});
    state.field("TrackPosByteOffset", head_.byte, {0, DiscTrack::kMaxSize});
    state.field("DeviceNumber", deviceNumber_);
    state.field("DiscModified", discModified_);
    state.field("CurrentTrack", currentTrack_, {0, GcrDisc::kMaxHalfTracks - 1});
    state.field("ByteReadSet", byteReady_);
    state.field("ByteReadEnabled", byteReadyEnabled_);
    state.field("BitBufferCount", bitCount_, {0, kBitsPerByte});
    state.field("Rotating", motor_);
    state.field("LED", led_);
    state.field("WriteProtection", writeProtected_);
    state.field("IsReadingSync", readingSync_);
    state.field("StepperValue", stepperPhase_, {0, kPhaseMask});
    state.field("DataDensity", density_, {0, kZoneMask});
    state.field("LastReadByte", lastReadByte_);
    state.field("NextWriteByte", nextWriteByte_);
    state.field("WriteByte", writeByte_);
    state.field("HeadMode", headMode_, {0, static_cast<int>(HeadMode::Write)});
    state.child("UD2", [this](StateArchive& ud2) {
        ud2.field("Bit", ud2Input_);
        ud2.field("Data", ud2_);
    });
    bitClock_.describeState(state);
}

void DiscDriveMechanic1541G::insert(std::span<const uint8_t> g64) {
    loadG64(g64);
    setTrack(0);
}

void DiscDriveMechanic1541G::loadG64(std::span<const uint8_t> g64) {
    setDiscModified(false);
    // The owed ticks still read the old disc, so they must run before it is replaced.
    settle();
    disc_ = g64::read(g64, trace());
}

void DiscDriveMechanic1541G::formatEmpty() {
    settle();
    disc_ = GcrDisc::blank();
    setDiscModified(true);
}

int DiscDriveMechanic1541G::saveG64(std::string_view path) const {
    return platform::replaceFile(path, g64::write(disc_));
}

void DiscDriveMechanic1541G::setStepper(uint8_t phase) {
    phase &= kPhaseMask;
    if (phase == stepperPhase_) return;
    ZELK_VERBOSE(trace(), Module::Global, "Stepper[$%02X]", phase);
    // Phases wrap: from 3, phase 0 is inwards and 2 outwards, while 1 is opposite and leaves even
    // the stored phase alone.
    const bool inwards = phase == ((stepperPhase_ + 1) & kPhaseMask);
    const bool outwards = phase == ((stepperPhase_ - 1) & kPhaseMask);
    if (!inwards && !outwards) return;

    // The phase is taken over even at an end stop, where the head stays, so the next step is
    // judged from it.
    stepperPhase_ = phase;
    if (inwards && currentTrack_ < disc_.numberOfTracks - 1) {
        setTrack(currentTrack_ + 1);
        ZELK_INFO(trace(), Module::Global, "Head step inside track[%s]", trackName().c_str());
    } else if (outwards && currentTrack_ > 0) {
        setTrack(currentTrack_ - 1);
        ZELK_INFO(trace(), Module::Global, "Head step outside track[%s]", trackName().c_str());
    } else {
        report("Current Track", kCurrentTrack, kEndStop);
    }
}

void DiscDriveMechanic1541G::setTrack(int halfTrack) {
    // Keeps track() inside the array; numberOfTracks limits only setStepper().
    if (halfTrack < 0 || halfTrack >= GcrDisc::kMaxHalfTracks) return;
    report("Current Track", kCurrentTrack, static_cast<uint8_t>(halfTrack));
    settle();
    currentTrack_ = halfTrack;
}

void DiscDriveMechanic1541G::setMotor(bool on) {
    if (on == motor_) return;
    ZELK_INFO(trace(), Module::Global, "Motor[%s]", on ? "ON" : "OFF");
    report("Motor", kMotor, on);
    // Must come before motor_ changes, as isTurning() decides whether the cycles passed are owed:
    // with 3 planned and 1 still to come, 2 cycles or 32 ticks. It also ends the long wait of a
    // still disc. A planned leap stays valid.
    countQuietCycles();
    motor_ = on;
}

void DiscDriveMechanic1541G::setLED(bool on) {
    if (on == led_) return;
    ZELK_INFO(trace(), Module::Global, "LED[%s]", on ? "ON" : "OFF");
    report("LED", kLed, on);
    led_ = on;
}

void DiscDriveMechanic1541G::setDensity(uint8_t density) {
    density &= kZoneMask;
    if (density == density_) return;
    ZELK_INFO(trace(), Module::Global, "Density[%d]", density);
    settle();
    density_ = density;
    bitClock_.setDensity(density);
}

void DiscDriveMechanic1541G::setHeadMode(bool read) {
    const HeadMode mode = read ? HeadMode::Read : HeadMode::Write;
    if (mode == headMode_) return;
    ZELK_INFO(trace(), Module::Global, "Mode[%s]", read ? "Reading" : "Writing");
    settle();
    // Until setWriteByte() brings another value, writing after reading repeats the last byte read,
    // which settle() has just brought up to date.
    if (headMode_ == HeadMode::Read) writeByte_ = nextWriteByte_ = lastReadByte_;
    headMode_ = mode;
}

void DiscDriveMechanic1541G::setWriteByte(uint8_t value) {
    if (value == nextWriteByte_) return;
    ZELK_VERBOSE(trace(), Module::Global, "Write Byte[$%02X]", value);
    // The value waits here until shiftBitOut() has finished the present byte, so a byte is not
    // changed halfway.
    nextWriteByte_ = value;
}

void DiscDriveMechanic1541G::setByteReadEnabled(bool enabled) {
    if (enabled == byteReadyEnabled_) return;
    ZELK_DEBUG(trace(), Module::Global, "Byte Ready [%s]", enabled ? "Enabled" : "Disabled");
    // No settle() is needed: a leap looks at this flag only in its closing shiftBitIn().
    byteReadyEnabled_ = enabled;
}

void DiscDriveMechanic1541G::setDiscModified(bool modified) {
    // shiftBitOut() calls this for each bit it writes, so only the first one sends a signal.
    if (modified == discModified_) return;
    discModified_ = modified;
    report("Disc Modified", kDiscModified, modified);
}

void DiscDriveMechanic1541G::traceLastReadByte(uint8_t value) const {
    ZELK_DEBUG(trace(), Module::Global, "Get last read Byte ($%02X)", value);
}

void DiscDriveMechanic1541G::report(const char* signalName, SignalGroup group, uint8_t value) {
    notifyOutput(signalName, group, value, 0xFF);
}

}  // namespace zelk
