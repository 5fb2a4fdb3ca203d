/*
 * Sets where traces go and which modules are traced at which level, and installs the callbacks for
 * trace and info output. The per-system calls find their target by handle, while the trace
 * directory is shared.
 */
#include "runtime/system_object.hpp"
#include "zelk/flat.h"

using namespace zelk;

void setTraceFilePath(const char* path) {
    shielded([&] {
        const MachineGuard guard;
        // Assigns through the reference that traceDirectory returns, under the machine guard
        // because no single system owns it.
        SystemObject::traceDirectory() = textOf(path);
    });
}

int getTraceModuleCount(uint64_t system) {
    return withTrace(system, [](TraceContext& trace) { return trace.getModuleCount(); });
}

const char* getTraceModuleName(uint64_t system, int index) {
    return withTrace(system, [&](TraceContext& trace) { return trace.getModuleName(index); });
}

int isTracing(uint64_t system, int module, enumTraceLevel level) {
    return withTrace(system, [&](TraceContext& trace) { return trace.isTracing(module, level); });
}

void setTraceLevel(uint64_t system, int module, enumTraceLevel level) {
    withTrace(system, [&](TraceContext& trace) { trace.setLevel(module, level); });
}

void setTraceCallback(uint64_t system, ZelkTraceFunction function) {
    withTrace(system, [&](TraceContext& trace) { trace.setTraceCallback(function); });
}

void setInfoCallback(uint64_t system, ZelkInfoFunction function) {
    // The info function is set on the system itself, not on its trace context, hence withSystem.
    withSystem(system, [&](System& self) { self.setInfoFunction(function); });
}
