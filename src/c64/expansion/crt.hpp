#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "c64/disc.hpp"
#include "c64/expansion/crt_file.hpp"
#include "c64/expansion/expansion_device.hpp"

namespace zelk {

class Computer;

/// A cartridge's latch in IO1 or IO2. It reports each write, with the offset as the pin group.
class CRTBankSwitchingDevice final : public ExpansionDevice {
public:
    using ExpansionDevice::ExpansionDevice;

    const char* getTypeName() const override { return "class CRTBankSwitchingDevice"; }
    void write(uint32_t address, uint8_t value) override;
};

/// A cartridge image. Injecting it plugs it into the computer, in place of any other; destroying it unplugs it.
class CRT final : public IDisc, IDeviceCallback, INativeMemoryReadCallback {
public:
    /// Stands for the first chip of a bank, wherever it lies.
    static constexpr uint32_t kAnyAddress = 0x10000;

    CRT(std::vector<uint8_t> image, std::string fileName, Computer* computer)
        : image_(std::move(image)), fileName_(std::move(fileName)), computer_(*computer) {}
    ~CRT() override;

    /// The one entry is the file's name.
    void resetEntry() override { listed_ = false; }
    const char* nextEntry() override { return std::exchange(listed_, true) ? nullptr : fileName_.c_str(); }
    bool isValid() const override { return !image_.empty(); }
    /// Starts afresh from the file each time, and resets the processor. A refused file changes nothing.
    InjectResult injectEntry(int index, NativeMemory& memory) override;
    /// Whether it was taken when it was injected last, and is still in the computer.
    bool isPlugged() const { return plugged_; }

    std::shared_ptr<ExpansionMemory> findChip(uint32_t bank, uint32_t address) const;
    /// The chip that was switched in last.
    const ExpansionMemory* getCurrentChip() const { return currentChip_; }

private:
    friend class ExpansionPort;

    /// Takes out whatever is still this cartridge's own.
    void eject();
    /// A loaded state has replaced the chip `before` in a window, perhaps by the one that was switched in last.
    void followWindow(const ExpansionMemory* before, const ExpansionMemory* current);

    void addChip(const CrtFile::Packet& packet);
    void connectBankSwitching();
    void addLatch(const char* kind, int port);
    void showFirstBank(NativeMemory& ram);
    void reportLines(bool exrom, bool game);

    bool selectBank(uint32_t bank, uint32_t address = kAnyAddress);
    void mapChip(const std::shared_ptr<ExpansionMemory>& chip);
    void switchTo(uint32_t bank, const char* announcement);

    void onOutputChanged(NativeDevice* device, const char* signalName, uint32_t offset, uint32_t value,
                         uint32_t mask) override;
    bool getInput(NativeDevice*, uint32_t, uint32_t, uint32_t&, uint32_t&) override { return false; }
    void onRead(NativeMemory* memory, uint32_t address, uint8_t value) override;
    void onReadWord(NativeMemory*, uint32_t, uint16_t) override {}

    TraceContext& trace() const;

    std::vector<uint8_t> image_;
    std::string fileName_;
    Computer& computer_;
    bool listed_ = false;

    bool plugged_ = false;
    CrtFile file_;
    std::vector<std::shared_ptr<ExpansionMemory>> chips_;
    const ExpansionMemory* currentChip_ = nullptr;
    std::unique_ptr<CRTBankSwitchingDevice> latch_;
};

}  // namespace zelk
