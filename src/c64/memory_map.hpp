#pragma once

#include <array>
#include <cstdint>

#include "framework/databus.hpp"

namespace zelk {

/// What the 4 KB pages can show.
enum class Chip : uint8_t {
    Blank,
    CpuPort,
    Ram,
    Kernal,
    Basic,
    Char,
    Char1000,
    Char9000,
    RomLow,
    RomHigh,
    RomUltimax,
    Vic,
    Sid,
    Colour,
    Cia1,
    Cia2,
    Io1,
    Io2,
    Count,
};

/// The address decoder, which is the PLA on the real board: from the processor port and the cartridge lines it decides
/// what the processor and the video chip find at each address.
class MemoryMap : Pinned {
public:
    /// In the order of Chip. They outlive the map.
    using Chips = std::array<NativeMemory*, static_cast<size_t>(Chip::Count)>;

    static constexpr size_t kProcessorSlots = 14;
    static constexpr size_t kVideoSlots = 13;

    /// Starts out with BASIC, the Kernal and I/O showing.
    MemoryMap(const Chips& chips, TraceContext& trace);

    Databus& processorBus() { return processorBus_; }
    Databus& videoBus() { return videoBus_; }
    /// The video bus shows other memories only where this changes.
    bool isUltimax() const { return ultimax_; }

    /// EXROM and GAME, true when released. They take effect at the next update.
    void setCartridgeLines(bool exrom, bool game);

    /// Switches banks if the port's data register and the cartridge lines now give another mode.
    void update(uint8_t portData);

    /// The next update after loading rewrites every slot.
    void describeState(StateArchive& state);

private:
    static constexpr int kNoMode = 128;

    void showAllPages();
    void showMode(int mode);
    MemorySlot slotOf(Chip read, Chip write) const {
        return {chips_[static_cast<size_t>(read)], chips_[static_cast<size_t>(write)]};
    }

    Chips chips_;
    TraceContext& trace_;
    std::array<MemorySlot, kProcessorSlots> processorSlots_;
    std::array<MemorySlot, kVideoSlots> videoSlots_;
    Databus processorBus_;
    Databus videoBus_;

    int mode_ = 0;
    bool exrom_ = true;
    bool game_ = true;
    bool ultimax_ = false;
};

}  // namespace zelk
