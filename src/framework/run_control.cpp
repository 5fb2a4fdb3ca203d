/*
 * Holds the processor's thread between instructions, lets it go again, and keeps breakpoints and
 * texts by address. waitForStep() runs on that thread and sleeps on flags that step(), runToRts()
 * and setPaused() change under the machine lock. Whatever could trace or stop an instruction is
 * condensed into a few watch flags, which are copied to attached buses and words so that frequent
 * tests stay cheap. A change to the breakpoint counts therefore has to end in updateWatches().
 */
#include "framework/run_control.hpp"

#include "framework/databus.hpp"

namespace zelk {

void RunControl::setPaused(bool paused, const char* reason) {
    const MachineGuard guard;
    // Repeating the present state keeps the first reason and logs nothing.
    if (paused == paused_) return;
    paused_ = paused;
    setBoundaryWatch(kPauseWatch, paused);
    pauseReason_ = reason ? reason : "";
    if (paused) {
        ZELK_INFO(log_, Module::Global, "PAUSED[%s] - waiting for Step", getPauseReason());
    } else {
        wake();
        ZELK_INFO(log_, Module::Global, "RELEASED[%s] - continue running", getPauseReason());
    }
}

void RunControl::step() {
    const MachineGuard guard;
    // Calls add up once the processor has stopped: three of them let three instructions run.
    if (!stepping_) return;
    ++pendingSteps_;
    machine::notify();
}

void RunControl::runToRts() {
    const MachineGuard guard;
    runToRts_ = true;
    wake();
}

void RunControl::wake() {
    stepping_ = false;
    pendingSteps_ = 0;
    // Only a processor inside waitForStep() has a wake-up to receive.
    woken_ = stopped_;
    machine::notify();
}

void RunControl::waitForStep(const std::function<void()>& announce) {
    const MachineGuard guard;
    const ThreadRequests* requests = EmulationThread::requests();
    {
        const ScopedValue stopped(stopped_, true);
        stepping_ = paused_;
        // Set before the announcement, so that a release made during it is not overwritten.
        // Without a pause the wait below ends at once.
        woken_ = !paused_;
        if (announce) {
            const CallbackScope scope;
            announce();
        }
        machine::waitUntil([&] { return woken_ || pendingSteps_ > 0 || (requests && requests->pending()); });
    }
    // One stop uses up one step: with two pending, this stop leaves 1 and the next returns without
    // sleeping and leaves 0.
    if (pendingSteps_ > 0) --pendingSteps_;
    if (requests && requests->stopping()) wake();  // steps asked of a clock that stands are not kept for its next start
    machine::notify();
}

void RunControl::finishStoppedCycle() {
    const MachineGuard guard;
    if (!stopped_) return;
    wake();
    // The processor may leave and stop again before this thread gets the lock. The new stop has
    // cleared woken_, so the second test ends the wait even though stopped_ is true.
    machine::waitUntil([this] { return !stopped_ || !woken_; });
    machine::waitForSuspendedCycles();
}

void RunControl::checkOperation(uint16_t pc, uint8_t a, uint8_t x, uint8_t y, uint8_t s) {
    if (log_.isOn(Module::Cpu, TraceLevel::Verbose)) {
        if (const char* name = getAddressName(pc)) {
            log_.logVerbose(Module::Cpu, "Operation: %s A[%02X] X[%02X] Y[%02X] S[%02X]", name, a, x, y, s);
        }
    }
    if (getBreakpoint(Breakpoint::Execute, pc)) setPaused(true, "Operation");
}

void RunControl::setBreakpoint(Breakpoint kind, int address, bool on) {
    if (!inTables(address) || getBreakpoint(kind, address) == on) return;
    // The bit is known to differ here, so flipping it gives the wanted state: 5 (Execute and
    // Write) with Write turned off becomes 1. The same check lets the counters count each address
    // and kind once.
    breakpoints_[address] ^= static_cast<uint8_t>(kind);
    (kind == Breakpoint::Execute ? executionBreakpoints_ : memoryBreakpoints_) += on ? 1 : -1;
    updateWatches();
}

bool RunControl::getBreakpoint(Breakpoint kind, int address) const {
    return inTables(address) && (breakpoints_[address] & static_cast<uint8_t>(kind));
}

void RunControl::setText(Texts& texts, int address, const char* text) {
    if (!inTables(address)) return;
    if (text) {
        texts[address].assign(text);
    } else {
        texts.erase(address);
    }
}

const char* RunControl::getText(const Texts& texts, int address) {
    const auto found = texts.find(address);
    // The map's nodes stay in place when it grows, so adding other addresses does not disturb a
    // text handed out.
    return found != texts.end() ? found->second.text() : nullptr;
}

void RunControl::updateWatches() {
    watchesOperations_ = executionBreakpoints_ > 0 || log_.isOn(Module::Cpu, TraceLevel::Verbose);
    watchesBus_ = memoryBreakpoints_ > 0 || log_.isOn(Module::Memory, TraceLevel::Debug);
    for (Databus* bus : buses_) bus->setWatched(watchesBus_);
    for (bool* copy : busCopies_) *copy = watchesBus_;
    // The bus bit goes only into the copied words, as it is no reason to stop at a boundary.
    setCopiedWatch(kBusWatch, watchesBus_);
    // The processor traces each instruction from Info on; Verbose and Debug include it.
    setBoundaryWatch(kTraceWatch, executionBreakpoints_ > 0 || log_.isOn(Module::Cpu, TraceLevel::Info));
}

void RunControl::attachBus(Databus* bus) {
    buses_.push_back(bus);
    bus->setWatched(watchesBus_);
}

void RunControl::detachBus(Databus* bus) {
    std::erase(buses_, bus);
}

void RunControl::attachBusWatch(bool* watched) {
    busCopies_.push_back(watched);
    *watched = watchesBus_;
}

void RunControl::detachBusWatch(bool* watched) {
    std::erase(busCopies_, watched);
}

void RunControl::attachWatches(std::atomic<uint32_t>* word) {
    watchCopies_.push_back(word);
    // A pause (2) and a watched bus (8) make 10, which lands in the word as 0xA00. The low eight
    // bits stay the owner's.
    const uint32_t watches = boundaryWatches_.load(std::memory_order_relaxed) | (watchesBus_ ? kBusWatch : 0);
    word->fetch_or(watches << kWatchShift, std::memory_order_relaxed);
}

void RunControl::detachWatches(std::atomic<uint32_t>* word) {
    std::erase(watchCopies_, word);
}

void RunControl::setCopiedWatch(uint8_t watch, bool on) {
    const uint32_t bit = static_cast<uint32_t>(watch) << kWatchShift;
    for (std::atomic<uint32_t>* word : watchCopies_) {
        if (on) {
            word->fetch_or(bit, std::memory_order_relaxed);
        } else {
            word->fetch_and(~bit, std::memory_order_relaxed);
        }
    }
}

// Opening empties the tables just as closing does, and ends the life of texts handed out. The
// counters must return to 0 with the table, since setBreakpoint() only adds and subtracts, and
// updateWatches() comes last because it reads them.
void RunControl::setTablesOpen(bool open) {
    tablesOpen_ = open;
    breakpoints_.fill(0);
    executionBreakpoints_ = memoryBreakpoints_ = 0;
    names_.clear();
    comments_.clear();
    updateWatches();
}

}  // namespace zelk
