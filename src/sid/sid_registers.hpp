#pragma once

#include <cstdint>

/// The SID's register map, as offsets from its first address.
namespace zelk::sid {

inline constexpr uint32_t kFirstAddress = 0xD400;
inline constexpr uint32_t kLastAddress = 0xD7FF;
inline constexpr int kVoices = 3;

/// Each voice has these, one voice after the other.
enum VoiceRegister : uint8_t {
    kFrequencyLow,
    kFrequencyHigh,
    kPulseWidthLow,
    kPulseWidthHigh,
    kControl,
    kAttackDecay,
    kSustainRelease,
    kVoiceRegisters,
};

enum Register : uint8_t {
    kCutoffLow = kVoices * kVoiceRegisters,
    kCutoffHigh,
    kResonanceRouting,
    kModeVolume,
    kPotX,
    kPotY,
    kOscillator3,
    kEnvelope3,
    kRegisters,
};

enum ControlBit : uint8_t {
    kGate = 0x01,
    kSync = 0x02,
    kRing = 0x04,
    kTest = 0x08,
    kTriangle = 0x10,
    kSawtooth = 0x20,
    kPulse = 0x40,
    kNoise = 0x80,
};

/// The upper half of kModeVolume.
enum ModeBit : uint8_t { kLowPass = 0x10, kBandPass = 0x20, kHighPass = 0x40, kVoice3Off = 0x80 };
inline constexpr uint8_t kFilterModeBits = kLowPass | kBandPass | kHighPass;

inline constexpr uint8_t kLowNibble = 0x0F;
inline constexpr uint8_t kHighNibble = 0xF0;
/// The cutoff has eleven bits, and kCutoffLow holds only these.
inline constexpr uint8_t kCutoffLowBits = 0x07;

/// `voice` counts from 0.
constexpr int voiceRegister(int voice, int offset) {
    return voice * kVoiceRegisters + offset;
}

// Register values in physical units.

/// At the PAL clock, rounded towards zero.
constexpr int64_t frequencyInHertz(int64_t frequency) {
    return frequency * 985'248 / (1 << 24);
}
constexpr int64_t cutoffInHertz(int64_t cutoff) {
    return cutoff * 4 + 30;
}
inline constexpr double kPulseWidthPerPercent = 40.95;
constexpr double pulseWidthInPercent(int pulseWidth) {
    return pulseWidth / kPulseWidthPerPercent;
}

}  // namespace zelk::sid
