/*
 * Lets a test drive a VIC2 by hand and see how it responds. The rig plays the rest of the machine:
 * it takes the chip's interrupt, output and screen callbacks and turns them into public flags and
 * optional functions. Within the rig only the run methods clock the chip, so a test can change
 * registers or memory between two half-cycles.
 */
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>

#include "support/traced.hpp"
#include "vic/vic2.hpp"

namespace zelk::test {

/// A video chip alone on 64 KB of RAM, with its pins in view.
class ChipRig final : IInterruptLines, IDeviceCallback, IRenderScreen {
public:
    static constexpr uint32_t kBase = 0xD000;

    explicit ChipRig(bool ntsc = false) {
        openForTest(trace);
        bus.map(0x0000, 0xFFFF, &slot_);
        chip.setInterruptLines(this);
        chip.setDeviceCallback(this);
        chip.setVideoDataBus(&bus, &ram, &colourRam, &characterRom);
        chip.setRenderScreen(this);
        chip.setNTSC(ntsc);
        chip.reset();
    }

    uint8_t read(int offset) { return chip.read(kBase + offset); }
    void write(int offset, int value) { chip.write(kBase + offset, value); }
    void write(std::initializer_list<std::pair<int, int>> writes) {
        for (const auto& [offset, value] : writes) write(offset, value);
    }

    void run(int halfCycles) {
        while (halfCycles--) chip.clock();
    }
    /// Stops where the processor's access of that cycle falls: between its two halves.
    void runTo(int line, int cycle) {
        // Half-cycles count from 0, so cycle 15 is 28 and 29, and stopping at 29 leaves its second
        // half still to run. The chip is clocked before the first check, so a call for the current
        // position goes on for a whole frame, and a line that the mode lacks is never reached.
        const vic::Raster& raster = chip.getRaster();
        do {
            chip.clock();
        } while (raster.line != line || raster.halfCycle != 2 * cycle - 1);
    }
    void runToFrameEnd() {
        for (const uint32_t frame = chip.getRaster().frameCount; chip.getRaster().frameCount == frame;) chip.clock();
    }

    // The order matters: the memories, the bus and the chip take the address of trace, and as
    // members are destroyed in reverse, the chip goes before them.
    TraceContext trace{nullptr, "Rig"};
    PlainMemory ram{true, "RAM", 0x0000, 0xFFFF, {}, &trace};
    PlainMemory colourRam{true, "Color", 0xD800, 0xDBFF, {}, &trace};
    PlainMemory characterRom{false, "Char", 0xD000, 0xDFFF, {}, &trace};
    Databus bus{&trace};
    VIC2 chip{"VIC2", kBase, 0xD3FF, 32, &trace};

    bool irq = false;
    bool busClaimed = false;
    std::function<void(int line, int width, const uint8_t* row)> onLine;
    std::function<void(int width, int height, const uint8_t* layers)> onFrameEnd;

private:
    void setIRQ(uint32_t, const char*) override { irq = true; }
    void clearIRQ(uint32_t, const char*) override { irq = false; }
    void setNMI(uint32_t, const char*) override {}
    void clearNMI(uint32_t, const char*) override {}

    void onOutputChanged(NativeDevice*, const char*, uint32_t, uint32_t value, uint32_t) override {
        // Which output changed is not looked at: any nonzero value counts as a claim.
        busClaimed = value;
    }
    bool getInput(NativeDevice*, uint32_t, uint32_t, uint32_t&, uint32_t&) override { return false; }

    void frameStart() override {}
    void frameLine(int line, int width, uint8_t* row) override {
        if (onLine) onLine(line, width, row);
    }
    void frameEnd(int width, int height, int, uint8_t* planes) override {
        if (onFrameEnd) onFrameEnd(width, height, planes);
    }

    MemorySlot slot_{&ram, &ram};
};

}  // namespace zelk::test
