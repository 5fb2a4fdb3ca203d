#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "framework/device.hpp"
#include "sid/osc.hpp"
#include "sid/paddle.hpp"
#include "sid/sample_clock.hpp"
#include "sid/sid_filter.hpp"
#include "sid/sid_registers.hpp"
#include "sid/stereo_output.hpp"
#include "zelk/audio_sample_callback.hpp"

namespace zelk {

using ZelkRuntime::IAudioSampleCallback;

/// The sound chip at $D400: three voices, the filter, the mixer and the paddle inputs.
///
/// A cycle only counts. Nothing can tell where the voices stand but a sample, a register access, a saved state or a
/// log line, so each of those first has them catch up on the cycles they have missed. A sample needs them only while
/// one of them could still sound: while none can, they may lag over many samples (see finishSpan). While nothing takes
/// the samples either, the spans come in bundles (see startNextSpan).
class SID6581 final : public NativeDevice, public ITraceLevelWatcher {
public:
    static constexpr uint32_t kSourceMask = 16;
    /// However slow the emulation, a cycle steps the voices no more often than this.
    static constexpr uint32_t kMostVoiceClocksPerCycle = 10'000;

    SID6581(std::string_view name, TraceContext* trace);
    ~SID6581() { trace().detachLevelWatcher(this); }

    void describeState(StateArchive& state) override;
    uint8_t read(uint32_t address) override;
    void write(uint32_t address, uint8_t value) override;
    const char* getAddressDescription(uint32_t address, bool forWrite) const override;
    void setNTSC(bool ntsc) override;

    /// One computer cycle. The clock() of other devices does nothing here. True while the board has turns (see
    /// giveTurns).
    bool clock(uint32_t /*cycle*/) {
        if (--cyclesLeft_ == 0) [[unlikely]] {
            return finishCount();
        }
        return false;
    }
    using NativeDevice::clock;
    /// While turns are given, clock() is true in every cycle, so that the board can have a turn after the chip's part
    /// of the cycle without a test of its own: from this cycle on, if that part is still to come. The count of the span
    /// goes on aside, and the chip gives no other sign of it.
    void giveTurns(bool given);

    /// Keeps the stream at its rate in real time. At any positive speed the voices step at least once a cycle, so that
    /// reads find them where they would be at 1. Above 1 the stream is silent: it holds the level that the voices had
    /// when the speed rose above 1, while the volume, filter and echoes go on as ever.
    void setSpeed(double speed);

    /// Gives the receiver that it replaces. Null detaches; a new one is told the sample rate at once.
    IAudioSampleCallback* setSampleCallback(IAudioSampleCallback* callback);
    IAudioSampleCallback* getSampleCallback() const { return callback_; }
    /// Puts a receiver in front of that one, or takes it away with null. It gets all calls, and forwards them to
    /// whichever is set at the time. Whoever is in front afterwards is told the sample rate.
    void setFrontSampleCallback(IAudioSampleCallback* callback);

    /// Copies the left channel's ring from its start, at most StereoOutput::kScopeSize samples, and gives how many.
    int getOscilloscope(int16_t* buffer, int count) const;

    void setMouseSpeed(float factor) { mouseSpeed_ = factor; }
    void moveMouseX(int movement) { paddleX_.move(Paddle::stepOf(movement, mouseSpeed_)); }
    void moveMouseY(int movement) { paddleY_.move(-Paddle::stepOf(movement, mouseSpeed_)); }

    // Settings that read as 0 on the bus. `voice` is 0 to 2.
    int getFrequency(int voice) const { return static_cast<int>(voices_[voice].getFrequency()); }
    int getCutoff() const { return cutoff_; }

private:
    /// Saved states have these keys, which mean nothing to the chip. They are handed on as they were loaded.
    static constexpr std::array kIdleKeys = {"PotX",        "PotY",        "FilterLow", "FilterHigh",
                                             "FilterBand",  "FilterNotch", "FilterF",   "FilterQ",
                                             "FilterScale", "A0",          "B1"};

    void writeRegister(uint32_t index, uint8_t value);
    void setCutoff(int cutoff);
    void setResonanceAndRouting(uint8_t value);
    void setModeAndVolume(uint8_t value);
    uint8_t modeAndVolume() const;

    /// What clock() gives when its count ends: the end of a span, or a turn for the board.
    bool finishCount();
    /// Where the span stands: cycles to go, counting this one if its part is still to come.
    uint32_t left() const { return turnsGiven_ ? spanLeft_ : cyclesLeft_; }
    void setLeft(uint32_t left) { (turnsGiven_ ? spanLeft_ : cyclesLeft_) = left; }
    void finishSpan();
    /// Takes whether the envelopes log, which the caller has read.
    bool startNextSpan(bool logs);
    void finishBundle();
    void unbundle();
    void onLevelChanging() override { unbundle(); }
    void catchUp();
    void clockVoices(uint32_t cycles);
    /// Whatever changes the voices calls this last.
    void updateSilence();
    void updateRates();
    bool logsEnvelopes() const { return trace().isOn(Module::Sid, TraceLevel::Verbose); }

    void updateFilterCoefficients();
    double applyFilter(double in);
    double mixVoices();
    void renderSample();
    IAudioSampleCallback* receiver() const { return frontCallback_ ? frontCallback_ : callback_; }

    // A span is a stretch of cycles that ends where a sample may be due.
    uint32_t cyclesLeft_ = 0;  // the span's, or 1 while the board has turns
    uint32_t spanLeft_ = 0;    // the span's while the board has turns
    bool turnsGiven_ = false;
    uint32_t spanCycles_ = 0;
    uint32_t cyclesLeftForVoices_ = 0;  // what left() was when the voices last caught up
    uint32_t voiceLag_ = 0;             // the cycles of earlier spans that the voices have yet to catch up on
    bool voicesSilent_ = true;          // no voice can change what a sample takes from it before the next write
    bool bundled_ = false;              // the span is a bundle of the spans that would come one by one
    uint32_t voiceClocksPerCycle_ = 0;
    bool holdsVoices_ = false;                          // above speed 1 the mix takes heldOutputs_
    std::array<uint32_t, sid::kVoices> heldOutputs_{};  // the scaled outputs as the speed rose above 1
    SampleClock sampleClock_;
    double speed_ = 1.0;
    bool ntsc_ = false;
    int sampleRate_ = 22'050;
    IAudioSampleCallback* callback_ = nullptr;
    IAudioSampleCallback* frontCallback_ = nullptr;

    std::array<OSC, sid::kVoices> voices_;
    std::array<bool, sid::kVoices> routed_{};
    bool voice3Off_ = false;
    int volume_ = 0;
    int cutoff_ = 0;
    int resonance_ = 0;
    int filterMode_ = 0;
    SIDFilterLP lowPass_;
    SIDFilterBP bandPass_;
    SIDFilterHP highPass_;

    Paddle paddleX_;
    Paddle paddleY_;
    float mouseSpeed_ = 1.0F;

    std::array<int32_t, kIdleKeys.size()> idleValues_{};
    StereoOutput output_;
};

}  // namespace zelk
