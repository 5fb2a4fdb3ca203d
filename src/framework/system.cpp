/*
 * Gives a machine its log, checked access to its bus, and the default way of being clocked. The
 * debugger's calls go through memoryAt(), which turns a missing bus, an address out of range and
 * an unmapped address alike into null. The log is opened by the constructor and closed by the
 * destructor.
 */
#include "framework/system.hpp"

#include <cstdio>

#include "framework/shielded.hpp"

namespace zelk {

System::System(std::string_view name, std::string_view traceDirectory) : name_(name), trace_(this, name) {
    trace_.openLog(traceDirectory);
}

System::~System() {
    trace_.closeLog();
}

NativeMemory* System::memoryAt(int address, bool forWrite) {
    const Databus* bus = getDatabus();
    if (!bus || address < 0 || address >= Databus::kSize) return nullptr;
    return forWrite ? bus->getWriteMemory(address) : bus->getReadMemory(address);
}

bool System::readMemory(int address, int& value) {
    // Tests the mapping first, then reads through the bus so that the access has its effects. On
    // failure `value` is untouched.
    if (!memoryAt(address, false)) return false;
    value = getDatabus()->read(address);
    return true;
}

bool System::writeMemory(int address, int value) {
    if (!memoryAt(address, true)) return false;
    // Only the low eight bits are written: $1FF stores $FF.
    getDatabus()->write(address, static_cast<uint8_t>(value));
    return true;
}

const char* System::getAddressComment(int address) {
    if (const char* comment = trace_.getAddressComment(address)) return comment;
    const Databus* bus = getDatabus();
    // The range is checked before the entry is looked up, since the address comes from the caller
    // unchecked.
    const DatabusEntry* entry = bus && address >= 0 && address < Databus::kSize ? bus->getEntry(address) : nullptr;
    return entry ? entry->getComment() : nullptr;
}

bool System::getReadMemoryName(int address, char* buffer, size_t length) {
    return describeAddress(address, false, buffer, length);
}

bool System::getWriteMemoryName(int address, char* buffer, size_t length) {
    return describeAddress(address, true, buffer, length);
}

bool System::describeAddress(int address, bool forWrite, char* buffer, size_t length) {
    if (!buffer) return false;
    const NativeMemory* memory = memoryAt(address, forWrite);
    // memoryAt() also gives null without a bus, so this case must be tested first to get its own
    // message.
    if (!getDatabus()) {
        std::snprintf(buffer, length, "No Databus!");
    } else if (!memory) {
        std::snprintf(buffer, length, forWrite ? "No writable memory at address!" : "No readable memory at address!");
    } else if (const char* description = memory->getAddressDescription(address, forWrite)) {
        std::snprintf(buffer, length, "%s.%s", memory->getName(), description);
    } else {
        std::snprintf(buffer, length, "%s", memory->getName());
    }
    return memory != nullptr;
}

void System::raiseInfo(int type, uintptr_t value) {
    if (!infoFunction_) return;
    const CallbackScope scope;
    // The value itself travels in the pointer argument and is not an address to read from. An
    // exception from the callback is reported and goes no further, so the emulation code that
    // raised the event carries on.
    shielded([&] { infoFunction_(handleOf(this), type, reinterpret_cast<void*>(value)); });
}

void System::clock(uint32_t /*cycle*/) {}

void System::clockTurn(ClockTurn& turn) {
    // This clock() is a virtual call, so a derived system that overrides only clock() still runs
    // its own cycle here.
    clockRound(turn, [this](uint32_t cycle) { clock(cycle); });
}

// Called from the handler around a single system's cycle. That cycle is abandoned where it threw,
// and the turn continues.
void System::executionFailed() {
    logErrorTo(&trace_, "Execution failed");
}

}  // namespace zelk
