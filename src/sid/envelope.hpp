#pragma once

#include <array>
#include <cstdint>

#include "framework/state_archive.hpp"
#include "framework/trace_log.hpp"

namespace zelk {

/// Voice clocks for each step of an envelope, by the four bits of an attack, decay or release rate.
inline constexpr std::array<uint32_t, 16> sidRatePeriods = {9,   32,  63,   95,   149,  220,   267,   313,
                                                            392, 977, 1954, 3126, 3907, 11720, 19532, 31251};

/// A voice's ADSR generator.
class Envelope {
public:
    Envelope(int voiceNumber, TraceLog& log) : voiceNumber_(voiceNumber), log_(log) {}

    // Each takes a nibble. A rate starts to run as soon as it is written, whatever the phase.
    void setAttack(uint8_t rate) { setRate(attackIndex_, rate, "Attack"); }
    void setDecay(uint8_t rate) { setRate(decayIndex_, rate, "Decay"); }
    void setSustain(uint8_t level);
    void setRelease(uint8_t rate) { setRate(releaseIndex_, rate, "Release"); }

    void startAttack();
    void startRelease();

    void clock(uint32_t clocks) {
        if (rateCounter_ + clocks < ratePeriod_) {
            rateCounter_ += clocks;
        } else {
            clockThroughSteps(clocks);
        }
    }

    uint8_t level() const { return level_; }
    /// Whether the level is 0 and stays there until the gate opens.
    bool isSilent() const { return phase_ == Phase::Off && level_ == 0; }

    /// The keys stand in the voice's own context.
    void describeState(StateArchive& state);

private:
    enum class Phase : uint8_t { Off, Attack, Decay, Sustain, Release };

    void setRate(uint8_t& index, uint8_t rate, const char* name);
    void clockThroughSteps(uint32_t clocks);
    bool isAtRest() const;
    void rise();
    void fall();
    void logPhase(const char* name) const;

    uint32_t rateCounter_ = 0;
    uint32_t ratePeriod_ = 0;  // until a rate is set the counter never meets it
    uint32_t exponentialCounter_ = 0;
    uint32_t exponentialPeriod_ = 1;
    uint8_t level_ = 0;
    Phase phase_ = Phase::Off;

    uint8_t attackIndex_ = 0;
    uint8_t decayIndex_ = 0;
    uint8_t sustainLevel_ = 0;
    uint8_t releaseIndex_ = 0;

    int voiceNumber_;
    TraceLog& log_;
};

}  // namespace zelk
