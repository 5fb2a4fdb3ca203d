/*
 * Forwards each debugger request on an EmulationSystem, its registers or its trace modules to a
 * flat function that takes the system's handle. Control goes one way through these calls, while
 * events come back through the callbacks that setCallback installs. The objects keep copies of
 * some state, such as the last registers read and the last trace level set, which change only when
 * a method here refreshes them. Texts that the flat functions return as bare pointers are copied
 * under the machine lock.
 */
#include "runtime/bridge.hpp"
#include "runtime/system_object.hpp"
#include "zelk/runtime.hpp"

namespace ZelkRuntime {

void CPURegisters::read(const EmulationSystem& system) {
    ::getRegisters(system.getSystemHandle(), &a_, &x_, &y_, &sp_, &pc_, &status_);
}

TraceModule::TraceModule(const EmulationSystem& emulationSystem, int moduleIndex, std::string name)
    : system_(emulationSystem.getSystemHandle()), index_(moduleIndex), name_(std::move(name)) {
    // Goes through the levels in the listed order and keeps the last one being traced. If Error,
    // Warning and Info are on and the other two are off, level_ ends as Info; if none is on, it
    // keeps its initial value.
    for (const TraceModuleLevel level : {Error, Warning, Info, Verbose, Debug}) {
        if (::isTracing(system_, index_, level)) level_ = level;
    }
}

void TraceModule::setLevel(TraceModuleLevel level) {
    ::setTraceLevel(system_, index_, level);
    level_ = level;
}

void EmulationSystem::setCallback(ICallback* callback) {
    const uint64_t handle = handle_;
    zelk::withSystem(handle, [&](zelk::System&) {
        // The receiver is added before the three functions are set, so it is known by the time one
        // of them fires. A null callback adds no receiver, but the functions are still set.
        if (callback) Statics::addReceiver(handle, callback);
        ::setDebuggerCallback(handle, zelk::debuggerCallback);
        ::setTraceCallback(handle, zelk::traceCallback);
        ::setInfoCallback(handle, zelk::infoCallback);
    });
}

void EmulationSystem::run() {
    ::setRunControl(handle_, ZELK_RUN);
}

void EmulationSystem::pause() {
    ::setRunControl(handle_, ZELK_PAUSE);
}

void EmulationSystem::step() {
    ::setRunControl(handle_, ZELK_STEP);
}

bool EmulationSystem::isSingleStep() const {
    return ::isSingleStep(handle_);
}

void EmulationSystem::reset() {
    ::resetComputer(clock_, handle_, true);
}

int EmulationSystem::readMemory(int address) {
    // The call's result is dropped, so this 0 is what the caller gets when nothing is stored.
    int value = 0;
    ::readMemory(handle_, address, &value);
    return value;
}

void EmulationSystem::writeMemory(int address, int value) {
    ::writeMemory(handle_, address, value);
}

const CPURegisters& EmulationSystem::getRegistersCPU() {
    registers_.read(*this);
    // The reference is to the one stored copy, so the next call changes the values that an earlier
    // caller still refers to.
    return registers_;
}

void EmulationSystem::setOperationAddressName(int address, const std::string& name) {
    ::setOperationAddressName(handle_, address, name.c_str());
}

std::string EmulationSystem::getOperationAddressName(int address) const {
    // The flat function returns a pointer to text it does not hand over, so the lock must last
    // until the string is built.
    const zelk::MachineGuard untilCopied;
    return zelk::textOf(::getOperationAddressName(handle_, address));
}

void EmulationSystem::setAddressComment(int address, const std::string& comment) {
    ::setAddressComment(handle_, address, comment.c_str());
}

std::string EmulationSystem::getAddressComment(int address) const {
    const zelk::MachineGuard untilCopied;
    return zelk::textOf(::getAddressComment(handle_, address));
}

void EmulationSystem::setBreakpoint(int address, bool on) {
    ::setBreakpoint(handle_, address, on);
}

bool EmulationSystem::getBreakpoint(int address) const {
    return ::getBreakpoint(handle_, address);
}

void EmulationSystem::setMemoryReadBreakpoint(int address, bool on) {
    ::setMemoryReadBreakpoint(handle_, address, on);
}

bool EmulationSystem::getMemoryReadBreakpoint(int address) const {
    return ::getMemoryReadBreakpoint(handle_, address);
}

void EmulationSystem::setMemoryWriteBreakpoint(int address, bool on) {
    ::setMemoryWriteBreakpoint(handle_, address, on);
}

bool EmulationSystem::getMemoryWriteBreakpoint(int address) const {
    return ::getMemoryWriteBreakpoint(handle_, address);
}

std::vector<TraceModule> EmulationSystem::getTraceModules() const {
    // One lock spans the count, the names and the level queries in the TraceModule constructor, so
    // they all describe the same moment.
    const zelk::MachineGuard guard;
    std::vector<TraceModule> modules;
    for (int index = 0; index < ::getTraceModuleCount(handle_); ++index) {
        modules.emplace_back(*this, index, zelk::textOf(::getTraceModuleName(handle_, index)));
    }
    return modules;
}

}  // namespace ZelkRuntime
