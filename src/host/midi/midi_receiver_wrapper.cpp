/*
 * Passes the front end's MIDI calls on to a MIDIReceiver that is held in a Disposable. A
 * forwarding call fetches the receiver with `get()` and keeps what it got in a local until the
 * call ends. Once there is no receiver, as after Dispose, the starts return CannotOpen, the wait
 * returns 0 and the other forwarding calls do nothing. The two lists of port names come straight
 * from the platform and need no receiver.
 */
#include "host/disposable.hpp"
#include "host/midi/midi_receiver.hpp"
#include "zelk/host.hpp"

namespace ZelkRuntime {

using zelk::platform::MidiError;

namespace {

// Errors other than NoSuchPort fall together as CannotOpen, and so would a value newly added to
// MidiError.
MIDIReceiverWrapper::Result resultOf(MidiError error) {
    if (error == MidiError::None) return MIDIReceiverWrapper::Ok;
    return error == MidiError::NoSuchPort ? MIDIReceiverWrapper::NoSuchPort : MIDIReceiverWrapper::CannotOpen;
}

}  // namespace

MIDIReceiverWrapper::MIDIReceiverWrapper(const Computer& computer)
    : m_pMIDIReceiver(std::make_unique<zelk::Disposable<zelk::MIDIReceiver>>(computer.getSystemHandle())) {}

// Destroying the unique_ptr needs the complete Disposable type, which this file includes.
MIDIReceiverWrapper::~MIDIReceiverWrapper() = default;

std::vector<std::string> MIDIReceiverWrapper::getMiniInDevices() {
    return zelk::platform::MidiInput::portNames();
}

std::vector<std::string> MIDIReceiverWrapper::getMiniOutDevices() {
    return zelk::platform::MidiOutput::portNames();
}

// CannotOpen has two meanings here: the port did not open, or there is no receiver left to open
// it.
unsigned MIDIReceiverWrapper::startReceive(unsigned midiPortReceiveIndex) {
    const auto receiver = m_pMIDIReceiver->get();
    return receiver ? resultOf(receiver->startReceive(midiPortReceiveIndex)) : CannotOpen;
}

unsigned MIDIReceiverWrapper::startSend(unsigned midiPortSendIndex) {
    const auto receiver = m_pMIDIReceiver->get();
    return receiver ? resultOf(receiver->startSend(midiPortSendIndex)) : CannotOpen;
}

void MIDIReceiverWrapper::stopReceive() {
    if (const auto receiver = m_pMIDIReceiver->get()) receiver->stopReceive();
}

void MIDIReceiverWrapper::stopSend() {
    if (const auto receiver = m_pMIDIReceiver->get()) receiver->stopSend();
}

void MIDIReceiverWrapper::setMidi6850(uint64_t midi6850) {
    if (const auto receiver = m_pMIDIReceiver->get()) receiver->setMIDI6850(midi6850);
}

// The receiver tells the ten settings apart by position alone: 0 is channelConfig, 1 to 3 the play
// channels, 4 to 6 the control channels and 7 to 9 the transpositions.
void MIDIReceiverWrapper::setMidiConfiguration(int channelConfig, int channelPlay1, int channelPlay2, int channelPlay3,
                                               int channelControl1, int channelControl2, int channelControl3,
                                               int transpose1, int transpose2, int transpose3) {
    if (const auto receiver = m_pMIDIReceiver->get()) {
        receiver->setMidiConfiguration({channelConfig, channelPlay1, channelPlay2, channelPlay3, channelControl1,
                                        channelControl2, channelControl3, transpose1, transpose2, transpose3});
    }
}

// Without a receiver this returns 0 at once instead of waiting, so a loop around it needs its own
// way to end or it spins.
int MIDIReceiverWrapper::waitMidiEventState() {
    const auto receiver = m_pMIDIReceiver->get();
    return receiver ? receiver->waitMidiEventState() : 0;
}

void MIDIReceiverWrapper::Dispose() {
    // A thread that waits for activity keeps the receiver a little longer, but not its connections.
    if (const auto receiver = m_pMIDIReceiver->take()) receiver->disconnect();
}

}  // namespace ZelkRuntime
