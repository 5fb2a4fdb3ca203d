#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/scoped_value.hpp"
#include "framework/trace_log.hpp"

namespace zelk {

class Databus;

enum class Breakpoint : uint8_t { Execute = 1, Read = 2, Write = 4 };

/// Pausing and stepping a system's processor, and the debugger's tables by address.
class RunControl {
public:
    /// A change is logged and stores its reason; a pause takes effect at the next instruction boundary.
    void setPaused(bool paused, const char* reason);
    bool isPaused() const { return paused_; }
    const char* getPauseReason() const { return pauseReason_.c_str(); }

    /// Lets a processor that has stopped run one more instruction for each call.
    void step();
    /// Lets a paused processor run on until it is about to execute an RTS.
    void runToRts();
    bool isRunningToRts() const { return runToRts_; }
    void clearRunToRts() { runToRts_ = false; }

    /// Stops the processor, which is the caller: runs `announce`, then holds the thread until a step, a release, or
    /// its clock's request to park or stop. A request made during `announce` counts.
    void waitForStep(const std::function<void()>& announce = {});

    /// Lets a stopped processor go and waits until the emulation thread has left its system. The pause stays.
    void finishStoppedCycle();

    /// Called by the processor before every opcode fetch.
    void onOperation(uint16_t pc, uint8_t a, uint8_t x, uint8_t y, uint8_t s) {
        if (watchesOperations_) [[unlikely]] {
            checkOperation(pc, a, x, y, s);
        }
    }

    /// Set while memory is read to be shown, not executed: such a read has no side effect and trips no breakpoint.
    bool isPeeking() const { return peeking_; }
    /// `const auto peeking = trace.peek();`
    ScopedValue<bool> peek() { return {peeking_, true}; }

    // Addresses outside 0 to 65,535 are ignored, and have no breakpoint, name or comment.
    void setBreakpoint(Breakpoint kind, int address, bool on);
    bool getBreakpoint(Breakpoint kind, int address) const;

    /// A null text removes. A text that is handed out stays valid until that address gets another.
    void setAddressName(int address, const char* name) { setText(names_, address, name); }
    const char* getAddressName(int address) const { return getText(names_, address); }
    void setAddressComment(int address, const char* comment) { setText(comments_, address, comment); }
    const char* getAddressComment(int address) const { return getText(comments_, address); }

    /// Whether a bus access could be traced or trip a breakpoint. Nearly always false, and then the only test.
    bool watchesBus() const { return watchesBus_; }
    /// Keeps a bus told of watchesBus() until it is detached, for a bus that tests its own copy.
    void attachBus(Databus* bus);
    void detachBus(Databus* bus);
    /// Keeps `*watched` equal to watchesBus() until it is detached, for a reader of memory that tests its own copy.
    void attachBusWatch(bool* watched);
    void detachBusWatch(bool* watched);
    /// Whether an instruction boundary could be traced or stop: for an execution breakpoint, a pause, the screen
    /// trace, or the processor's lines from Info down. Nearly always false, and then the only test. Whatever changes
    /// one of these keeps it.
    bool watchesBoundaries() const { return boundaryWatches_.load(std::memory_order_relaxed) != 0; }
    /// Keeps a bit of `*word`, from kWatchShift on, set for each reason of watchesBoundaries() and for watchesBus()
    /// until it is detached, for a processor that tests them in one with reasons of its own. Any thread may change
    /// them, so that the owner changes its own bits with atomic operations too.
    static constexpr int kWatchShift = 8;
    void attachWatches(std::atomic<uint32_t>* word);
    void detachWatches(std::atomic<uint32_t>* word);

protected:
    explicit RunControl(TraceLog& log) : log_(log) {}
    ~RunControl() = default;

    /// To be called when a trace level has changed.
    void updateWatches();
    /// Empties the tables. While they are closed they take nothing.
    void setTablesOpen(bool open);

private:
    friend class ScreenTrace;

    static constexpr int kAddresses = 0x10000;

    /// The reasons for watchesBoundaries(). Each has its own bit, so that no two threads undo each other's change.
    enum BoundaryWatch : uint8_t { kTraceWatch = 1, kPauseWatch = 2, kScreenWatch = 4 };
    /// watchesBus() in the words of attachWatches().
    static constexpr uint8_t kBusWatch = 8;
    void setBoundaryWatch(BoundaryWatch watch, bool on) {
        if (on) {
            boundaryWatches_.fetch_or(watch, std::memory_order_relaxed);
        } else {
            boundaryWatches_.fetch_and(static_cast<uint8_t>(~watch), std::memory_order_relaxed);
        }
        setCopiedWatch(watch, on);
    }
    void setCopiedWatch(uint8_t watch, bool on);

    using Texts = std::unordered_map<int, String>;

    bool inTables(int address) const { return tablesOpen_ && address >= 0 && address < kAddresses; }
    void setText(Texts& texts, int address, const char* text);
    static const char* getText(const Texts& texts, int address);
    void checkOperation(uint16_t pc, uint8_t a, uint8_t x, uint8_t y, uint8_t s);
    void wake();

    bool paused_ = false;
    bool runToRts_ = false;
    bool peeking_ = false;
    bool watchesOperations_ = false;
    bool watchesBus_ = false;
    std::vector<Databus*> buses_;
    std::vector<bool*> busCopies_;
    std::vector<std::atomic<uint32_t>*> watchCopies_;
    std::atomic<uint8_t> boundaryWatches_ = 0;

    bool stopped_ = false;   // the processor is inside waitForStep
    bool woken_ = false;     // and is to leave it
    bool stepping_ = false;  // it has stopped since the pause began, so steps count even between two stops
    int pendingSteps_ = 0;
    std::string pauseReason_;

    TraceLog& log_;
    bool tablesOpen_ = false;
    int executionBreakpoints_ = 0;
    int memoryBreakpoints_ = 0;
    Texts names_;
    Texts comments_;
    std::array<uint8_t, kAddresses> breakpoints_{};
};

}  // namespace zelk
