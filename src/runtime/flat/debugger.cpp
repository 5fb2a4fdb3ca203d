/*
 * Carries out debugger requests on a system found by its handle. Run control, breakpoints and
 * address names go to the system's trace context, while registers, memory and address comments are
 * read through the system itself. The breakpoint functions for execution, reading and writing
 * share two helpers and differ only in the kind they pass.
 */
#include "cpu/mos6502.hpp"
#include "runtime/system_object.hpp"
#include "zelk/flat.h"

using namespace zelk;

namespace {

constexpr const char* kUserReason = "User";

// Any non-zero value of on sets the breakpoint and 0 clears it.
void setBreakpointOfKind(Breakpoint kind, uint64_t system, int address, int on) {
    withTrace(system, [&](TraceContext& trace) { trace.setBreakpoint(kind, address, on != 0); });
}

int getBreakpointOfKind(Breakpoint kind, uint64_t system, int address) {
    return withTrace(system, [&](TraceContext& trace) { return trace.getBreakpoint(kind, address); });
}

}  // namespace

void setRunControl(uint64_t system, enumRunControl mode) {
    withTrace(system, [&](TraceContext& trace) {
        // Pause and run pass the same reason, so both act on the user's own request. A mode that
        // is not listed changes nothing.
        switch (mode) {
            case ZELK_PAUSE: return trace.setPaused(true, kUserReason);
            case ZELK_RUN: return trace.setPaused(false, kUserReason);
            case ZELK_RUN_TO_RTS: return trace.runToRts();
            case ZELK_STEP: return trace.step();
            default: return;
        }
    });
}

int isSingleStep(uint64_t system) {
    // Answers whether the trace is paused, so it is also true after a plain ZELK_PAUSE and not
    // just after a step.
    return withTrace(system, [](TraceContext& trace) { return trace.isPaused(); });
}

void setDebuggerCallback(uint64_t system, ZelkDebuggerFunction function) {
    withSystem(system, [&](System& self) { self.getCPU()->setDebuggerCallback(function); });
}

void getRegisters(uint64_t system, int* a, int* x, int* y, int* sp, int* pc, int* status) {
    withSystem(system, [&](System& self) {
        // The CPU writes unsigned values straight into the caller's ints. This relies on uint32_t
        // being the unsigned form of int, since C++ lets those two types share storage.
        const auto asUnsigned = [](int* value) { return reinterpret_cast<uint32_t*>(value); };
        self.getCPU()->getRegisters(asUnsigned(a), asUnsigned(x), asUnsigned(y), asUnsigned(sp), asUnsigned(pc),
                                    asUnsigned(status));
    });
}

ZelkResult readMemory(uint64_t system, int address, int* value) {
    // A null value pointer makes the read fail before the system's memory is touched.
    return withSystem(system, [&](System& self) { return value && self.readMemory(address, *value); });
}

ZelkResult writeMemory(uint64_t system, int address, int value) {
    return withSystem(system, [&](System& self) { return self.writeMemory(address, value); });
}

void setBreakpoint(uint64_t system, int address, int on) {
    setBreakpointOfKind(Breakpoint::Execute, system, address, on);
}

int getBreakpoint(uint64_t system, int address) {
    return getBreakpointOfKind(Breakpoint::Execute, system, address);
}

void setMemoryReadBreakpoint(uint64_t system, int address, int on) {
    setBreakpointOfKind(Breakpoint::Read, system, address, on);
}

int getMemoryReadBreakpoint(uint64_t system, int address) {
    return getBreakpointOfKind(Breakpoint::Read, system, address);
}

void setMemoryWriteBreakpoint(uint64_t system, int address, int on) {
    setBreakpointOfKind(Breakpoint::Write, system, address, on);
}

int getMemoryWriteBreakpoint(uint64_t system, int address) {
    return getBreakpointOfKind(Breakpoint::Write, system, address);
}

void setOperationAddressName(uint64_t system, int address, const char* name) {
    withTrace(system, [&](TraceContext& trace) { trace.setAddressName(address, name); });
}

const char* getOperationAddressName(uint64_t system, int address) {
    // The result is a bare pointer that outlasts this call's own access to the trace. A caller
    // that needs the text for longer should hold a MachineGuard until it has copied it, as
    // EmulationSystem::getOperationAddressName does.
    return withTrace(system, [&](TraceContext& trace) { return trace.getAddressName(address); });
}

void setAddressComment(uint64_t system, int address, const char* comment) {
    withTrace(system, [&](TraceContext& trace) { trace.setAddressComment(address, comment); });
}

const char* getAddressComment(uint64_t system, int address) {
    // The pointer needs the same care as the one from getOperationAddressName.
    return withSystem(system, [&](System& self) { return self.getAddressComment(address); });
}
