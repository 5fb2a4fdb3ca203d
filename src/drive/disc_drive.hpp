#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "c64/serial_bus.hpp"
#include "cpu/mos6502.hpp"
#include "drive/mechanic.hpp"
#include "drive/mirrored_memory.hpp"
#include "drive/mos6522.hpp"
#include "framework/system.hpp"

namespace zelk {

/// The codes that a drive gives to the front end's info function.
enum class DriveInfo : int {
    Track = 0x20000001,  ///< the half-track, or 255 at an end stop
    Led,
    Motor,
    DiscModified,
    DiscInserted,
};

/// A 1541: a computer of its own with a 6502, 2 KB of RAM, the DOS in ROM, a VIA for the serial bus and another for
/// the mechanism. Its creator attaches it to the bus, and powers its processor on before the first cycle.
class DiscDrive1541 final : public System, public IDeviceCallback, public IIEC {
public:
    /// The ROM halves are for $C000 and $E000; what they lack is 0. The bus stays the computer's.
    DiscDrive1541(std::span<const uint8_t> romLow, std::span<const uint8_t> romHigh, uint8_t deviceNumber,
                  SerialBus* serialBus, std::string_view traceDirectory, std::string_view name);
    /// Takes the disc out. It does not touch the bus: disconnect() comes first.
    ~DiscDrive1541() override;

    /// It includes the disc. Loading raises no event.
    void describeState(StateArchive& state) override;

    void clock(uint32_t cycle) override;
    void clockTurn(ClockTurn& turn) override;
    /// Resets the processor, and with `hard` clears the RAM. The VIAs and the mechanism go on as they were.
    void reset(bool hard) override;
    const char* getName() const override { return "1541"; }
    Databus* getDatabus() override { return &databus_; }
    MOS6502* getCPU() override { return &cpu_; }

    void powerOn();
    /// Takes the drive's outputs off the bus. It goes on running for as long as it is clocked.
    void powerOff();
    void stop() { cpu_.abortInstruction(); }
    void setNTSC(bool ntsc) {
        ntsc_ = ntsc;
        updateUsualCycle();
    }
    uint8_t getDeviceNumber() const { return deviceNumber_; }

    /// Leaves the bus for good, before either is destroyed. The drive runs on with nothing at the end of its cable.
    void disconnect();

    /// The drive keeps a copy of the G64 image, and the DOS sees a disc pass the write-protect sensor.
    void insertDisc(const char* name, std::span<const uint8_t> g64);
    void insertEmptyDisc();
    void ejectDisc() { insertDisc(nullptr, {}); }
    /// "-" without a disc and "Empty" for a blank one. Valid until the disc changes or a state is loaded.
    const char* getDiscImage() const { return discImage_.c_str(); }
    void setWriteProtection(bool on) { mechanic_.setWriteProtection(on); }
    DiscDriveMechanic1541G& getMechanic() { return mechanic_; }

    // The wiring, in disc_drive_wiring.cpp. A level of the serial bus is true when it is released.
    void setConnectionId(int connection) override {
        connectionId_ = connection;
        outputsHeld_ = false;
    }
    void onLinesChanged(int sourceConnection, bool atn, bool clock, bool data) override;
    void onAtnChanged(bool atn) override;
    void onChangeWaiting() override { usualCycle_ = false; }
    void onOutputsReplaced() override { outputsHeld_ = false; }
    void onOutputChanged(NativeDevice* device, const char* signalName, uint32_t group, uint32_t value,
                         uint32_t mask) override;
    bool getInput(NativeDevice* device, uint32_t group, uint32_t index, uint32_t& value, uint32_t& mask) override;

    void setDataOut(bool released);
    void setClockOut(bool released);
    void setAtnAckn(bool acknowledge);
    /// Gives the level that the line took.
    bool updateDataLine() {
        const bool line = serialBus_ ? serialBus_->setDataLine(connectionId_, dataLevel()) : dataLevel();
        if (getTraceContext().isOn(Module::Serial, TraceLevel::Info)) [[unlikely]] {
            traceDataLine();
        }
        return line;
    }
    bool getDataIn() const { return serial_.dataIn; }
    bool getClockIn() const { return serial_.clockIn; }
    bool getAtnIn() const { return serial_.atnIn; }

private:
    static constexpr int32_t kPerformanceDelayTimeout = 10'000'000;

    struct SerialLines {
        bool dataOut = true;
        bool clockOut = true;
        bool atnAckn = false;
        bool dataIn = true;
        bool clockIn = true;
        bool atnIn = true;
    };

    /// Keys of the saved state that the emulation does not use.
    struct PerformanceDelay {
        int32_t timeout = kPerformanceDelayTimeout;
        int32_t delay = 20;
        int32_t counter = 0;
    };

    /// The RAM and its mirror as the bus writes them. Each write is stored, and then shown in the DOS's trace. An
    /// observer on the RAM itself would do the same, but would take its reads and writes off their plain way too.
    class RamWrites final : public NativeMemory {
    public:
        explicit RamWrites(NativeMemory& ram) : NativeMemory(&ram, nullptr), ram_(ram) {}
        void write(uint32_t address, uint8_t value) override;

    private:
        NativeMemory& ram_;
    };

    /// A cycle at PAL speed, with a bus on which nothing waits to be heard, is the usual one: it needs to ask for
    /// neither. The bus tells of anything that comes to wait (onChangeWaiting), and the first cycle after that asks
    /// again.
    void updateUsualCycle() { usualCycle_ = serialBus_ && !ntsc_ && !serialBus_->isWaiting(); }
    bool beginsSkippedCycle();
    void skipNtscCycle();
    void clearRam();
    void beginDiscChange();
    void endInsertion(const char* name);
    void raiseEvent(DriveInfo code, InfoType type, uint8_t value);
    void tellInfoSink(InfoType type, std::span<const uint8_t> data);

    /// A gate holds DATA low while ATN and the acknowledge differ, so even a busy drive answers ATN at once: it
    /// takes ATN from the line, a cycle before the processor sees it.
    bool isAtnAcknowledged() const {
        return (serialBus_ ? serialBus_->getAtnLevel() : serial_.atnIn) != serial_.atnAckn;
    }
    bool dataLevel() const { return isAtnAcknowledged() && serial_.dataOut; }
    void traceDataLine();
    void onOtherOutput(NativeDevice* device, uint32_t group, uint8_t levels, uint8_t driven);
    void onSerialPortOutput(uint8_t value, uint8_t mask);
    void onDiscViaOutput(uint32_t group, uint8_t value, uint8_t mask);
    void onMechanicSignal(uint32_t group, uint8_t value);
    static void takeByteReady(void* drive, bool ready);
    [[gnu::noinline]] void takeByteReadyEdge();
    void wirePortSources();
    uint8_t serialInputs() const;
    uint8_t readSerialPort() const;
    uint8_t readControlPort();
    bool senseWritable();

    bool ntsc_ = false;
    bool usualCycle_ = false;
    uint32_t cycle_ = 0;
    uint8_t deviceNumber_;

    SerialBus* serialBus_;
    int connectionId_ = -1;
    SerialLines serial_;
    /// Whether the bus holds the outputs that serial_ gives: CLOCK as it is, and DATA as dataLevel(). Every output
    /// that is set keeps it so, and all three set together make it so. What sets the bus's levels past them (power
    /// going off, a loaded state, another connection) clears it.
    bool outputsHeld_ = false;
    PerformanceDelay performance_;

    std::string discImage_;
    bool discChange_ = true;
    uint32_t discChangeCycle_ = 0;

    Databus databus_;
    MOS6502 cpu_;
    MOS6522 via1_;
    MOS6522 via2_;
    PlainMemory ram_;
    MirroredMemory ramMirror_;
    RamWrites ramWrites_;
    PlainMemory romLow_;
    PlainMemory romHigh_;
    std::array<MemorySlot, 6> slots_;
    DiscDriveMechanic1541G mechanic_;
};

}  // namespace zelk
