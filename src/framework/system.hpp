#pragma once

#include <array>
#include <cstdint>
#include <span>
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

class System;

/// The cycles of one turn, as a clock hands them to the first system of its round (System::clockTurn). It is kept
/// under the machine lock.
struct ClockTurn {
    static constexpr size_t kMostSystems = 16;

    /// Whatever could change the round calls this: a system that comes or goes, the break cycle, a request to the
    /// thread. While a turn runs, that can only happen inside some system's cycle (in a callback, or on another
    /// thread while that system stands in the debugger or waits for room). The loop stops in that cycle: before the
    /// next follower, which may be gone, or, after the last system of the round, as the counter reaches the end.
    void change() {
        changed = true;
        end = counter() + 1;
        keepCycleHere();
    }

    /// The clock's counter: the cycle under way, and between two cycles the next one.
    uint32_t counter() const { return shown ? *shown : cycle; }
    /// A first system's loop leaves the counter in `cycle` only after its turn or a change: meanwhile it points
    /// `shown` at where its log keeps the cycle under way, which it sets at the start of each cycle anyway. Then a
    /// change brings `cycle` up to date, and `shown` goes, since the first system may be gone before the turn ends.
    void keepCycleHere() {
        cycle = counter();
        shown = nullptr;
    }

    /// The counter while `shown` is null.
    uint32_t cycle = 0;
    const uint32_t* shown = nullptr;
    /// The turn is over when the counter gets here.
    uint32_t end = 0;
    bool changed = false;
    /// Where a change stopped the loop before a follower: the place in the round of the system clocked last, 0 for
    /// the first.
    size_t stoppedAfter = 0;
    /// The round after its first system, in slot order.
    std::array<System*, kMostSystems - 1> followers{};
    size_t followerCount = 0;
};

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
    /// Runs a turn with this system first in the round: in every cycle it, then each follower, and the counter moves
    /// on, until the turn is over or it has changed. The default calls clock(); a system whose cycle is worth
    /// inlining overrides it, flattened, with `clockRound(turn, [this](uint32_t cycle) { Type::clock(cycle); })`.
    virtual void clockTurn(ClockTurn& turn);
    /// One cycle as a clock runs it, with the cycle shown in the system's log.
    void clockOnce(uint32_t cycle) {
        clockShown(cycle, [this](uint32_t shown) { clock(shown); });
    }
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

    template <class ClockSelf>
    void clockRound(ClockTurn& turn, ClockSelf clockSelf) {
        // The round stays as it is for as long as `changed` is clear, so it is read once, and the commonest ones
        // have loops of their own: a system alone, and a computer with one drive.
        switch (turn.followerCount) {
            case 0: return runTurn(turn, clockSelf, std::array<System*, 0>{});
            case 1: return runTurn(turn, clockSelf, std::array{turn.followers[0]});
            default: return runTurn(turn, clockSelf, std::span(turn.followers.data(), turn.followerCount));
        }
    }

private:
    template <class Clocked>
    void clockShown(uint32_t cycle, Clocked clocked) {
        trace_.setCycle(cycle);
        try {
            clocked(cycle);
        } catch (...) {
            executionFailed();
        }
    }

    // During a turn only this loop moves the counter. It keeps it in a register, and shows it through this system's
    // log (see ClockTurn::keepCycleHere). After a follower's cycle nothing of this system is touched: it may have been
    // retired and destroyed while the follower stood in the debugger.
    template <class ClockSelf, class Followers>
    void runTurn(ClockTurn& turn, ClockSelf& clockSelf, const Followers& followers) {
        uint32_t cycle = turn.cycle;
        turn.shown = trace_.cycleKept();
        do {
            clockShown(cycle, clockSelf);
            for (size_t place = 0; place < followers.size(); ++place) {
                if (turn.changed) [[unlikely]] {
                    turn.stoppedAfter = place;  // and the change has kept the counter in the turn
                    return;
                }
                followers[place]->clockOnce(cycle);
            }
            ++cycle;
        } while (cycle != turn.end);
        turn.cycle = cycle;
        turn.shown = nullptr;
    }

    /// Only a front end's callback throws this far, and that must not end its process.
    [[gnu::cold]] void executionFailed();

    NativeMemory* memoryAt(int address, bool forWrite);
    bool describeAddress(int address, bool forWrite, char* buffer, size_t length);

    String name_;
    InfoFunction infoFunction_ = nullptr;
    IInfoCallback* infoSink_ = nullptr;
    TraceContext trace_;
};

}  // namespace zelk
