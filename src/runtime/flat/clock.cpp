/*
 * Creates, runs, resets and deletes clocks for callers that know them by handle. Most calls do
 * their work inside withClock, but stopping may join the emulation thread, so it first takes a
 * share of the clock under the machine lock and then works with the lock released. Deleting stops
 * the clock before removing it between cycles.
 */
#include "runtime/system_object.hpp"
#include "zelk/flat.h"

using namespace zelk;

namespace {

/// For what may join the emulation thread, which is not done under the machine lock.
std::shared_ptr<ClockObject> shareOfClock(uint64_t clock) {
    const MachineGuard guard;
    return Registry::find<ClockObject>(clock);
}

}  // namespace

uint64_t createSystemClock(void) {
    return shielded([] {
        const MachineGuard guard;
        return Registry::add(std::make_shared<ClockObject>());
    });
}

void deleteSystemClock(uint64_t clock) {
    shielded([&] {
        // The share keeps the object alive while stop runs without the lock, even if the handle is
        // removed meanwhile.
        const auto object = shareOfClock(clock);
        if (!object) return;
        // Stopping comes first, since only that ends a cycle which is held up in a sink.
        if (!CallbackScope::active()) object->clock.stop();
        betweenCycles<ClockObject>("deleteSystemClock", clock, [&](ClockObject&) { Registry::remove(clock); });
    });
}

void startSystemClock(uint64_t clock) {
    withClock(clock, [](SystemClock& self) { self.start(); });
}

void stopSystemClock(uint64_t clock) {
    shielded([&] {
        if (const auto object = shareOfClock(clock)) object->clock.stop();
    });
}

void addSystemClock(uint64_t clock, uint64_t system) {
    withClock(clock, [&](SystemClock& self) { withSystem(system, [&](System& added) { self.addSystem(&added); }); });
}

void remSystemClock(uint64_t clock, uint64_t system) {
    withClock(clock,
              [&](SystemClock& self) { withSystem(system, [&](System& removed) { self.removeSystem(&removed); }); });
}

uint32_t getCurrentCycle(uint64_t clock) {
    return withClock(clock, [](SystemClock& self) { return self.getCurrentCycle(); });
}

void setBreakCycle(uint64_t clock, uint32_t cycle) {
    withClock(clock, [&](SystemClock& self) { self.setBreakCycle(cycle); });
}

void setSpeed(uint64_t clock, float factor) {
    withClock(clock, [&](SystemClock& self) { self.setSpeed(factor); });
}

void resetComputer(uint64_t clock, uint64_t system, int hard) {
    withClock(clock, [&](SystemClock& self) {
        // An unknown system ends the call before the clock is parked for nothing.
        if (!Registry::find<SystemObject>(system)) return;
        const ClockPark park(self, "resetComputer", Registry::logOf(system));
        // The system is looked up by handle again once the clock is parked, and without a
        // successful park there is no reset.
        if (park) withSystem(system, [&](System& parked) { parked.reset(hard != 0); });
    });
}
