#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "c64/expansion/expansion_port.hpp"
#include "c64/joystick_port.hpp"
#include "c64/keyboard.hpp"
#include "c64/memory_map.hpp"
#include "c64/mos6526.hpp"
#include "c64/serial_bus.hpp"
#include "cpu/mos6502.hpp"
#include "framework/system.hpp"
#include "sid/midi_sid.hpp"
#include "sid/sid6581.hpp"
#include "vic/vic2.hpp"

namespace ZelkRuntime {
class IFileLibrary;
}

namespace zelk {

/// The C64's main board. It owns the memories and chips, is the wiring between their pins, and clocks them.
/// It takes no lock: other threads hold a MachineGuard.
class Computer final : public System,
                       public INativeMemoryWriteCallback,
                       public IDeviceCallback,
                       public IInterruptLines {
public:
    /// The pin groups by which the expansion port reports to onOutputChanged.
    enum ExpansionGroup : uint32_t {
        kDmaRequest = 12,      ///< from a plugged device: not 0 while it holds the bus
        kCartridgeLines = 26,  ///< from no device: kExrom and kGame, set when released
    };
    enum CartridgeLine : uint32_t { kExrom = 1, kGame = 2 };
    /// The bits of what the board clocks only while it is there.
    enum Extra : uint8_t { kTyping = 1, kPlugged = 2 };

    static constexpr uint32_t kGlyphs = 512;
    static constexpr size_t kGlyphPixels = 64;

    /// The images are copied. One that is short is filled up with zeros, and one that is long is cut.
    Computer(std::span<const uint8_t> kernal, std::span<const uint8_t> characters, std::span<const uint8_t> basic,
             std::string_view traceDirectory);
    ~Computer() override { expansionPort_.unplugAll(); }

    /// Installs the default render screen and powers the processor on.
    void start();
    /// Drops the instruction in progress.
    void stop() { cpu_.abortInstruction(); }

    void clock(uint32_t cycle) override;
    void clockTurn(ClockTurn& turn) override;
    /// A soft reset reaches only the processor. Neither kind reaches the SID, the serial bus or a plugged device.
    void reset(bool hard) override;

    /// Also leaves the standard where the Kernal keeps it.
    void setNTSC(bool ntsc);
    bool isNTSC() const { return ntsc_; }
    void setSpeed(double factor) override { sid_.setSpeed(factor); }
    void setInfoSink(IInfoCallback* sink) override;

    /// The machine takes on the video standard and the memory mode of a loaded state.
    void describeState(StateArchive& state) override;

    Databus* getDatabus() override { return &memoryMap_.processorBus(); }
    Databus* getVideoDatabus() { return &memoryMap_.videoBus(); }
    MOS6502* getCPU() override { return &cpu_; }
    CPUIOPort& getCPUPort() { return cpuPort_; }
    NativeMemory& getRAM() { return ram_; }
    VIC2& getVIC() { return vic_; }
    SID6581& getSID() { return sid_; }
    MidiSID& getMidiSID() { return midiSid_; }
    Keyboard& getKeyboard() { return keyboard_; }
    SerialBus& getSerialBus() { return serialBus_; }
    /// Port 1 or 2; null for any other.
    JoystickPort* getJoystick(int port) { return port == 1 ? &joystick1_ : port == 2 ? &joystick2_ : nullptr; }
    /// The window IO1 or IO2, likewise.
    NativeDeviceIO* getPortWindow(int port) { return expansionPort_.window(port); }
    ExpansionPort& getExpansionPort() { return expansionPort_; }
    /// The expansion port tells whether a device is plugged into either window.
    void setExtra(Extra extra, bool present) {
        extras_ = present ? extras_ | extra : extras_ & ~extra;
        sid_.giveTurns(untestedTurn_ && extras_ != 0);
    }

    /// A glyph of the character ROM as 8 by 8 ARGB pixels, black on transparent. Null from kGlyphs on.
    const uint32_t* getCharBitmap(uint32_t index) const { return index < kGlyphs ? glyphs_[index].data() : nullptr; }

    /// By key code (see KeySet), which may be kRestoreKeyCode.
    void setKeyboardMask(bool pressed, uint32_t keyCode);
    // By indexes from 0 to 7.
    void keyPressed(int row, int column) { keyboard_.setKey(row, column, true); }
    void keyReleased(int row, int column) { keyboard_.setKey(row, column, false); }

    /// Assembles a source text into RAM (see MOS6510Assembler). False when a line failed.
    bool assemble(std::string_view text, uint32_t start);

    /// Wires a device to the board and plugs it into port 1 or 2. It stays the caller's.
    void insertPortDevice(int port, NativeDevice& device);
    /// Whatever DMA or interrupt the device had under way ends.
    void removePortDevice(int port) { expansionPort_.setDevice(port, nullptr); }

    // The windows through which a cartridge's chips show. Null empties one.
    void setExtRomLow(const std::shared_ptr<NativeMemory>& chip) { expansionPort_.romLow().setTarget(chip); }
    void setExtRomHigh(const std::shared_ptr<NativeMemory>& chip) { expansionPort_.romHigh().setTarget(chip); }
    void setExtRomUltimax(const std::shared_ptr<NativeMemory>& chip) { expansionPort_.romUltimax().setTarget(chip); }

    /// Where remote clients pick files from. It stays the caller's, and may be null.
    ZelkRuntime::IFileLibrary* getFileLibrary() const { return fileLibrary_; }
    void setFileLibrary(ZelkRuntime::IFileLibrary* library) { fileLibrary_ = library; }

    // The wiring.
    void onWrite(NativeMemory* memory, uint32_t address, uint8_t value) override;
    void onOutputChanged(NativeDevice* device, const char* signalName, uint32_t group, uint32_t value,
                         uint32_t mask) override;
    bool getInput(NativeDevice* device, uint32_t group, uint32_t index, uint32_t& value, uint32_t& mask) override;
    uint32_t applyInputs(NativeDevice* device, uint32_t group, uint32_t levels) override;

    // The CIAs' interrupt lines: CIA 1's is the processor's IRQ, and CIA 2's its NMI.
    void setIRQ(uint32_t sourceMask, const char* sourceName) override;
    void clearIRQ(uint32_t sourceMask, const char* sourceName) override;
    void setNMI(uint32_t sourceMask, const char* sourceName) override { cpu_.setNMI(sourceMask, sourceName); }
    void clearNMI(uint32_t sourceMask, const char* sourceName) override { cpu_.clearNMI(sourceMask, sourceName); }

private:
    TraceContext* trace() { return &getTraceContext(); }

    /// A cycle as the clock runs it. The extras come after the sound chip: if `tested`, while there are any, or else
    /// while the sound chip gives the board turns.
    template <bool tested>
    void clockCycle(uint32_t cycle);
    void addTraceModules();
    void addRoutineNames();
    void addAddressComments();
    void expandGlyphs();
    void initialiseCpuPort();
    void applyVideoStandard();

    void updateMemoryConfiguration() {
        const bool ultimax = memoryMap_.isUltimax();
        memoryMap_.update(cpuPort_.cell(CPUIOPort::kData));
        if (memoryMap_.isUltimax() != ultimax) vic_.followVideoBus();
    }
    void routeOutput(NativeDevice* device, uint32_t group, uint32_t value, uint32_t mask);
    void routeCia2PortA(uint32_t value, uint32_t mask);
    bool getCia2PortA(uint32_t index, uint32_t& value, uint32_t& mask) const;
    uint32_t cia2PortAInputs() const;
    static uint8_t cia2PortA(const void* computer, uint32_t levels);
    void updateReady() { cpu_.setReady(!vicHoldsBus_ && !deviceHoldsBus_); }

    BlankMemory blank_;
    CPUIOPort cpuPort_;
    PlainMemory ram_;
    PlainMemory colour_;
    PlainMemory colourView_;
    PlainMemory kernal_;
    PlainMemory basic_;
    PlainMemory characters_;
    PlainMemory characters1000_;
    PlainMemory characters9000_;

    ExpansionPort expansionPort_;
    MOS6526 cia1_;
    MOS6526 cia2_;
    Keyboard keyboard_;
    JoystickPort joystick1_;
    JoystickPort joystick2_;
    SerialBus serialBus_;
    SID6581 sid_;
    MidiSID midiSid_;
    VIC2 vic_;
    MemoryMap memoryMap_;
    MOS6502 cpu_;

    bool ntsc_ = false;
    bool vicHoldsBus_ = false;
    bool deviceHoldsBus_ = false;
    bool serialPin_ = true;  ///< CIA 2's PA2, which goes to the user port
    /// Not 0 while the typing queue types or a device is plugged into the expansion port: kTyping and kPlugged.
    uint8_t extras_ = 0;
    /// Set by a turn that began without extras, whose cycles leave them to the sound chip's turns (see clockTurn).
    bool untestedTurn_ = false;
    uint32_t cycleCount_ = 0;  ///< saved states have it; nothing counts it
    ZelkRuntime::IFileLibrary* fileLibrary_ = nullptr;
    std::array<std::array<uint32_t, kGlyphPixels>, kGlyphs> glyphs_{};
};

}  // namespace zelk
