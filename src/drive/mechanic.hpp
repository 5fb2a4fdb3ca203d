#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "drive/bit_clock.hpp"
#include "drive/gcr_disc.hpp"
#include "framework/device.hpp"

namespace zelk {

/// The disc, the stepper and the spindle motor, and the electronics that turn flux changes into bytes and back.
/// All that it has to tell goes out through its device callback.
class DiscDriveMechanic1541G final : public NativeDevice, public ITraceLevelWatcher {
public:
    enum SignalGroup : uint32_t {
        kByteReady,
        kSync,          ///< 0 while SYNC is seen
        kCurrentTrack,  ///< a half-track, or kEndStop
        kMotor,
        kLed,
        kDiscModified,
    };
    static constexpr uint8_t kEndStop = 255;

    DiscDriveMechanic1541G(uint8_t deviceNumber, IDeviceCallback* callback, TraceContext* trace);
    ~DiscDriveMechanic1541G() { trace().detachLevelWatcher(this); }

    /// It includes the disc. Loading sends no signal.
    void describeState(StateArchive& state) override;

    /// One cycle of the drive, which is sixteen ticks.
    void clock() override {
        if (--quietCycles_ < 0) [[unlikely]] {
            runCycle();
        }
    }

    /// Loads a G64 image and puts the head on half-track 0. No bytes take the disc out.
    void insert(std::span<const uint8_t> g64);
    void loadG64(std::span<const uint8_t> g64);
    /// Puts in a disc that has never been formatted. The head stays where it is.
    void formatEmpty();
    /// Gives 0 or the error number; after a failure the file is as it was.
    [[nodiscard]] int saveG64(std::string_view path) const;

    /// The next phase moves the head inwards by a half-track, the one before outwards; the opposite is ignored.
    void setStepper(uint8_t phase);
    void setTrack(int halfTrack);
    void setMotor(bool on);
    void setLED(bool on);
    void setDensity(uint8_t density);
    void setHeadMode(bool read);
    void setWriteByte(uint8_t value);
    void setByteReadEnabled(bool enabled);
    void setWriteProtection(bool on) { writeProtected_ = on; }
    void setDiscModified(bool modified);
    /// Byte ready, which comes once or twice a byte, goes to `sink` in place of the device callback, with
    /// `context`. It is the same signal at the same tick: only the way it takes is shorter.
    void setByteReadySink(void (*sink)(void* context, bool ready), void* context) {
        byteReadySink_ = sink;
        byteReadyContext_ = context;
    }

    uint8_t getLastReadByte() const {
        const uint8_t value = lastReadByteNow();
        if (trace().isOn(Module::Global, TraceLevel::Debug)) [[unlikely]] {
            traceLastReadByte(value);
        }
        return value;
    }
    const GcrDisc& getDisc() const { return disc_; }
    int getCurrentTrack() const { return currentTrack_; }
    uint8_t getDeviceNumber() const { return deviceNumber_; }
    uint8_t getStepper() const { return stepperPhase_; }
    uint8_t getDensity() const { return density_; }
    bool isMotorOn() const { return motor_; }
    bool isLEDOn() const { return led_; }
    bool isWriteProtected() const { return writeProtected_; }
    bool isReadingSync() const { return readingSync_; }
    bool isByteReadEnabled() const { return byteReadyEnabled_; }
    bool isDiscModified() const { return discModified_; }

private:
    enum class HeadMode : uint8_t { Idle, Read, Write };

    /// A leap logs none of the ticks that it passes, so it is planned only while their lines are off, and given up
    /// before a level changes: the ticks still to come are then stepped, and logged if their lines come on.
    void onLevelChanging() override { settle(); }

    static constexpr int kTicksPerCycle = 16;
    static constexpr int kBitsPerByte = 8;

    DiscTrack& track() { return disc_.tracks[currentTrack_]; }
    std::string trackName() const { return DiscTrack::nameOf(currentTrack_); }
    void report(const char* signalName, SignalGroup group, uint8_t value);

    bool isTurning() const { return motor_ && headMode_ != HeadMode::Idle; }

    // mechanic_ticks.cpp
    void runCycle();
    void countQuietCycles();
    void runTicks();
    void endByteReadyInLeap();
    void planLeap();
    void planLeapFromRise();
    bool planRegularLeap(int halfCell, int most);
    void planLeapCellByCell(int halfCell, int most);
    void leap();
    void settle();
    void step();
    void tickBitClock();
    void readTick();
    void shiftBitIn();
    void clearByteReady();
    bool mustClearByteReady() const { return byteReady_ && bitCount_ != kBitsPerByte; }
    void setReadingSync(bool sync);
    void signalByteReady(const char* signalName, bool ready) {
        if (byteReadySink_) return byteReadySink_(byteReadyContext_, ready);
        notifyOutput(signalName, kByteReady, ready, 1);
    }
    void writeTick();
    void shiftBitOut();

    /// Between two bits that are read, only counters run, and most bits change nothing but the shift register. So
    /// the ticks up to the next bit that may be seen (one that changes SYNC or fills a byte) are not stepped: where
    /// they end, and where byte ready ends on the way, is worked out beforehand, and they are owed until that time
    /// has come. Meanwhile only the last byte read can be asked for, which the bits passed so far give
    /// (lastReadByteNow); all else waits for the end, or for settle().
    struct Leap {
        static constexpr int kMaxBits = 16;
        int ticks = 0;  // to the rise of the last bit; 0 when none is planned
        int bits = 0;
        uint32_t values = 0;                // the bits, the first one highest
        std::array<int, kMaxBits> rises{};  // the ticks to the rise of each bit, unless the cells are regular
        int regularPhase = 0;               // the ticks to the first cell, when the cells are regular; else 0
        HeadPosition head;
        BitClock bitClock;
    };

    uint8_t lastReadByteNow() const {
        return leap_.ticks == 0 || leap_.bits < 2 ? lastReadByte_ : lastReadByteInLeap();
    }
    uint8_t lastReadByteInLeap() const;
    void traceLastReadByte(uint8_t value) const;

    // Cycles in which nothing falls due are only counted down. Their ticks are owed from when they are over, or from
    // when anything looks at the mechanism or changes what it turns by (countQuietCycles).
    int32_t quietCycles_ = 0;  // still to come
    int32_t plannedCycles_ = 0;
    int owedTicks_ = 0;
    int dueTicks_ = 1;  // with so many owed, something happens
    Leap leap_;
    void (*byteReadySink_)(void*, bool) = nullptr;
    void* byteReadyContext_ = nullptr;

    bool motor_ = false;
    HeadMode headMode_ = HeadMode::Idle;
    HeadPosition head_;
    int currentTrack_ = 0;
    BitClock bitClock_;

    bool ud2Input_ = false;
    uint32_t ud2_ = 0;  // the shift register of bits read
    int bitCount_ = 0;
    bool readingSync_ = false;
    bool byteReady_ = false;
    bool byteReadyEnabled_ = false;
    uint8_t lastReadByte_ = 0;
    uint8_t writeByte_ = 0;
    uint8_t nextWriteByte_ = 0;

    uint8_t density_ = 0;
    uint8_t stepperPhase_ = 0;
    uint8_t deviceNumber_;
    bool led_ = false;
    bool writeProtected_ = false;
    bool discModified_ = false;
    GcrDisc disc_;
};

}  // namespace zelk
