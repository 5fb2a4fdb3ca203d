#pragma once

#include <string>

namespace zelk::platform {

/// Keeps one part of SDL started. Any number may exist, made and destroyed on any threads; the part stops with the
/// last of them, unless the embedding program has started it too. No signal handler is installed.
class SdlSubsystem {
public:
    enum class Kind { Audio, Joystick, Video };

    explicit SdlSubsystem(Kind kind);
    ~SdlSubsystem();
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;

    /// Whether it started.
    explicit operator bool() const { return started_; }

    /// Why it did not start.
    const std::string& error() const { return error_; }

private:
    Kind kind_;
    bool started_ = false;
    std::string error_;
};

}  // namespace zelk::platform
