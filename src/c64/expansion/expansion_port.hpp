#pragma once

#include <array>
#include <cstdint>

#include "c64/expansion/expansion_device.hpp"

namespace zelk {

class Computer;
class CRT;

/// The board's side of the expansion port: two windows for devices, three for a cartridge's chips, and the rule that
/// nothing keeps a line once it is gone. It owns nothing that is plugged in.
class ExpansionPort final : INativeMemoryWriteCallback, Pinned {
public:
    ExpansionPort(Computer& computer, TraceContext* trace);

    /// IO1 or IO2; null for any other number.
    NativeDeviceIO* window(int port) { return port == 1 ? &io1_ : port == 2 ? &io2_ : nullptr; }
    NativeRedirectMemory& romLow() { return romLow_; }
    NativeRedirectMemory& romHigh() { return romHigh_; }
    NativeRedirectMemory& romUltimax() { return romUltimax_; }
    std::array<NativeRedirectMemory*, 3> romWindows() { return {&romLow_, &romHigh_, &romUltimax_}; }

    /// Takes the place of the device that was there, whose DMA and interrupts end. Null empties the window.
    void setDevice(int port, NativeDevice* device);
    /// Takes a device out of whichever window it is in.
    void unplug(const NativeDevice& device);
    /// There is room for one cartridge, so the one before is ejected.
    void setCartridge(CRT* cartridge);
    /// The computer calls this while it is still whole.
    void unplugAll();

    /// Whether `device` is one of the two windows or plugged into one.
    bool has(const NativeDevice* device) const;

    /// With no device plugged in, this is a single test.
    void clock() {
        if (plugged_) [[unlikely]] {
            io2_.clock();
            io1_.clock();
        }
    }
    void setBusAvailable(bool available) {
        io1_.setBusAvailable(available);
        io2_.setBusAvailable(available);
    }

    /// The five windows' contexts. When loading it comes after the processor, whose lines it may have to release.
    void describeState(StateArchive& state, bool busAvailable);

private:
    /// In Ultimax mode the trigger address lies here, and not in the RAM.
    class UltimaxWindow final : public NativeRedirectMemory {
    public:
        UltimaxWindow(ExpansionPort& port, TraceContext* trace)
            : NativeRedirectMemory("ExtROM High Ultimax", trace), port_(port) {}
        void write(uint32_t address, uint8_t value) override;

    private:
        ExpansionPort& port_;
    };

    void onWrite(NativeMemory* memory, uint32_t address, uint8_t value) override;

    bool anyDevice(bool (ExpansionDevice::*test)() const) const;
    void detach(NativeDevice& device);
    void releaseInterrupts(const NativeDevice& source);
    void reportBusRequest();
    void describeRomWindow(StateArchive& state, NativeRedirectMemory& window);

    NativeDeviceIO io1_;
    NativeDeviceIO io2_;
    NativeRedirectMemory romLow_;
    NativeRedirectMemory romHigh_;
    UltimaxWindow romUltimax_;
    Computer& computer_;
    CRT* cartridge_ = nullptr;
    std::array<ExpansionDevice*, 2> devices_{};  // what the windows hold, where that is more than a plain NativeDevice
    bool plugged_ = false;                       // whether either window holds a device; setDevice keeps it
};

}  // namespace zelk
