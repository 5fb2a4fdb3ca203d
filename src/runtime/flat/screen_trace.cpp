/*
 * Switches screen tracing and its line breaks, and gives callers access to the recorded screen as
 * plain numbers. getScreenBufferTrace hands out the address of a system's records and remembers it
 * in the system object. getScreenBufferTraceInfo later takes that address back and reads one field
 * of one record, so it has to be called second.
 */
#include "runtime/system_object.hpp"
#include "zelk/flat.h"

using namespace zelk;

namespace {

uint64_t addressOf(const void* pointer) {
    return reinterpret_cast<uintptr_t>(pointer);
}

// Pointers and counts share one return type, so 0 can mean a null pointer, a count of zero or an
// unknown field.
uint64_t fieldOf(const tagScreenBufferTrace& record, int field) {
    switch (field) {
        case ZELK_TRACE_PIXELS: return addressOf(record.pixels);
        case ZELK_TRACE_CPU_TEXT: return addressOf(record.cpuText);
        case ZELK_TRACE_EVENTS: return record.events;
        case ZELK_TRACE_ADDRESSES: return addressOf(record.addresses);
        case ZELK_TRACE_ADDRESS_COUNT: return static_cast<uint64_t>(record.addressCount);
        default: return 0;
    }
}

}  // namespace

void logScreenEnable(uint64_t system, int on) {
    withTrace(system, [&](TraceContext& trace) { trace.setScreenTrace(on != 0); });
}

void logScreenEnableLineBreak(uint64_t system, uint32_t line, int on) {
    withTrace(system, [&](TraceContext& trace) { trace.setLineBreak(line, on != 0); });
}

int logGetScreenEnableLineBreak(uint64_t system, uint32_t line) {
    return withTrace(system, [&](TraceContext& trace) { return trace.getLineBreak(line); });
}

void logScreenDisableLineBreaks(uint64_t system) {
    withTrace(system, [](TraceContext& trace) { trace.clearLineBreaks(); });
}

uint64_t getScreenBufferTrace(uint64_t system, int* width, int* height) {
    return with<SystemObject>(system, [&](SystemObject& object) {
        storeIfWanted(width, ScreenTrace::kHalfCycles);
        storeIfWanted(height, ScreenTrace::kLines);
        // Kept so that getScreenBufferTraceInfo can tell which system an address belongs to.
        object.screenRecords = object.system().getTraceContext().getScreenRecords();
        return addressOf(object.screenRecords);
    });
}

uint64_t getScreenBufferTraceInfo(uint64_t trace, int field, int x, int y) {
    // A trace of 0 is turned away first, since it would match a system whose screenRecords is
    // null.
    if (trace == 0 || x < 0 || x >= ScreenTrace::kHalfCycles || y < 0 || y >= ScreenTrace::kLines) return 0;
    return shielded([&]() -> uint64_t {
        const MachineGuard guard;
        for (const auto& object : Registry::all<SystemObject>()) {
            const tagScreenBufferTrace* records = object->screenRecords;
            // The caller's number is only compared, and the read goes through the object's own
            // pointer. Records lie line by line, so x = 3, y = 2 is entry 2 * kHalfCycles + 3.
            if (addressOf(records) == trace) return fieldOf(records[y * ScreenTrace::kHalfCycles + x], field);
        }
        return 0;
    });
}

void saveNextFrame(uint64_t computer, const char* path) {
    withTrace(computer, [&](TraceContext& trace) { trace.saveNextFrame(path); });
}
