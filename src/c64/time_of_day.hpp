#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "framework/state_archive.hpp"

namespace zelk {

/// A CIA's clock and alarm. It counts machine cycles, not the mains frequency. Its registers are in BCD.
class TimeOfDay {
public:
    /// Keeps the video standard.
    void reset();
    void setNTSC(bool ntsc);

    uint8_t readTenths() const;
    uint8_t readSeconds() const;
    uint8_t readMinutes() const;
    uint8_t readHours() const;

    /// Writing the hours stops the clock. What is written waits for the tenths, which start it again.
    void writeHours(uint8_t value);
    void writeMinutes(uint8_t value);
    void writeSeconds(uint8_t value);
    void writeTenths(uint8_t value, bool toAlarm);

    bool isRunning() const { return !stopped_; }
    /// How many cycles of a running clock come before the one that completes a tenth.
    int quietCycles() const { return std::max(cyclesPerTenth_ - cycles_, 0); }
    /// Takes up to quietCycles() at once.
    void skip(int cycles) { cycles_ += cycles; }
    /// One cycle. Gives whether it reached the alarm time.
    bool step();

    void describeState(StateArchive& state);

private:
    static constexpr int kPalCyclesPerTenth = 98525;
    static constexpr int kNtscCyclesPerTenth = 102273;

    /// In binary. A register can be written with more than a clock would show.
    struct Time {
        uint8_t tenths = 0;
        uint8_t seconds = 0;
        uint8_t minutes = 0;
        uint8_t hours = 0;
        bool pm = false;

        bool operator==(const Time&) const = default;
        void addTenth();
        /// All but the tenths, under keys that start with `prefix`.
        void describeState(StateArchive& state, const std::string& prefix);
    };

    bool ntsc_ = false;
    int cyclesPerTenth_ = kPalCyclesPerTenth;
    int cycles_ = 0;
    bool stopped_ = false;
    Time clock_;
    Time written_;
    Time alarm_;
};

}  // namespace zelk
