#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "platform/sdl/subsystem.hpp"

namespace zelk::platform {

/// The host's default sound device, playing 16-bit little-endian stereo for as long as this object lives.
class SoundOutput {
public:
    static constexpr int kLowestRate = 1000;
    static constexpr int kHighestRate = 384'000;

    enum class Error { None = 0, NoDevice = 2, NoDriver = 6, BadFormat = 32 };

    /// Fills the whole span with frames. Called on the device's thread, and no more once the destructor returns.
    using Source = std::function<void(std::span<uint8_t>)>;

    SoundOutput(int sampleRate, Source source);
    ~SoundOutput();

    Error error() const { return error_; }

private:
    SdlSubsystem audio_{SdlSubsystem::Kind::Audio};
    Source source_;
    uint32_t device_ = 0;
    Error error_ = Error::None;
};

}  // namespace zelk::platform
