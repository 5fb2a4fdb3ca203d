#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The host's MIDI ports are those of the first of its MIDI services (ALSA, JACK, ...) that starts and has any.
namespace zelk::platform {

enum class MidiError { None, CannotOpen, NoSuchPort };

/// What the services have to say, such as why one is not there; for a log at debug level. They say nothing on the
/// standard error stream.
using MidiNotes = std::function<void(const std::string& text)>;

class MidiInput {
public:
    /// Both are called on the service's thread; the destructor waits for a call in progress.
    struct Listener {
        std::function<void(std::span<const uint8_t>)> onMessage;  ///< whole, with its status byte
        std::function<void()> onError;
    };

    static std::vector<std::string> portNames();

    MidiInput(unsigned port, Listener listener, MidiNotes notes = {});
    ~MidiInput();

    MidiError error() const { return error_; }

private:
    struct Connection;

    std::unique_ptr<Connection> connection_;
    MidiError error_;
};

class MidiOutput {
public:
    static std::vector<std::string> portNames();

    explicit MidiOutput(unsigned port, MidiNotes notes = {});
    ~MidiOutput();

    MidiError error() const { return error_; }

    /// Hands a whole message to the service; false when it cannot be sent.
    bool send(std::span<const uint8_t> message);

private:
    struct Connection;

    std::unique_ptr<Connection> connection_;
    MidiError error_;
};

}  // namespace zelk::platform
