#pragma once

#include <cstdint>
#include <string_view>

#include "framework/databus.hpp"
#include "framework/state_archive.hpp"
#include "framework/trace_context.hpp"

namespace zelk {

class MOS6502;

enum class InfoType : uint8_t {
    DriveLed = 1,
    DriveTrack,
    DriveMotor,
    DiscModified,
    Autopause,
    Speed,
    Paused,
    DrivePower,
    MidiMessage,
};

/// Receives events inside the library, with the machine lock held. The remote server is one.
class IInfoCallback {
public:
    virtual void info(InfoType type, uint8_t parameter, const uint8_t* data, uint32_t length) = 0;

protected:
    ~IInfoCallback() = default;
};

/// The front end's receiver of a system's own event codes.
using InfoFunction = void (*)(uint64_t system, int type, void* data);

/// An emulated machine, clocked one cycle at a time.
class System : public IPersistentState {
public:
    /// The directory is empty or ends with a separator.
    System(std::string_view name, std::string_view traceDirectory);
    /// A system that may be on a running clock goes through SystemClock::retire first.
    ~System() override;

    /// One cycle. The clock calls it for every system in every cycle, so it is defined out of line: a body in sight
    /// would have the compiler test for it at every call.
    virtual void clock(uint32_t cycle);
    virtual void reset(bool hard) = 0;
    virtual void setInfoSink(IInfoCallback* sink) { infoSink_ = sink; }
    virtual void setSpeed(double /*factor*/) {}
    virtual const char* getName() const { return name_.text(); }
    virtual Databus* getDatabus() = 0;
    virtual MOS6502* getCPU() = 0;

    TraceContext& getTraceContext() { return trace_; }
    IInfoCallback* getInfoSink() const { return infoSink_; }
    void setInfoFunction(InfoFunction function) { infoFunction_ = function; }

    /// Real bus accesses, with all their effects. False where nothing is mapped.
    bool readMemory(int address, int& value);
    bool writeMemory(int address, int value);

    /// The debugger's comment: the front end's, or else the one that the machine put on the address's bus entry.
    /// Null where there is none; valid until either changes.
    const char* getAddressComment(int address);

    /// "memory" or "memory.register", cut to the buffer. Where there is none, the reason and false.
    bool getReadMemoryName(int address, char* buffer, size_t length);
    bool getWriteMemoryName(int address, char* buffer, size_t length);

protected:
    TraceLog* stateLog() override { return &trace_; }

    /// Calls the front end's info function, if there is one, with a pointer-sized value.
    void raiseInfo(int type, uintptr_t value);

private:
    NativeMemory* memoryAt(int address, bool forWrite);
    bool describeAddress(int address, bool forWrite, char* buffer, size_t length);

    String name_;
    InfoFunction infoFunction_ = nullptr;
    IInfoCallback* infoSink_ = nullptr;
    TraceContext trace_;
};

}  // namespace zelk
