#pragma once

#include <cstdint>
#include <vector>

#include "cpu/mos6502.hpp"
#include "support/traced.hpp"

namespace zelk::test {

/// A processor with 64 KB of RAM and nothing else.
class BareMachine : public System {
public:
    /// Where cc65 links a program for a bare processor, and where startCompiled lets it end.
    static constexpr uint16_t kCompiledStart = 0x1000;
    static constexpr uint16_t kCompiledEnd = 0xF006;

    BareMachine() : System("Bare", "/dev/null/") {
        openForTest(trace);
        bus.map(0x0000, 0xFFFF, &slot);
    }

    void clock(uint32_t number) override { cpu.clock(number); }
    void reset(bool hard) override { cpu.reset(hard); }
    Databus* getDatabus() override { return &bus; }
    MOS6502* getCPU() override { return &cpu; }
    void describeState(StateArchive& state) override {
        state.child("RAM", ram);
        state.child("MOS6502", cpu);
    }

    void put(uint16_t address, const std::vector<uint8_t>& bytes) {
        for (const uint8_t byte : bytes) ram.cell(address++) = byte;
    }
    void putWord(uint16_t address, uint16_t word) {
        put(address, {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
    }

    /// Powers the processor on in front of a program.
    void start(uint16_t address, const std::vector<uint8_t>& program) {
        put(address, program);
        putWord(CpuCore::kResetVector, address);
        cpu.powerOn();
    }
    void startCompiled(const std::vector<uint8_t>& program) {
        put(kCompiledStart, program);
        start(0xF000, {0xA2, 0xFF, 0x9A, 0x20, 0x00, 0x10, 0x4C, 0x06, 0xF0});  // LDX #$FF, TXS, JSR $1000, JMP *
    }

    void run(int cycles) {
        while (cycles-- > 0) cpu.clock(++cycle);
    }
    /// Runs to the next instruction boundary, and gives the cycles that took.
    int step() {
        const uint32_t first = cycle;
        do {
            run(1);
        } while (core.nextOpIndex());
        return static_cast<int>(cycle - first);
    }

    /// Changes the processor through the keys of its saved state.
    void set(std::initializer_list<std::pair<const char*, int>> values) {
        ConfigurationMap state;
        for (const auto& [key, value] : values) state.setInt(key, value);
        cpu.loadState(&state);
    }

    TraceContext& trace = getTraceContext();
    PlainMemory ram{true, "RAM", 0x0000, 0xFFFF, {}, &trace};
    MemorySlot slot{&ram, &ram};
    Databus bus{&trace};
    MOS6502 cpu{this, &bus, &trace};
    const CpuCore& core = cpu.core();
    uint32_t cycle = 0;
};

}  // namespace zelk::test
