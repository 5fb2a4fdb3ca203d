#include "sid/sid6581.hpp"

#include <algorithm>
#include <limits>

namespace zelk {
namespace {

constexpr double kPalClock = 985'249;
constexpr double kNtscClock = 1'022'727;
constexpr int kHighestSampleRate = 384'000;
constexpr uint32_t kLongestSpan = 1024;
/// A bundle of quiet spans stands for at most this many cycles. Any length would keep the count, since unbundle()
/// turns the cycles back into spans under the voices' usual lag limit; this one keeps that replay to a few dozen spans.
constexpr uint32_t kLongestBundle = 1 << 15;
/// Silent voices catch up at least this often, which keeps their voice clocks within 32 bits at the slowest speed.
constexpr uint32_t kLongestVoiceLag = 1 << 16;
static_assert(uint64_t{kLongestVoiceLag + kLongestSpan} * SID6581::kMostVoiceClocksPerCycle <=
              std::numeric_limits<uint32_t>::max());

// Writes repeat every 64 bytes of the window. Reads do not.
constexpr uint32_t kWriteMask = 0x3F;
constexpr uint32_t kReadMask = 0x3FF;

// clang-format off
constexpr std::array<const char*, sid::kRegisters> kRegisterNames = {
    "OSC1 Freq-LO", "OSC1 Freq-HI", "OSC1 Width-LO", "OSC1 Width-HI",
    "OSC1 Control", "OSC1 Attack&Decay", "OSC1 Sustain&Release",
    "OSC2 Freq-LO", "OSC2 Freq-HI", "OSC2 Width-LO", "OSC2 Width-HI",
    "OSC2 Control", "OSC2 Attack&Decay", "OSC2 Sustain&Release",
    "OSC3 Freq-LO", "OSC3 Freq-HI", "OSC3 Width-LO", "OSC3 Width-HI",
    "OSC3 Control", "OSC3 Attack&Decay", "OSC3 Sustain&Release",
    "OSC3 Cutoff-LO", "OSC3 Cutoff-HI", "OSC3 Resonance&Filter", "OSC3 Mode&Volume",
    "Pot X", "Pot Y", "OSC3 Dry", "ENV3",
};
// clang-format on

constexpr std::array kFilterModeNames = {"None", "LP", "BP", "LP+BP", "HP", "HP+LP", "HP+BP", "HP+BP+LP"};

const char* onOff(bool on) {
    return on ? "On" : "Off";
}

void writeVoice(OSC& voice, uint32_t offset, uint8_t value) {
    switch (offset) {
        case sid::kFrequencyLow: return voice.setFrequencyLow(value);
        case sid::kFrequencyHigh: return voice.setFrequencyHigh(value);
        case sid::kPulseWidthLow: return voice.setPulseWidthLow(value);
        case sid::kPulseWidthHigh: return voice.setPulseWidthHigh(value);
        case sid::kControl: return voice.setControl(value);
        case sid::kAttackDecay: voice.setAttack(value >> 4); return voice.setDecay(value & sid::kLowNibble);
        case sid::kSustainRelease: voice.setSustain(value >> 4); return voice.setRelease(value & sid::kLowNibble);
    }
}

}  // namespace

SID6581::SID6581(std::string_view name, TraceContext* trace)
    : NativeDevice(name, sid::kFirstAddress, sid::kLastAddress, kSourceMask, trace),
      voices_{{{1, trace}, {2, trace}, {3, trace}}} {
    for (int i = 0; i < sid::kVoices; ++i) {
        voices_[i].link(voices_[(i + sid::kVoices - 1) % sid::kVoices], voices_[(i + 1) % sid::kVoices]);
    }
    updateRates();
    this->trace().attachLevelWatcher(this);
}

// Registers

uint8_t SID6581::read(uint32_t address) {
    const uint32_t offset = (address - sid::kFirstAddress) & kReadMask;
    switch (offset) {
        case sid::voiceRegister(0, sid::kControl):
        case sid::voiceRegister(1, sid::kControl):
        case sid::voiceRegister(2, sid::kControl): return voices_[offset / sid::kVoiceRegisters].getControl();
        case sid::kResonanceRouting: return resonance_ << 4 | routed_[2] << 2 | routed_[1] << 1 | routed_[0];
        case sid::kModeVolume: return modeAndVolume();
        case sid::kPotX: return paddleX_.read(trace().isPeeking());
        case sid::kPotY: return paddleY_.read(trace().isPeeking());
        case sid::kOscillator3: catchUp(); return voices_[2].getWaveformOutput() >> 4;
        case sid::kEnvelope3: catchUp(); return voices_[2].getEnvelopeLevel();
        default: return 0;
    }
}

void SID6581::write(uint32_t address, uint8_t value) {
    const uint32_t index = (address - sid::kFirstAddress) & kWriteMask;
    cells()[index] = value;
    writeRegister(index, value);
}

void SID6581::writeRegister(uint32_t index, uint8_t value) {
    if (index < sid::kCutoffLow) {
        catchUp();
        writeVoice(voices_[index / sid::kVoiceRegisters], index % sid::kVoiceRegisters, value);
        return updateSilence();
    }
    switch (index) {
        case sid::kCutoffLow: return setCutoff((cutoff_ & ~sid::kCutoffLowBits) | (value & sid::kCutoffLowBits));
        case sid::kCutoffHigh: return setCutoff((cutoff_ & sid::kCutoffLowBits) | value << 3);
        case sid::kResonanceRouting: return setResonanceAndRouting(value);
        case sid::kModeVolume: return setModeAndVolume(value);
    }
}

void SID6581::setCutoff(int cutoff) {
    cutoff_ = cutoff;
    updateFilterCoefficients();
    ZELK_VERBOSE(trace(), Module::Sid, "FilterCutoff[%d Hz]", static_cast<int>(sid::cutoffInHertz(cutoff)));
}

void SID6581::setResonanceAndRouting(uint8_t value) {
    resonance_ = value >> 4;
    updateFilterCoefficients();
    for (int i = 0; i < sid::kVoices; ++i) routed_[i] = value >> i & 1;
    ZELK_VERBOSE(trace(), Module::Sid, "Resonance[%d] Filter[OSC1[%s] OSC2[%s] OSC3[%s]]", resonance_,
                 onOff(routed_[0]), onOff(routed_[1]), onOff(routed_[2]));
}

void SID6581::setModeAndVolume(uint8_t value) {
    volume_ = value & sid::kLowNibble;
    filterMode_ = (value & sid::kFilterModeBits) >> 4;
    voice3Off_ = value & sid::kVoice3Off;
    ZELK_VERBOSE(trace(), Module::Sid, "Volume[%d] OSC3[%s] Filter[%s]", volume_, onOff(!voice3Off_),
                 kFilterModeNames[filterMode_]);
}

uint8_t SID6581::modeAndVolume() const {
    return (voice3Off_ ? sid::kVoice3Off : 0) | filterMode_ << 4 | volume_;
}

const char* SID6581::getAddressDescription(uint32_t address, bool) const {
    const uint32_t offset = address - sid::kFirstAddress;
    return offset < kRegisterNames.size() ? kRegisterNames[offset] : nullptr;
}

// Time

void SID6581::finishSpan() {
    if (bundled_) return finishBundle();
    // The next span begins first, since the receivers of log lines and samples may call back in.
    const uint32_t missed = voiceLag_ + cyclesLeftForVoices_;
    const bool logs = logsEnvelopes();
    const bool sampleDue = startNextSpan(logs);
    // A sample takes from silent voices what it took before, so they may go on lagging. Whatever else looks at them
    // (a register access, a saved state, a change of rates) catches up first, and a log line could show its cycle, so
    // they never lag while the envelopes log.
    if (missed < kLongestVoiceLag && voicesSilent_ && !logs) {
        voiceLag_ = missed;
    } else {
        voiceLag_ = 0;
        clockVoices(missed);
    }
    // Without a receiver a sample is only counted.
    if (sampleDue && receiver()) renderSample();
}

void SID6581::clockVoices(uint32_t cycles) {
    OSC::clockAll(voices_, cycles * voiceClocksPerCycle_);
    updateSilence();
}

void SID6581::updateSilence() {
    voicesSilent_ = holdsVoices_ || std::ranges::all_of(voices_, &OSC::staysSilent);
}

/// Gives whether a sample is due in the last cycle that has passed.
bool SID6581::startNextSpan(bool logs) {
    const bool sampleDue = sampleClock_.count(spanCycles_ - left());
    // While there is no receiver, the voices are silent and their envelopes do not log, the spans that would come one
    // by one do nothing but count and let the voices lag: a bundle of them may pass as one. Whatever could see the
    // difference first has unbundle() turn the cycles that have passed back into those spans: a register access, a
    // saved state or a change of rates (all through catchUp), a new receiver, and a change of the log's levels.
    bundled_ = !logs && voicesSilent_ && !receiver();
    // A log line shows its cycle, so while the envelopes log their phases they may not lag.
    spanCycles_ = bundled_ ? kLongestBundle : logs ? 1 : sampleClock_.cyclesUntilSample(kLongestSpan);
    setLeft(cyclesLeftForVoices_ = spanCycles_);
    return sampleDue;
}

void SID6581::finishBundle() {
    unbundle();
    if (left() != spanCycles_) return;  // the last of its spans goes on as itself
    // The bundle ended with a span, whose end this is.
    spanCycles_ = 0;
    setLeft(0);
    startNextSpan(logsEnvelopes());
}

/// Leaves the span in which the bundle stands, with the cycles of it that have passed, as if the spans had come one by
/// one: finishSpan would have counted each, with no sample to take, and let the silent voices lag as long as it may.
void SID6581::unbundle() {
    if (!bundled_) return;
    bundled_ = false;
    for (uint32_t passed = spanCycles_ - left();;) {
        const uint32_t span = sampleClock_.countNextSpan(kLongestSpan, passed);
        if (span > passed) {
            spanCycles_ = cyclesLeftForVoices_ = span;
            setLeft(span - passed);
            return;
        }
        passed -= span;
        voiceLag_ += span;
        if (voiceLag_ >= kLongestVoiceLag) clockVoices(std::exchange(voiceLag_, 0));
    }
}

bool SID6581::finishCount() {
    if (turnsGiven_) {
        cyclesLeft_ = 1;
        if (--spanLeft_ != 0) return true;
    }
    finishSpan();
    return turnsGiven_;  // which a receiver may have changed
}

void SID6581::giveTurns(bool given) {
    if (given == turnsGiven_) return;
    if (given) {
        spanLeft_ = std::exchange(cyclesLeft_, 1);
    } else {
        cyclesLeft_ = spanLeft_;
    }
    turnsGiven_ = given;
}

void SID6581::catchUp() {
    unbundle();
    const uint32_t missed = std::exchange(voiceLag_, 0) + std::exchange(cyclesLeftForVoices_, left()) - left();
    clockVoices(missed);
}

void SID6581::setSpeed(double speed) {
    speed_ = speed;
    updateRates();
}

void SID6581::setNTSC(bool ntsc) {
    ntsc_ = ntsc;
    updateRates();
}

void SID6581::updateRates() {
    // The cycles so far count at the old rates.
    catchUp();
    sampleClock_.count(std::exchange(spanCycles_, left()) - left());

    // At speed 0 or below a pair is due in every cycle, and at a speed that is not a number in none. Only there do
    // the voices stand.
    const bool moving = speed_ > 0;
    voiceClocksPerCycle_ =
        moving ? static_cast<uint32_t>(std::clamp<double>(1 / speed_, 1, kMostVoiceClocksPerCycle)) : 0;
    const bool holds = speed_ > 1;
    if (holds && !holdsVoices_) {
        for (int i = 0; i < sid::kVoices; ++i) heldOutputs_[i] = voices_[i].getScaledOutput();
    }
    holdsVoices_ = holds;
    updateSilence();
    sampleClock_.setCyclesPerSample((ntsc_ ? kNtscClock : kPalClock) / (sampleRate_ / speed_));
    startNextSpan(logsEnvelopes());
}

// Sound

IAudioSampleCallback* SID6581::setSampleCallback(IAudioSampleCallback* callback) {
    if (callback) unbundle();
    IAudioSampleCallback* previous = std::exchange(callback_, callback);
    if (callback) {
        const CallbackScope scope;
        callback->setSampleRate(sampleRate_);
    }
    return previous;
}

void SID6581::setFrontSampleCallback(IAudioSampleCallback* callback) {
    if (callback) unbundle();
    frontCallback_ = callback;
    const CallbackScope scope;
    if (receiver()) receiver()->setSampleRate(sampleRate_);
}

int SID6581::getOscilloscope(int16_t* buffer, int count) const {
    const int copied = buffer ? std::clamp(count, 0, StereoOutput::kScopeSize) : 0;
    std::copy_n(output_.scope().begin(), copied, buffer);
    return copied;
}

void SID6581::updateFilterCoefficients() {
    const auto coefficients = SIDFilter::Coefficients::of(cutoff_, resonance_, sampleRate_);
    lowPass_.setCoefficients(coefficients);
    bandPass_.setCoefficients(coefficients);
    highPass_.setCoefficients(coefficients);
}

double SID6581::applyFilter(double in) {
    if (filterMode_ == 0) return in;
    const uint8_t mode = modeAndVolume();
    double out = 0;
    if (mode & sid::kLowPass) out += lowPass_.process(in);
    if (mode & sid::kBandPass) out += bandPass_.process(in);
    if (mode & sid::kHighPass) out += highPass_.process(in);
    return out;
}

/// The mean of the filtered voices' mean and the other voices' mean, about -1 to 1.
double SID6581::mixVoices() {
    double filtered = 0;
    double direct = 0;
    int filteredCount = 0;
    for (int i = 0; i < sid::kVoices; ++i) {
        const bool muted = voice3Off_ && i == 2;
        const uint32_t output = holdsVoices_ ? heldOutputs_[i] : voices_[i].getScaledOutput();
        (routed_[i] ? filtered : direct) += muted ? 0 : (output / 4096.0 - 0.5) * 2;
        filteredCount += routed_[i];
    }

    if (filteredCount == 0) return direct / sid::kVoices;
    const double wet = applyFilter(filtered / filteredCount);
    if (filteredCount == sid::kVoices) return wet;
    return (wet + direct / (sid::kVoices - filteredCount)) * 0.5;
}

void SID6581::renderSample() {
    constexpr double kAmplitude = 24'000;
    constexpr double kLimit = 32'760;
    // The volume alone moves the output, which is how programs play samples.
    constexpr double kOffsetPerVolume = 0.004;

    if (receiver()) receiver()->setSampleRate(sampleRate_);
    if (!receiver()) return;  // that call may have detached it

    const double mono = (volume_ / 15.0 * mixVoices() + volume_ * kOffsetPerVolume) * kAmplitude;
    const auto [left, right] = output_.process(std::clamp(mono, -kLimit, kLimit));
    receiver()->addSample(static_cast<uint16_t>(left), static_cast<uint16_t>(right));
}

void SID6581::describeState(StateArchive& state) {
    catchUp();
    for (size_t i = 0; i < kIdleKeys.size(); ++i) state.field(kIdleKeys[i], idleValues_[i]);
    state.field("OSC3Off", voice3Off_);
    state.field("Volume", volume_, {0, 15});
    state.field("FilterCutoff", cutoff_, {0, 0x7FF});
    state.field("Resonance", resonance_, {0, 15});
    state.field("FilterType", filterMode_, {0, kFilterModeNames.size() - 1});
    state.field("CurrentSamplingRate", sampleRate_, {1, kHighestSampleRate});
    for (int i = 0; i < sid::kVoices; ++i) {
        state.field(formatText("Filter%d", i).c_str(), routed_[i]);
        state.child(formatText("OSC%d", i).c_str(), voices_[i]);
    }
    if (state.isLoading()) updateFilterCoefficients();
    updateSilence();
}

}  // namespace zelk
