#include "cpu/mos6502.hpp"

#include <string>

namespace zelk {

void MOS6502::clear() {
    core_.ready = true;
    core_.nmiVector = CpuCore::kNmiVector;
    core_.resetVector = CpuCore::kResetVector;
    core_.irqVector = CpuCore::kIrqVector;
    core_.cycle = 0;
    core_.setPosition(0, 0);
    core_.pageCrossed = false;
    core_.a = core_.x = core_.y = core_.s = 0;
    core_.setStatus(0);
    core_.irq = core_.nmi = {};
    core_.updateAttention();
    restarted_ = true;
}

void MOS6502::powerOn() {
    clear();
    core_.triggerReset = false;
    core_.updateAttention();
    const uint8_t high = core_.bus->read(core_.resetVector + 1);
    core_.pc = high << 8 | core_.bus->read(core_.resetVector);
}

void MOS6502::reset(bool hard) {
    if (hard) clear();
    triggerReset();
}

// The instruction boundary

/// Unless the trace context watches boundaries, nothing here traces or stops. It is looked at again after the fetch,
/// which may trip a breakpoint.
inline void MOS6502::startInstruction() {
    if (trace().watchesBoundaries()) [[unlikely]] {
        trace().onOperation(core_.pc, core_.a, core_.x, core_.y, core_.s);
    }
    const uint8_t opcode = core_.fetch();
    core_.opCode = opcode;
    if (microOpTable[opcode][0] || trace().watchesBoundaries()) [[unlikely]] {
        startWatchedInstruction();
    } else {
        core_.nextStep = &readyOpTable[opcode][1];  // a boundary is only crossed while RDY is high
    }
}

// Kept out of line, so that the boundary's plain way saves no register for it.
[[gnu::noinline]] void MOS6502::crossBoundary() {
    if (!core_.ready) return;
    core_.markInstruction();
    try {
        if (!core_.isAnythingPending()) {
            startInstruction();
        } else if (core_.triggerReset) {
            executeReset();
        } else if (core_.nmi.isDue(core_.cycle)) {
            core_.nmi.drop(~0U, core_.clocks);  // it is the edge that counts
            core_.updateAttention();
            startInterrupt(kNmiRow, "NMI");
        } else if (!core_.flagI && core_.irq.isDue(core_.cycle)) {
            // I is tested first, as it is the cheaper test and a pending IRQ mostly waits for it.
            startInterrupt(kIrqRow, "IRQ");
        } else {
            startInstruction();
        }
    } catch (...) {
        ZELK_ERROR(trace(), Module::Cpu, "Execution failed");
    }
}

/// A plain boundary whose opcode is not plain to fetch.
[[gnu::noinline]] void MOS6502::startInstructionCaught() {
    try {
        startInstruction();
    } catch (...) {
        ZELK_ERROR(trace(), Module::Cpu, "Execution failed");
    }
}

/// The opcode is fetched here at once where nothing can trace, stop or take the boundary over: RDY is high, no
/// reset, NMI or IRQ that I lets through is pending, nothing watches boundaries or the bus (all of which one test of
/// `attention` finds), and the opcode lies in memory that reads plainly, so that its fetch has no side effect. Any
/// other boundary, and any opcode with a step of its own in this cycle, goes the whole way, which reads the same
/// cell again.
void MOS6502::atBoundary(CpuCore& core) {
    if (!core.isPlainBoundary()) [[unlikely]] {
        return core.processor->crossBoundary();
    }
    core.markInstruction();
    if (const uintptr_t base = core.bus->readSlot(core.pc).plainReadBase()) {
        const uint8_t opcode = *reinterpret_cast<const uint8_t*>(base + core.pc);
        if (const MicroOp* next = readyStepsAfterFetch[opcode]) {
            ++core.pc;
            core.opCode = opcode;
            core.nextStep = next;
            return;
        }
    }
    core.processor->startInstructionCaught();
}

const MicroOp boundaryStep = &MOS6502::atBoundary;

void MOS6502::executeReset() {
    ZELK_WARNING(trace(), Module::Cpu, "Execute Reset");
    core_.pc = readAbs16(core_.resetVector);
    core_.triggerReset = false;
    core_.updateAttention();
    core_.s = 0;
    core_.flagI = false;
}

uint16_t MOS6502::readAbs16(uint16_t address) {
    try {
        return core_.bus->readWord(address);
    } catch (...) {
        ZELK_ERROR(trace(), Module::Cpu, "Execution failed: %s", "readAbs16");
        return 0;
    }
}

void MOS6502::startInterrupt(uint32_t row, const char* name) {
    if (trace().isScreenTraceOn()) trace().setOperationText(name);
    startRow(row);
}

/// Runs step 0 of a row, which shares its cycle with the boundary.
void MOS6502::startRow(uint32_t row) {
    core_.opCode = row;
    core_.nextStep = core_.table()[row].data();
    (*core_.nextStep)(core_);
}

void MOS6502::startWatchedInstruction() {
    const uint8_t opcode = core_.opCode;
    restarted_ = false;
    traceInstruction(opcode);
    if (trace().isPaused()) stopInDebugger(opcode);
    if (restarted_) return;

    if (!microOpTable[opcode][0]) {
        core_.setPosition(opcode, 1);
        return;
    }
    try {
        startRow(opcode);
    } catch (...) {
        ZELK_ERROR(trace(), Module::Cpu, "Failed to execute[%s]", formatTraceLine(core_.opCodePc, opcode).text());
    }
}

void MOS6502::traceInstruction(uint8_t opcode) {
    const uint16_t address = core_.opCodePc;
    if (opcodeInfoTable[opcode].undocumented) {
        ZELK_INFO(trace(), Module::Cpu, "Illegal opcode[%02x] at[%04x]", opcode, address);
    }
    const bool inFull = trace().isOn(Module::Cpu, TraceLevel::Debug);
    ZELK_VERBOSE(trace(), Module::Cpu, "%s",
                 (inFull ? formatTraceLine(address, opcode) : formatInstruction(address, opcode)).text());
    if (trace().isScreenTraceOn()) trace().setOperationText(formatInstruction(address, opcode).text());
}

// The debugger

void MOS6502::stopInDebugger(uint8_t opcode) {
    const auto stop = [this](const String& message) {
        trace().waitForStep([&] { reportToDebugger(DebuggerState::Break, message.text()); });
    };
    const uint16_t address = core_.opCodePc;
    ZELK_INFO(trace(), Module::Cpu, "%s", formatTraceLine(address, opcode).text());
    if (!trace().isRunningToRts()) {
        stop(String::format("Break $%04X %s %s", address, formatRegisters().text(), formatFlags().text()));
    } else if (opcode == opcodes::kRts) {
        trace().clearRunToRts();
        stop(String::format("RTS at $%04X", address));
    }
    reportToDebugger(DebuggerState::Run, "Continue");
}

void MOS6502::reportToDebugger(DebuggerState state, const char* message) {
    if (debuggerCallback_) {
        const CallbackScope scope;
        const std::string reason = trace().getPauseReason();  // the callback may change it
        debuggerCallback_(handleOf(host_), static_cast<int>(state), core_.opCodePc, trace().rasterLine(),
                          trace().halfCycle(), reason.c_str(), message);
    }
    notifyPaused(state == DebuggerState::Break);
}

void MOS6502::notifyPaused(bool paused) {
    const uint8_t data = paused;
    if (infoSink_) infoSink_->info(InfoType::Paused, 0, &data, sizeof data);
}

void MOS6502::getRegisters(uint32_t* a, uint32_t* x, uint32_t* y, uint32_t* s, uint32_t* pc, uint32_t* status) const {
    if (a) *a = core_.a;
    if (x) *x = core_.x;
    if (y) *y = core_.y;
    if (s) *s = core_.s;
    if (pc) *pc = core_.opCodePc;
    if (status) *status = core_.status();
}

// Interrupt inputs

void MOS6502::setIRQ(uint32_t sourceMask, const char* sourceName) {
    const bool isNew = !(core_.irq.sources & sourceMask);
    core_.irq.raise(sourceMask, core_.cycle, core_.clocks);
    core_.updateAttention();
    if (isNew) {
        ZELK_INFO(trace(), Module::Cpu, "IRQ set by[%s] to IRQ-Cycle[%d]", sourceName,
                  static_cast<int>(core_.irq.stamp));
    }
}

void MOS6502::clearIRQ(uint32_t sourceMask, const char* sourceName) {
    if (core_.irq.sources & sourceMask) ZELK_INFO(trace(), Module::Cpu, "IRQ cleared by[%s]", sourceName);
    core_.irq.drop(sourceMask, core_.clocks);
    core_.updateAttention();
}

void MOS6502::setNMI(uint32_t sourceMask, const char* sourceName) {
    if (!sourceMask) return;
    core_.nmi.raise(sourceMask, core_.cycle, core_.clocks);
    core_.updateAttention();
    ZELK_INFO(trace(), Module::Cpu, "NMI set by[%s]", sourceName);
}

void MOS6502::clearNMI(uint32_t sourceMask, const char* sourceName) {
    core_.nmi.drop(sourceMask, core_.clocks);
    core_.updateAttention();
    if (!core_.nmi.sources) ZELK_INFO(trace(), Module::Cpu, "NMI cleared by[%s]", sourceName);
}

// Saved state

void MOS6502::describeState(StateArchive& state) {
    constexpr StateArchive::Range kByte{0, 0xFF};
    constexpr StateArchive::Range kAddress{0, 0xFFFF};
    constexpr StateArchive::Range kCount{0, InterruptInput::kCountStart};

    bool ready = core_.ready;
    state.field("Ready", ready);
    core_.setReady(ready);
    state.field("ProgramCount", core_.pc, kAddress);
    state.field("OpCodeProgramCount", core_.opCodePc, kAddress);
    state.field("NMIVector", core_.nmiVector, kAddress);
    state.field("ResetVector", core_.resetVector, kAddress);
    state.field("IRQVector", core_.irqVector, kAddress);
    state.field("RegX", core_.x, kByte);
    state.field("RegY", core_.y, kByte);
    state.field("RegA", core_.a, kByte);
    state.field("RegS", core_.s, kByte);
    state.field("FlagZ", core_.flagZ);
    state.field("FlagN", core_.flagN);
    state.field("FlagI", core_.flagI);
    state.field("FlagC", core_.flagC);
    state.field("FlagV", core_.flagV);
    state.field("FlagD", core_.flagD);
    core_.nmi.settle(core_.clocks);
    core_.irq.settle(core_.clocks);
    state.signedField("TriggerNMI", core_.nmi.sources);
    state.field("TriggerNMICount", core_.nmi.count, kCount);
    state.signedField("TriggerIRQ", core_.irq.sources);
    state.field("TriggerIRQCount", core_.irq.count, kCount);
    state.field("TriggerReset", core_.triggerReset);
    core_.updateAttention();
    state.field("CPUCycle", core_.cycle);
    state.field("IRQCycle", core_.irq.stamp);
    state.field("NMICycle", core_.nmi.stamp);
    // A latch that is not in use may hold anything, so these take any value of their width.
    state.field("FetchParameter", core_.parameter);
    state.field("FetchOperand", core_.operand);
    state.field("FetchLowAddress", core_.low);
    state.field("FetchHighAddress", core_.high);
    state.field("EffectiveAddress", core_.effectiveAddress);
    describePosition(state);
    state.field("PageBoundaryCrossed", core_.pageCrossed);
}

/// The two keys are valid only as a pair. Where they name no step, the processor goes on at a boundary.
void MOS6502::describePosition(StateArchive& state) {
    int64_t row = core_.opCode;
    int64_t step = core_.nextOpIndex();
    state.field("OpCode", row);
    state.field("NextOpIndex", step);
    if (!state.isLoading()) return;

    const bool isRow = row >= 0 && row < kMicroOpRows;
    const bool isStep = isRow && (step == 0 || (step > 0 && step < kMicroOpSteps && microOpTable[row][step]));
    if (!isStep) state.reject("NextOpIndex", "opcode " + std::to_string(row) + " has no step " + std::to_string(step));
    core_.setPosition(isRow ? row : core_.opCode, isStep ? step : 0);
    restarted_ = true;
}

// Texts

String MOS6502::expandTemplate(std::string_view text, uint16_t operandAddress, int length) const {
    const auto peeking = trace().peek();
    String expanded(text);
    for (int i = 1; i < length; ++i) {
        expanded.replaceAll(formatText("%%%d", i), formatText("%02X", core_.bus->read(operandAddress - 1 + i)));
    }
    return expanded;
}

String MOS6502::formatInstruction(uint16_t address, uint8_t opcode) const {
    const OpcodeInfo& info = opcodeInfoTable[opcode];
    return expandTemplate(info.mnemonicTemplate, address + 1, info.length);
}

String MOS6502::formatTraceLine(uint16_t address, uint8_t opcode) const {
    return String::format("%s; \t[%s] \tA:%02X X:%02X Y:%02X S:%02X", formatInstruction(address, opcode).text(),
                          formatFlags().text(), core_.a, core_.x, core_.y, core_.s);
}

String MOS6502::formatFlags() const {
    const auto shown = [](bool flag, char letter) { return flag ? letter : '_'; };
    return String::format("%c%c%c%cB%c%c", shown(core_.flagZ, 'Z'), shown(core_.flagN, 'N'), shown(core_.flagV, 'V'),
                          shown(core_.flagC, 'C'), shown(core_.flagD, 'D'), shown(core_.flagI, 'I'));
}

String MOS6502::formatRegisters() const {
    return String::format("A[%02X] X[%02X] Y[%02X] S[%02X]", core_.a, core_.x, core_.y, core_.s);
}

}  // namespace zelk
