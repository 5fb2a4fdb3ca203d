/*
 * Drives the SID through its registers and converts register values into times, frequencies and
 * percentages. Most setters go through withRegisters or withVoice, which look up the computer and
 * pass a Registers window to a lambda. A register that holds several settings is changed by
 * update, which reads it, keeps some bits and writes it back. The conversions at the end need no
 * computer.
 */
#include <array>
#include <cmath>

#include "runtime/machine_objects.hpp"
#include "zelk/runtime.hpp"

using namespace zelk;
using namespace zelk::sid;

namespace {

// Valid offsets run from 0 to 31, which isRegister checks before audioRegisterRead and
// audioRegisterWrite touch the chip.
constexpr int kRegisterOffsets = 32;
// The low three bits of kResonanceRouting. The resonance sits in the high nibble of the same
// register, so both setters have to preserve the other's bits.
constexpr uint8_t kRoutingBits = 0x07;

// In milliseconds, by the four bits of a rate. Decay and release take three times as long.
constexpr std::array kAttackTimes = {2, 8, 16, 24, 38, 56, 68, 80, 100, 250, 500, 800, 1000, 3000, 5000, 8000};
constexpr int kDecayPerAttack = 3;

/// Some of the SID's registers, counted from one of them, as the processor reaches them.
class Registers {
public:
    // With the first register of a voice as the base, the same offsets, such as kControl, serve
    // whichever voice was chosen.
    Registers(SID6581& chip, int first) : chip_(chip), address_(kFirstAddress + first) {}

    int read(int offset) { return chip_.read(address_ + offset); }
    // Only the low eight bits are written, so callers may pass a wider value and let the cast cut
    // it.
    void write(int offset, int value) { chip_.write(address_ + offset, static_cast<uint8_t>(value)); }
    /// Keeps the bits of `kept` as they read, and adds `bits`.
    void update(int offset, int kept, int bits) { write(offset, (read(offset) & kept) | bits); }

    SID6581& chip() { return chip_; }

private:
    SID6581& chip_;
    uint32_t address_;
};

template <class Work>
auto withRegisters(uint64_t computer, Work&& work) {
    return withComputer(computer, [&](Computer& self) { return work(Registers(self.getSID(), 0)); });
}

/// A voice that does not exist is treated as a computer that does not.
template <class Work>
auto withVoice(uint64_t computer, int voice, Work&& work) {
    return withComputer(voice >= 0 && voice < kVoices ? computer : 0,
                        [&](Computer& self) { return work(Registers(self.getSID(), voiceRegister(voice, 0))); });
}

void updateControl(uint64_t computer, int voice, int kept, int bits) {
    withVoice(computer, voice, [&](Registers registers) { registers.update(kControl, kept, bits); });
}

void updateRegister(uint64_t computer, Register offset, int kept, int bits) {
    withRegisters(computer, [&](Registers registers) { registers.update(offset, kept, bits); });
}

// Packs two four-bit values into a byte, so 10 and 9 give 0xA9. Higher bits are dropped, not
// clamped: 17 counts as 1.
int nibbles(int high, int low) {
    return (high & kLowNibble) << 4 | (low & kLowNibble);
}

bool isRegister(int offset) {
    return offset >= 0 && offset < kRegisterOffsets;
}

}  // namespace

void setAudioSampleCallback(uint64_t computer, ZelkAudioSampleCallback* callback) {
    betweenCycles<ComputerObject>(
        __func__, computer, [&](ComputerObject& object) { object.system().getSID().setSampleCallback(callback); });
}

void ZelkRuntime::withdrawSampleCallback(uint64_t computer, const IAudioSampleCallback* callback) {
    const SettledGuard guard;
    withComputer(computer, [&](zelk::Computer& self) {
        if (self.getSID().getSampleCallback() == callback) self.getSID().setSampleCallback(nullptr);
    });
}

int audioRegisterRead(uint64_t computer, int offset) {
    return isRegister(offset) ? withRegisters(computer, [&](Registers registers) { return registers.read(offset); })
                              : 0;
}

void audioRegisterWrite(uint64_t computer, int offset, int value) {
    if (isRegister(offset)) withRegisters(computer, [&](Registers registers) { registers.write(offset, value); });
}

// Only the waveform nibble survives, so ring and sync are cleared as the gate is set. Set them
// after this call if the note needs them.
void audioStart(uint64_t computer, int voice) {
    updateControl(computer, voice, kHighNibble, kGate);
}

void audioStop(uint64_t computer, int voice) {
    updateControl(computer, voice, kHighNibble, 0);
}

// The low nibble is kept, so a sounding note keeps its gate, sync and ring bits. Waveform 2 is
// written as 0x20.
void audioSetWaveForm(uint64_t computer, int voice, int waveform) {
    updateControl(computer, voice, kLowNibble, nibbles(waveform, 0));
}

void audioSetRing(uint64_t computer, int voice, int on) {
    updateControl(computer, voice, ~kRing, on ? kRing : 0);
}

void audioSetSync(uint64_t computer, int voice, int on) {
    updateControl(computer, voice, ~kSync, on ? kSync : 0);
}

// Splits the value over two registers: 7382, which is 0x1CD6, is written as 0xD6 and then 0x1C.
void audioSetFrequenceIndex(uint64_t computer, int voice, int frequency) {
    withVoice(computer, voice, [&](Registers registers) {
        registers.write(kFrequencyLow, frequency);
        registers.write(kFrequencyHigh, frequency >> 8);
    });
}

int audioGetFrequenceIndex(uint64_t computer, int voice) {
    return withVoice(computer, voice, [&](Registers registers) { return registers.chip().getFrequency(voice); });
}

void audioSetADSR(uint64_t computer, int voice, int attack, int decay, int sustain, int release) {
    withVoice(computer, voice, [&](Registers registers) {
        registers.write(kAttackDecay, nibbles(attack, decay));
        registers.write(kSustainRelease, nibbles(sustain, release));
    });
}

void audioSetPulseWidth(uint64_t computer, int voice, float percent) {
    // For infinity or NaN the remainder below would be NaN, and converting that to int is
    // undefined.
    if (!std::isfinite(percent)) return;
    constexpr double kWidths = 4096;
    // The width wraps instead of stopping at the top: a product of 5000 becomes 904. Taking the
    // remainder before the cast also keeps huge percentages within the range of int.
    const int width = static_cast<int>(std::fmod(percent * kPulseWidthPerPercent, kWidths));
    withVoice(computer, voice, [&](Registers registers) {
        registers.write(kPulseWidthLow, width);
        // The shift binds tighter than the mask, so this is bits 8 to 11. A width of 904, or
        // 0x388, gives 0x88 in the low register and 3 here.
        registers.write(kPulseWidthHigh, width >> 8 & kLowNibble);
    });
}

// Volume and filter mode share a register, so the high nibble is written back as it was read.
void audioSetVolume(uint64_t computer, int volume) {
    updateRegister(computer, kModeVolume, kHighNibble, nibbles(0, volume));
}

int audioGetVolume(uint64_t computer) {
    return audioRegisterRead(computer, kModeVolume) & kLowNibble;
}

// The high register takes the value without its three lowest bits, which go to the low one. A
// cutoff of 1029 is written as 5 and 128.
void audioSetCutoffFrequenceIndex(uint64_t computer, int cutoff) {
    withRegisters(computer, [&](Registers registers) {
        registers.write(kCutoffLow, cutoff & kCutoffLowBits);
        registers.write(kCutoffHigh, cutoff >> 3);
    });
}

int audioGetCutoffFrequenceIndex(uint64_t computer) {
    return withComputer(computer, [](Computer& self) { return self.getSID().getCutoff(); });
}

void audioSetResonance(uint64_t computer, int resonance) {
    updateRegister(computer, kResonanceRouting, kLowNibble, nibbles(resonance, 0));
}

void audioSetFilterState(uint64_t computer, enumSidFilterOsc voices) {
    updateRegister(computer, kResonanceRouting, ~kRoutingBits, voices & kRoutingBits);
}

enumSidFilterOsc audioGetFilterState(uint64_t computer) {
    return audioRegisterRead(computer, kResonanceRouting) & kRoutingBits;
}

void audioSetFilterType(uint64_t computer, enumSidFilterType type) {
    // The mask is applied after the shift, so a type with too many bits cannot reach beyond the
    // mode bits, and the volume is kept. audioGetFilterType undoes the shift.
    updateRegister(computer, kModeVolume, kLowNibble, nibbles(type, 0) & kFilterModeBits);
}

enumSidFilterType audioGetFilterType(uint64_t computer) {
    return (audioRegisterRead(computer, kModeVolume) & kFilterModeBits) >> 4;
}

int audioGetOscilator(uint64_t computer, int16_t* samples, int count) {
    return withComputer(computer, [&](Computer& self) { return self.getSID().getOscilloscope(samples, count); });
}

int audioGetAttackTime(int value) {
    // The mask keeps the index within the sixteen entries, so 17 gives the same 8 ms as 1.
    return kAttackTimes[value & kLowNibble];
}

int audioGetDecayTime(int value) {
    // Rate 9 has an attack of 250 ms and so a decay of 750 ms.
    return kDecayPerAttack * audioGetAttackTime(value);
}

int audioGetReleaseTime(int value) {
    return audioGetDecayTime(value);
}

int audioDataToFrequence(int frequency) {
    // The cast drops the fraction of a hertz and does not round.
    return static_cast<int>(frequencyInHertz(frequency));
}

int audioDataToCutoffFrequence(int cutoff) {
    return static_cast<int>(cutoffInHertz(cutoff));
}

float audioDataToPulseWidth(int value) {
    return static_cast<float>(pulseWidthInPercent(value));
}
