/*
 * Counts voice clocks into rate steps and turns these into an 8-bit level that climbs to the peak,
 * falls to the sustain level and, once the gate closes, falls on to 0. The inline clock() handles
 * spans without a step and leaves the others to clockThroughSteps, which calls rise or fall for
 * each step until the envelope is at rest. ratePeriod_ follows the last rate written or the last
 * attack, decay or release begun.
 */
#include "sid/envelope.hpp"

#include "sid/sid_registers.hpp"

namespace zelk {
namespace {

constexpr uint8_t kPeak = 255;
constexpr uint8_t kLevelsPerSustainStep = 17;
constexpr uint32_t kLongestExponentialPeriod = 30;

// A rate counter that has passed its period runs on to this, and from there to 1.
constexpr uint32_t kLastRateCount = 32767;

/// The rate steps for each level step from this level down; 0 where the period stays as it is.
constexpr uint32_t exponentialPeriodFrom(uint8_t level) {
    // A period holds until the next listed level, so from 93 down to 54 each level takes two rate
    // steps.
    switch (level) {
        case kPeak: return 1;
        case 93: return 2;
        case 54: return 4;
        case 32: return 8;
        case 14: return 16;
        case 6: return kLongestExponentialPeriod;
        case 0: return 1;
        default: return 0;
    }
}

}  // namespace

void Envelope::setRate(uint8_t& index, uint8_t rate, const char* name) {
    rate &= sid::kLowNibble;
    if (rate != index) ZELK_VERBOSE(log_, Module::Sid, "OSC[%d] %s[%d]", voiceNumber_, name, rate);
    index = rate;
    ratePeriod_ = sidRatePeriods[rate];
}

void Envelope::setSustain(uint8_t level) {
    level &= sid::kLowNibble;
    if (level != sustainLevel_ / kLevelsPerSustainStep) {
        ZELK_VERBOSE(log_, Module::Sid, "OSC[%d] Sustain[%d]", voiceNumber_, level);
    }
    // Spreads the nibble over the whole byte: 8 gives 136, and 15 gives 255, the peak.
    sustainLevel_ = level * kLevelsPerSustainStep;
}

void Envelope::startAttack() {
    logPhase("Attack");
    // The level and the counters are kept, so an attack on a sounding voice climbs from where it
    // is.
    phase_ = Phase::Attack;
    ratePeriod_ = sidRatePeriods[attackIndex_];
}

void Envelope::startRelease() {
    logPhase("Release");
    if (phase_ == Phase::Off) return;
    phase_ = Phase::Release;
    ratePeriod_ = sidRatePeriods[releaseIndex_];
}

void Envelope::clockThroughSteps(uint32_t clocks) {
    while (ratePeriod_ != 0) {
        // With a period of 9, a counter at 20 must go round first: 9 - 20 + 32767 = 32756 clocks.
        const uint32_t untilStep = ratePeriod_ - rateCounter_ + (rateCounter_ < ratePeriod_ ? 0 : kLastRateCount);
        if (clocks < untilStep) break;
        clocks -= untilStep;
        rateCounter_ = 0;
        if (isAtRest()) {
            // The step just met and each whole period in the rest: 20 clocks left at a period of 9
            // make 3 steps and leave 2 clocks.
            const uint32_t steps = 1 + clocks / ratePeriod_;
            if (phase_ != Phase::Off) exponentialCounter_ = (exponentialCounter_ + steps) % exponentialPeriod_;
            clocks %= ratePeriod_;
            break;
        }
        phase_ == Phase::Attack ? rise() : fall();
    }
    rateCounter_ += clocks;
    // 32767 stays and 32768 becomes 1; the counter does not wrap to 0.
    if (rateCounter_ > kLastRateCount) rateCounter_ = (rateCounter_ - 1) % kLastRateCount + 1;
}

/// Whether, until the next register write, no step can change anything but the counters.
inline bool Envelope::isAtRest() const {
    if (phase_ != Phase::Sustain) return phase_ == Phase::Off;
    const uint32_t period = exponentialPeriodFrom(level_);
    return level_ != 0 && level_ <= sustainLevel_ && (period == 0 || period == exponentialPeriod_);
}

void Envelope::rise() {
    exponentialCounter_ = 0;
    if (++level_ != kPeak) return;
    phase_ = Phase::Decay;
    ratePeriod_ = sidRatePeriods[decayIndex_];
    exponentialPeriod_ = 1;
    logPhase("Decay");
}

void Envelope::fall() {
    if (++exponentialCounter_ != exponentialPeriod_) return;
    exponentialCounter_ = 0;

    // Tested before the level drops, so Sustain begins a step after the level is met. In Sustain a
    // lowered sustain level lets the fall go on, but a raised one lifts nothing.
    if (phase_ == Phase::Decay && level_ == sustainLevel_) {
        phase_ = Phase::Sustain;
        logPhase("Sustain");
    } else if (phase_ != Phase::Sustain || level_ > sustainLevel_) {
        --level_;  // a release that begins at 0 wraps to the peak
    }

    if (const uint32_t period = exponentialPeriodFrom(level_)) exponentialPeriod_ = period;
    if (level_ == 0) {
        phase_ = Phase::Off;
        logPhase("Off");
    }
}

void Envelope::logPhase(const char* name) const {
    ZELK_VERBOSE(log_, Module::Sid, "OSC[%d] %s", voiceNumber_, name);
}

void Envelope::describeState(StateArchive& state) {
    constexpr StateArchive::Range kRates = {0, sidRatePeriods.size() - 1};
    state.field("AttackTimeIndex", attackIndex_, kRates);
    state.field("DecayTimeIndex", decayIndex_, kRates);
    state.field("SustainLevel", sustainLevel_, {0, kPeak});
    state.field("ReleaseTimeIndex", releaseIndex_, kRates);
    state.field("CurrentEnvelope", level_, {0, kPeak});
    state.field("EnvelopeCycle", rateCounter_, {0, kLastRateCount});
    // Stored by itself, because the phase and the indices do not tell which rate was written last.
    state.field("EnvelopeCycleCount", ratePeriod_, {0, kLastRateCount});
    state.field("ExpEnvelopeCycle", exponentialCounter_, {0, kLongestExponentialPeriod});
    state.field("ExpEnvelopeCycleCount", exponentialPeriod_, {1, kLongestExponentialPeriod});
    state.field("EnvelopePhase", phase_, {0, static_cast<int>(Phase::Release)});
}

}  // namespace zelk
