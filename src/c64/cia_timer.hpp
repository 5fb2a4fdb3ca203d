#pragma once

#include <algorithm>
#include <cstdint>

#include "framework/state_archive.hpp"

namespace zelk {

/// One of a CIA's two interval timers. What steps it, and what an underflow sets off, is the chip's business.
struct CiaTimer {
    /// The control bits that both timers have.
    enum Control : uint8_t { kStart = 0x01, kShowOnPortB = 0x02, kTogglePin = 0x04, kOneShot = 0x08, kLoad = 0x10 };

    // Steps that pass before the counter moves again.
    static constexpr int kStartDelay = 3;
    static constexpr int kLoadDelay = 1;

    int counter = 0xFFFF;
    int latch = 0xFFFF;
    int delay = 0;
    bool running = false;
    bool showsOnPortB = false;
    bool togglesPin = false;  ///< only stored
    bool oneShot = false;
    uint8_t control = 0;

    void setControl(uint8_t value) {
        control = value;
        showsOnPortB = value & kShowOnPortB;
        togglesPin = value & kTogglePin;
        oneShot = value & kOneShot;
    }

    void load() {
        counter = latch;
        if (running) delay = kLoadDelay;
    }
    void start() {
        running = true;
        counter = latch;
        delay = kStartDelay;
    }
    void stop() {
        running = false;
        control &= ~kStart;
    }

    /// How many steps of a running timer come before the one in which it underflows.
    int quietSteps() const { return delay + std::max(counter - 1, 0); }
    /// Takes up to quietSteps() at once.
    void skip(int steps) {
        const int waited = std::min(steps, delay);
        delay -= waited;
        counter -= steps - waited;
    }
    /// Gives whether the timer underflowed, which leaves the counter at 0.
    bool step() {
        if (!running) return false;
        if (quietSteps() > 0) {
            skip(1);
            return false;
        }
        counter = 0;
        return true;
    }

    /// `letter` is A or B.
    void describeState(StateArchive& state, char letter);
};

}  // namespace zelk
