#pragma once

#include <cstdint>

namespace ZelkRuntime {

/// Receives a computer's sound: 22,050 stereo pairs for each second of real time, at every emulation speed.
///
/// The calls come on the emulation thread, except for the setSampleRate() that attaching the receiver makes at once.
/// They may call into the library, but must not wait for another thread that does. The library never deletes a
/// receiver; detach it before it goes.
class IAudioSampleCallback {
public:
    /// One pair. Each value is a 16-bit two's-complement sample. The sound chip ignores the result.
    virtual bool addSample(uint16_t left, uint16_t right) = 0;

    /// The rate of the pairs that follow, in pairs a second. Called on attaching, and again before every pair.
    virtual void setSampleRate(int rate) = 0;

protected:
    ~IAudioSampleCallback() = default;
};

}  // namespace ZelkRuntime
