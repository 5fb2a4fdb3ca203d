#include "sid/osc.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace zelk {
namespace {

constexpr uint32_t kAccumulatorMask = 0xFFFFFF;
constexpr uint32_t kAccumulatorMsb = 1 << 23;
constexpr uint32_t kFullOutput = 0xFFF;
constexpr int kWaveformShift = 4;

// The noise register shifts whenever this bit of the accumulator rises. It takes in its top bit XOR its tap.
constexpr int kNoiseClockBit = 19;
constexpr uint32_t kNoiseBits = 23;
constexpr uint32_t kNoiseTap = 17;
constexpr std::array<int, 8> kNoiseOutputBits = {22, 20, 16, 13, 11, 7, 4, 2};

std::string waveformName(uint8_t control) {
    constexpr std::array<std::pair<uint8_t, const char*>, 4> kNames = {
        {{sid::kNoise, "Noise"}, {sid::kPulse, "Square"}, {sid::kSawtooth, "Sawtooth"}, {sid::kTriangle, "Triangle"}}};
    std::string text;
    for (const auto& [bit, name] : kNames) {
        if (control & bit) text.append(text.empty() ? "" : "+").append(name);
    }
    return text.empty() ? "Off" : text;
}

const char* yesNo(bool value) {
    return value ? "Y" : "N";
}

}  // namespace

void OSC::setFrequency(uint32_t frequency) {
    frequency_ = frequency;
    ZELK_VERBOSE(log_, Module::Sid, "OSC[%d] Frequence[%ld Hz] 0x%04X", number_,
                 static_cast<long>(sid::frequencyInHertz(frequency)), frequency);
}

void OSC::setPulseWidth(uint32_t pulseWidth) {
    pulseWidth_ = pulseWidth;
    ZELK_VERBOSE(log_, Module::Sid, "OSC[%d] Width[%f %%]", number_, sid::pulseWidthInPercent(pulseWidth));
}

void OSC::setControl(uint8_t value) {
    const bool oldGate = gate_;
    control_ = value;
    gate_ = value & sid::kGate;
    sync_ = value & sid::kSync;
    ring_ = value & sid::kRing;
    test_ = value & sid::kTest;
    waveform_ = value >> kWaveformShift;

    if (test_) accumulator_ = 0;
    if (test_ || lastTest_) noise_ = kNoiseSeed;
    lastTest_ = test_;

    ZELK_VERBOSE(log_, Module::Sid, "OSC[%d] Wave[%s] Sync[%s] Ring[%s] Test[%s]", number_, waveformName(value).c_str(),
                 yesNo(sync_), yesNo(ring_), yesNo(test_));
    if (gate_ && !oldGate) envelope_.startAttack();
    if (oldGate && !gate_) envelope_.startRelease();
}

// Up to the next hard sync the voices do not affect each other's state, and every clock overwrites the outputs of
// the one before. So only the last clock of such a run is taken in full.
void OSC::clockAll(std::array<OSC, sid::kVoices>& voices, uint32_t clocks) {
    while (clocks != 0) {
        uint32_t run = clocks;
        for (const OSC& voice : voices) run = std::min(run, voice.clocksUntilSync());
        clocks -= run;

        for (OSC& voice : voices) {
            if (!voice.test_) voice.advancePhase(run - 1);
        }
        for (OSC& voice : voices) {
            voice.clockEnvelope(run);
            voice.clockOscillator();
        }
        for (OSC& voice : voices) voice.syncNext();
    }
}

void OSC::clockOscillator() {
    if (test_) return;
    const uint32_t old = accumulator_;
    advancePhase(1);
    msbRising_ = ~old & accumulator_ & kAccumulatorMsb;
    waveformOutput_ = outputSelected();
    scaledOutput_ = envelope_.level() * waveformOutput_ >> 8;
}

inline void OSC::advancePhase(uint32_t clocks) {
    // No frequency is high enough to jump over an edge, so the edges are the multiples that the sum passes.
    const auto edgesUpTo = [](uint64_t phase) { return (phase + (1 << kNoiseClockBit)) >> (kNoiseClockBit + 1); };
    const uint64_t sum = accumulator_ + uint64_t{frequency_} * clocks;
    shiftNoise(edgesUpTo(sum) - edgesUpTo(accumulator_));
    accumulator_ = sum & kAccumulatorMask;
}

inline void OSC::shiftNoise(uint32_t shifts) {
    while (shifts != 0) {
        // Until a new bit gets to the tap, all the feedback is already in the register.
        const uint32_t count = std::min(shifts, kNoiseTap + 1);
        const uint32_t feedback = (noise_ >> (kNoiseBits - count)) ^ (noise_ >> (kNoiseTap + 1 - count));
        noise_ = (noise_ << count | (feedback & ((1 << count) - 1))) & ((1 << kNoiseBits) - 1);
        shifts -= count;
    }
}

inline uint32_t OSC::clocksUntilSync() const {
    constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();
    if (!next_->sync_) return kNever;
    // The test bit freezes the flag, and a flag frozen high resets the next voice in every clock.
    if (test_) return msbRising_ ? 1 : kNever;
    if (frequency_ == 0) return kNever;
    return ((kAccumulatorMsb - 1 - accumulator_) & kAccumulatorMask) / frequency_ + 1;
}

inline void OSC::syncNext() {
    if (msbRising_ && next_->sync_) next_->accumulator_ = 0;
}

inline uint32_t OSC::outputSelected() const {
    switch (waveform_ << kWaveformShift) {
        case sid::kTriangle: return outputTriangle();
        case sid::kSawtooth: return outputSawtooth();
        case sid::kPulse: return outputPulse();
        case sid::kNoise: return outputNoise();
        default: return outputNone();
    }
}

inline uint32_t OSC::outputTriangle() const {
    const bool falling = (ring_ ? accumulator_ ^ previous_->accumulator_ : accumulator_) & kAccumulatorMsb;
    return ((falling ? ~accumulator_ : accumulator_) >> 11) & kFullOutput;
}

inline uint32_t OSC::outputSawtooth() const {
    return accumulator_ >> 12;
}

inline uint32_t OSC::outputPulse() const {
    return outputSawtooth() < pulseWidth_ ? 0 : kFullOutput;
}

inline uint32_t OSC::outputNoise() const {
    uint32_t output = 0;
    for (const int bit : kNoiseOutputBits) output = output << 1 | (noise_ >> bit & 1);
    return output << 4;
}

void OSC::describeState(StateArchive& state) {
    state.field("ControlRegister", control_);
    state.field("Frequence", frequency_, {0, 0xFFFF});
    state.field("PulseWidth", pulseWidth_, {0, kFullOutput});
    state.field("WaveForm", waveform_, {0, 15});
    state.field("Gate", gate_);
    state.field("Sync", sync_);
    state.field("RingMod", ring_);
    state.field("Test", test_);
    state.field("LastTest", lastTest_);
    envelope_.describeState(state);
}

}  // namespace zelk
