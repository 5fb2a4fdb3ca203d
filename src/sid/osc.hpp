#pragma once

#include <array>
#include <cstdint>

#include "framework/trace_context.hpp"
#include "sid/envelope.hpp"
#include "sid/sid_registers.hpp"

namespace zelk {

/// One of the SID's voices: a 24-bit phase accumulator, a noise register, a waveform selector and an envelope.
class OSC final : public IPersistentState, Pinned {
public:
    /// `number` counts from 1. The voice is its own neighbour until it is linked.
    OSC(int number, TraceContext* trace) : envelope_(number, *trace), number_(number), log_(*trace) {}

    /// This voice is ring-modulated by `previous`, and synchronises `next`.
    void link(const OSC& previous, OSC& next) {
        previous_ = &previous;
        next_ = &next;
    }

    void setFrequencyLow(uint8_t value) { setFrequency((frequency_ & 0xFF00) | value); }
    void setFrequencyHigh(uint8_t value) { setFrequency((frequency_ & 0x00FF) | value << 8); }
    void setPulseWidthLow(uint8_t value) { setPulseWidth((pulseWidth_ & 0xF00) | value); }
    void setPulseWidthHigh(uint8_t nibble) { setPulseWidth((pulseWidth_ & 0x0FF) | (nibble & sid::kLowNibble) << 8); }
    void setControl(uint8_t value);
    void setAttack(uint8_t rate) { envelope_.setAttack(rate); }
    void setDecay(uint8_t rate) { envelope_.setDecay(rate); }
    void setSustain(uint8_t level) { envelope_.setSustain(level); }
    void setRelease(uint8_t rate) { envelope_.setRelease(rate); }

    /// Takes three linked voices through any number of voice clocks.
    static void clockAll(std::array<OSC, sid::kVoices>& voices, uint32_t clocks);

    void clockEnvelope(uint32_t clocks = 1) { envelope_.clock(clocks); }
    void clockOscillator();

    uint8_t getControl() const { return control_; }
    uint32_t getFrequency() const { return frequency_; }
    uint8_t getEnvelopeLevel() const { return envelope_.level(); }
    /// Twelve bits.
    uint32_t getWaveformOutput() const { return waveformOutput_; }
    /// The waveform under the envelope.
    uint32_t getScaledOutput() const { return scaledOutput_; }
    /// Whether the scaled output stays as it is until the next register write: the test bit holds it, or it is 0
    /// under an envelope that has come to rest at 0.
    bool staysSilent() const { return test_ || (scaledOutput_ == 0 && envelope_.isSilent()); }

    void describeState(StateArchive& state) override;

private:
    static constexpr uint32_t kNoiseSeed = 0x7FFFF8;

    TraceLog* stateLog() override { return &log_; }

    void setFrequency(uint32_t frequency);
    void setPulseWidth(uint32_t pulseWidth);

    void advancePhase(uint32_t clocks);
    void shiftNoise(uint32_t shifts);
    uint32_t clocksUntilSync() const;
    void syncNext();

    uint32_t outputSelected() const;
    uint32_t outputTriangle() const;
    uint32_t outputSawtooth() const;
    uint32_t outputPulse() const;
    uint32_t outputNoise() const;
    static uint32_t outputNone() { return 0; }

    uint32_t accumulator_ = 0;
    uint32_t noise_ = kNoiseSeed;
    uint32_t waveformOutput_ = 0;
    uint32_t scaledOutput_ = 0;
    bool msbRising_ = false;

    uint32_t frequency_ = 7382;
    uint32_t pulseWidth_ = 2048;
    uint8_t control_ = 0;
    uint8_t waveform_ = 0;
    bool gate_ = false;
    bool sync_ = false;
    bool ring_ = false;
    bool test_ = false;
    bool lastTest_ = false;

    Envelope envelope_;
    const OSC* previous_ = this;
    OSC* next_ = this;
    int number_;
    TraceLog& log_;
};

}  // namespace zelk
