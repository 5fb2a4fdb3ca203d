#pragma once

#include <cstdint>
#include <string_view>

#include "cpu/cpu_core.hpp"
#include "cpu/micro_ops.hpp"
#include "cpu/opcode_table.hpp"
#include "framework/device.hpp"
#include "framework/system.hpp"

namespace zelk {

enum class DebuggerState : uint8_t { Break, Run };

/// Told of every stop in the debugger and of going on after it, on the emulation thread. `state` is a DebuggerState.
using DebuggerFunction = void (*)(uint64_t system, int state, int address, int rasterLine, int halfCycle,
                                  const char* reason, const char* message);

/// The NMOS 6502, cycle by cycle: the processor of the computer and of each drive.
class MOS6502 final : public IPersistentState, public IInterruptLines, Pinned {
public:
    /// All three outlive the processor. The host is only named to the debugger function, and may be null.
    MOS6502(System* host, Databus* bus, TraceContext* trace)
        : core_{.bus = bus, .trace = trace, .processor = this}, host_(host) {
        bus->attachSlots(&core_.slots);
        trace->showPcsOf(&core_.opCodePc, &core_.previousPc);
        trace->attachWatches(&core_.attention);
    }
    ~MOS6502() {
        core_.bus->detachSlots();
        trace().detachWatches(&core_.attention);
        trace().showPcsOf(nullptr, nullptr);
    }

    /// Clears the processor and starts it at the reset vector.
    void powerOn();
    /// A soft reset lets the instruction in progress finish; a hard one clears the processor at once.
    void reset(bool hard);
    void triggerReset() {
        core_.triggerReset = true;
        core_.updateAttention();
    }
    /// Makes the next cycle an instruction boundary.
    void abortInstruction() { core_.nextStep = &boundaryStep; }

    /// One machine cycle. While the processor is stopped in the debugger, this does not return.
    void clock(uint32_t cycle) {
        core_.cycle = cycle;
        ++core_.clocks;
        (*core_.nextStep)(core_);
    }

    /// The boundary step of the processor whose core it is.
    static void atBoundary(CpuCore& core);

    /// The RDY input. While it is low, only cycles that write go ahead.
    void setReady(bool ready) { core_.setReady(ready); }
    /// The SO input.
    void setOverflow() { core_.flagV = true; }

    void setIRQ(uint32_t sourceMask, const char* sourceName) override;
    void clearIRQ(uint32_t sourceMask, const char* sourceName) override;
    void setNMI(uint32_t sourceMask, const char* sourceName) override;
    void clearNMI(uint32_t sourceMask, const char* sourceName) override;

    /// Fills those that are not null. `pc` is the address of the instruction in progress.
    void getRegisters(uint32_t* a, uint32_t* x, uint32_t* y, uint32_t* s, uint32_t* pc, uint32_t* status) const;
    const CpuCore& core() const { return core_; }

    void setDebuggerCallback(DebuggerFunction callback) { debuggerCallback_ = callback; }
    void setInfoSink(IInfoCallback* sink) { infoSink_ = sink; }
    void notifyPaused(bool paused);

    /// A state may be taken at any cycle of an instruction.
    void describeState(StateArchive& state) override;

    /// Puts the operand bytes into a mnemonic template. They are read for display, which has no side effect.
    String expandTemplate(std::string_view text, uint16_t operandAddress, int length) const;
    /// "LDA D020"
    String formatInstruction(uint16_t address, uint8_t opcode) const;
    /// The instruction, the flags and the registers.
    String formatTraceLine(uint16_t address, uint8_t opcode) const;
    /// "Z__CB_I"
    String formatFlags() const;
    /// "A[00] X[00] Y[00] S[FF]"
    String formatRegisters() const;

private:
    TraceLog* stateLog() override { return core_.trace; }
    TraceContext& trace() const { return *core_.trace; }

    void clear();
    void describePosition(StateArchive& state);

    void crossBoundary();
    void startInstructionCaught();
    void executeReset();
    uint16_t readAbs16(uint16_t address);
    void startInterrupt(uint32_t row, const char* name);
    void startRow(uint32_t row);
    void startInstruction();
    void startWatchedInstruction();
    void traceInstruction(uint8_t opcode);
    void stopInDebugger(uint8_t opcode);
    void reportToDebugger(DebuggerState state, const char* message);

    CpuCore core_;
    /// Set when the state is replaced, which makes void an opcode that was fetched before a stop in the debugger.
    bool restarted_ = false;
    System* host_;
    DebuggerFunction debuggerCallback_ = nullptr;
    IInfoCallback* infoSink_ = nullptr;
};

}  // namespace zelk
