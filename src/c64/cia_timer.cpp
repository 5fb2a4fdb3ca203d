/*
 * Puts a timer's fields into a saved state, or takes them from one, under keys that carry the
 * timer's letter.
 */
#include "c64/cia_timer.hpp"

#include <string>

namespace zelk {

void CiaTimer::describeState(StateArchive& state, char letter) {
    const std::string timer = std::string("Timer") + letter;
    const std::string pin = letter == 'A' ? "B6" : "B7";
    state.field(timer.c_str(), counter, {0, 0xFFFF});
    // The delay is 3 after start() and 1 after load() on a running timer, and skip() stops at 0.
    state.field((timer + "Changed").c_str(), delay, {0, kStartDelay});
    state.field((timer + "Latch").c_str(), latch, {0, 0xFFFF});
    state.field((timer + "On").c_str(), running);
    state.field(("Indicate" + timer + "UnderflowPin" + pin).c_str(), showsOnPortB);
    state.field((timer + "OverflowPinInvert").c_str(), togglesPin);
    state.field((timer + "UnderflowStop").c_str(), oneShot);
    state.field((timer + "Control").c_str(), control);
}

}  // namespace zelk
