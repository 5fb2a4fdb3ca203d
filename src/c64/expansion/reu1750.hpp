#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "c64/expansion/expansion_device.hpp"
#include "framework/databus.hpp"

namespace zelk {

/// The RAM expansion unit at $DF00: memory of its own, and a controller that moves a byte a cycle between that and the
/// processor's address space while the processor is halted.
class REU1750 final : public ExpansionDevice {
public:
    static constexpr int kLargestSizeKB = 16'384;

    static constexpr bool isValidSize(int sizeKB) { return sizeKB >= 1 && sizeKB <= kLargestSizeKB; }

    /// Throws std::invalid_argument for a size that is not valid. The memory starts cleared.
    REU1750(std::string_view name, Databus* bus, int sizeKB, TraceContext* trace);

    const char* getTypeName() const override { return "class REU1750"; }
    void describeState(StateArchive& state) override;
    uint8_t read(uint32_t address) override;
    void write(uint32_t address, uint8_t value) override;
    void clock() override;
    void setBusAvailable(bool available) override { ready_ = available; }

    bool watchesTrigger() const override { return true; }
    bool holdsBus() const override { return transferActive_; }
    void abandonBus() override;
    bool refusedState() const override { return refusedState_; }

private:
    enum class Transfer : uint8_t { Stash, Fetch, Swap, Verify };

    uint8_t readStatus();
    void writeCommand(uint8_t value);
    void releaseInterrupt();

    Transfer transferType() const;
    uint32_t size() const { return memory_.size(); }
    uint32_t reuBase() const { return reuBaseAsWritten_ % size(); }

    void start();
    void step();
    void advanceReuAddress();
    void advanceComputerAddress();
    void finish();

    Databus& bus_;
    std::vector<uint8_t> memory_;
    bool ready_ = true;
    bool refusedState_ = false;

    uint8_t status_;
    uint8_t command_ = 0;
    uint16_t computerBase_ = 0;
    // It is written a byte at a time. Wrapping it in between would garble it if the size is no power of two.
    uint32_t reuBaseAsWritten_ = 0;
    uint16_t length_ = 0;
    uint8_t irqMask_ = 0;
    uint8_t control_;

    bool transferActive_ = false;
    uint16_t computerAddress_ = 0;
    uint32_t reuAddress_ = 0;
    uint16_t count_ = 0;
    uint16_t swapByte_ = 0;
};

}  // namespace zelk
