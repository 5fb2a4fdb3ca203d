#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "host/midi/midi_parser.hpp"
#include "platform/midi/midi_ports.hpp"

namespace zelk {

/// What has happened on the MIDI ports since the front end last asked, as bits of MIDIReceiverWrapper::State.
class MidiActivity {
public:
    /// Gives all the bits that have gathered.
    int note(int bits);

    /// Waits a while for activity, and hands out the bits.
    int waitAndTake();

private:
    std::mutex mutex_;
    std::condition_variable noted_;
    bool signalled_ = false;
    int bits_ = 0;
};

/// Connects a MIDI input and a MIDI output of the host to a computer's 6850, or the input alone to its sound chip.
/// The machine lock guards its state; ports are opened and closed outside that lock.
class MIDIReceiver final : MidiParser::Listener {
public:
    explicit MIDIReceiver(uint64_t computer) : computer_(computer) {}
    ~MIDIReceiver() { disconnect(); }

    /// Closes both ports and detaches the 6850.
    void disconnect();

    /// These replace the port that is open.
    platform::MidiError startReceive(unsigned port);
    platform::MidiError startSend(unsigned port);
    void stopReceive();
    void stopSend();

    void setMIDI6850(uint64_t device);
    void setMidiConfiguration(const std::array<int, 10>& settings) const;
    int waitMidiEventState();

private:
    /// For the ports: their services' notes go to the computer's log at debug level.
    platform::MidiNotes notes() const;
    void receive(std::span<const uint8_t> message);
    static int sendCallback(void* context, const uint8_t* bytes, int count);
    int sendBytes(std::span<const uint8_t> bytes);
    void onMessage(std::span<const uint8_t> message) override;
    void onOverflow() override;

    const uint64_t computer_;
    uint64_t midi6850_ = 0;
    MidiActivity activity_;
    MidiParser parser_;
    int sendResult_ = 0;
    std::unique_ptr<platform::MidiInput> input_;
    std::unique_ptr<platform::MidiOutput> output_;
};

}  // namespace zelk
