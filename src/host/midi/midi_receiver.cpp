/*
 * Connects a MIDI input and output port of the host to the emulated computer. Messages that arrive
 * go to the 6850 if a device is set, otherwise to the computer as SID messages; bytes that the
 * 6850 sends are gathered by the parser and go out as whole messages. Both directions note their
 * outcome in one activity record, which waitMidiEventState hands to a waiting thread. The machine
 * lock guards the port slots and the device, but is given up while a port closes or a thread
 * waits.
 */
#include "host/midi/midi_receiver.hpp"

#include <chrono>
#include <thread>
#include <tuple>
#include <utility>

#include "framework/trace_module.hpp"
#include "zelk/host.hpp"

namespace zelk {

using platform::MidiError;
using platform::MidiInput;
using platform::MidiOutput;
using ZelkRuntime::MachineGuard;
using ZelkRuntime::MachineRelease;
using enum ZelkRuntime::MIDIReceiverWrapper::State;

namespace {

constexpr std::chrono::milliseconds kActivityTimeout{420};
constexpr std::chrono::milliseconds kBurstTime{50};
constexpr int kChannelShift = 8;

/// Bits of the result that the 6850 gets for a byte, and logs.
enum SendResult : int { kShortMessageFailed = 1, kLongMessageFailed = 4, kErrorPending = 0x100, kNoOutput = 0x200 };

template <class Port>
void replacePort(std::unique_ptr<Port>& slot, std::unique_ptr<Port> port) {
    {
        const MachineGuard guard;
        // After the swap `port` holds the old port, which is then destroyed without the lock.
        slot.swap(port);
    }
    if (!port) return;

    // Closing waits for the port's thread, which may be waiting for the lock; inside a callback we still hold that.
    const MachineRelease release;
    // Must happen here, while `release` is still in force.
    port.reset();
}

template <class Port, class... Arguments>
MidiError openPort(std::unique_ptr<Port>& slot, Arguments... arguments) {
    // The old port closes before the new one opens, and the slot stays empty if opening fails.
    replacePort<Port>(slot, nullptr);
    auto port = std::make_unique<Port>(std::move(arguments)...);
    const MidiError error = port->error();
    if (error == MidiError::None) replacePort(slot, std::move(port));
    return error;
}

}  // namespace

// Gives all bits not yet taken, not just the new ones. Even note(0) wakes the waiter if something
// is pending.
int MidiActivity::note(int bits) {
    const std::lock_guard lock(mutex_);
    bits_ |= bits;
    if (bits_ != 0) {
        signalled_ = true;
        noted_.notify_one();
    }
    return bits_;
}

int MidiActivity::waitAndTake() {
    std::unique_lock lock(mutex_);
    if (!noted_.wait_for(lock, kActivityTimeout, [this] { return std::exchange(signalled_, false); })) return 0;
    // The sleep gathers a burst into one result; without the unlock it would hold up every note().
    lock.unlock();
    std::this_thread::sleep_for(kBurstTime);
    lock.lock();
    signalled_ = false;  // what came meanwhile is handed out now
    return std::exchange(bits_, 0);
}

void MIDIReceiver::disconnect() {
    stopReceive();
    setMIDI6850(0);
    stopSend();
}

MidiError MIDIReceiver::startReceive(unsigned port) {
    return openPort(input_, port,
                    MidiInput::Listener{.onMessage = [this](std::span<const uint8_t> message) { receive(message); },
                                        .onError = [this] { activity_.note(Failed); }},
                    notes());
}

MidiError MIDIReceiver::startSend(unsigned port) {
    return openPort(output_, port, notes());
}

platform::MidiNotes MIDIReceiver::notes() const {
    return [computer = computer_](const std::string& text) {
        ZelkRuntime::logDebug(computer, static_cast<int>(Module::MidiExt), "MIDI: " + text);
    };
}

void MIDIReceiver::stopReceive() {
    replacePort<MidiInput>(input_, nullptr);
}

void MIDIReceiver::stopSend() {
    replacePort<MidiOutput>(output_, nullptr);
}

void MIDIReceiver::setMIDI6850(uint64_t device) {
    const MachineGuard guard;
    ZelkRuntime::withdrawMidiTransmitCallback(std::exchange(midi6850_, device), this);
    setMIDI6850OutCallback(device, this, sendCallback);
}

void MIDIReceiver::setMidiConfiguration(const std::array<int, 10>& settings) const {
    std::apply([this](auto... values) { ::setMidiConfiguration(computer_, values...); }, settings);
}

int MIDIReceiver::waitMidiEventState() {
    // The guard lasts only for this test, so it does not keep the lock during the wait.
    if (const MachineGuard guard; !input_ && !output_) return NoPortOpen;
    const MachineRelease release;
    return activity_.waitAndTake();
}

void MIDIReceiver::receive(std::span<const uint8_t> message) {
    const MachineGuard guard;
    if (!input_) return;  // the port is still being opened, or already being closed

    const uint8_t status = message.front();
    const int length = midi::getMessageLength(status);
    if (length <= 0) {  // system exclusive, or a further piece of it
        injectMidiBuffer(midi6850_, message.data(), static_cast<int>(message.size()));
        activity_.note(Received);
        return;
    }
    if (std::ssize(message) < length) {
        activity_.note(Failed);
        return;
    }

    const int channel = status & 0x0F;
    if (midi6850_ != 0) {
        injectMidiBuffer(midi6850_, message.data(), length);
    } else {
        midiSIDMessage(computer_, channel, status >> 4, length > 1 ? message[1] : 0, length > 2 ? message[2] : 0);
    }
    // Channels count from 1 here: status 0x92 has channel 2 and adds 3 << 8, or 0x300.
    activity_.note(Received | (channel + 1) << kChannelShift);
}

int MIDIReceiver::sendCallback(void* context, const uint8_t* bytes, int count) {
    return static_cast<MIDIReceiver*>(context)->sendBytes({bytes, static_cast<size_t>(count)});
}

int MIDIReceiver::sendBytes(std::span<const uint8_t> bytes) {
    // Without an output the parser gets no bytes, so onMessage may use output_ unchecked.
    if (!output_) return kNoOutput;
    sendResult_ = 0;
    for (const uint8_t byte : bytes) parser_.parse(byte, *this);
    // note(0) adds nothing but still reports a failure that nobody has taken yet, even one from
    // receiving.
    const int state = activity_.note(sendResult_ != 0 ? Failed : 0);
    return sendResult_ | ((state & Failed) != 0 ? kErrorPending : 0);
}

void MIDIReceiver::onMessage(std::span<const uint8_t> message) {
    const bool isLong = message.front() == midi::kSystemExclusive;
    // Collected with |=, since one call may complete several messages.
    if (!output_->send(message)) sendResult_ |= isLong ? kLongMessageFailed : kShortMessageFailed;
    activity_.note(Sent);
}

void MIDIReceiver::onOverflow() {
    // The call that brings the byte too many reports the loss.
    sendResult_ |= kLongMessageFailed;
}

}  // namespace zelk
