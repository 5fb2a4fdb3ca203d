/*
 * Runs the MIDI receiver against a JACK server of its own, with a keyboard and a synthesiser as
 * its clients. Messages go from the keys to the receiver, through an emulated 6850 and the C64
 * program behind it, and back out to the synthesiser, which records them. JACK works in other
 * threads, so the tests poll with eventually() until a result arrives. The state word that the
 * receiver reports is cleared by reading and has to be gathered over several calls.
 */
#include <RtMidi.h>
#include <gmock/gmock.h>
#include <jack/midiport.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "host/clocked_computer.hpp"
#include "host/jack_server.hpp"
#include "zelk/host.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;
using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;
using enum MIDIReceiverWrapper::Result;
using enum MIDIReceiverWrapper::State;

/// A keyboard and a synthesiser, as JACK clients.
///
/// The synthesiser speaks to JACK itself: it stops its process callback before it lets go of its port, which
/// RtMidi's inputs do not, so that closing one crashes now and then.
class Instruments {
public:
    Instruments() : synth_(jack_client_open("synth", JackNoStartServer, nullptr), jack_client_close) {
        if (!synth_) throw std::runtime_error("the synthesiser cannot reach JACK");
        // The port and the callback must be there before the client is activated, since listen()
        // uses both from then on.
        synthPort_ = jack_port_register(synth_.get(), "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!synthPort_) throw std::runtime_error("the synthesiser has no port");
        jack_set_process_callback(synth_.get(), listen, this);
        if (jack_activate(synth_.get()) != 0) throw std::runtime_error("the synthesiser cannot start");
        keys_.openVirtualPort("out");
    }

    // Stops listen() before the members it uses are destroyed.
    ~Instruments() { jack_deactivate(synth_.get()); }

    /// A connection takes effect a moment after it is made.
    bool connectKeysToSynth() {
        // The result is not looked at, because the wait below shows whether messages get through.
        // Several 0xFE may be recorded by then, and nothing clears them.
        jack_connect(synth_.get(), "keys:out", jack_port_name(synthPort_));
        return eventually([this] {
            play({{0xFE}});
            return !heard().empty();
        });
    }

    void play(const Messages& messages) {
        for (const Bytes& message : messages) keys_.sendMessage(&message);
    }

    Messages heard() {
        // listen() adds to the list from a thread of JACK, so callers get a copy made under the
        // lock.
        const std::lock_guard lock(mutex_);
        return heard_;
    }

private:
    static int listen(jack_nframes_t frames, void* context) {
        auto& self = *static_cast<Instruments*>(context);
        void* events = jack_port_get_buffer(self.synthPort_, frames);
        const std::lock_guard lock(self.mutex_);
        for (uint32_t index = 0; index < jack_midi_get_event_count(events); ++index) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, events, index) == 0) {
                // JACK's buffer holds only for this call, so the bytes are copied.
                self.heard_.emplace_back(event.buffer, event.buffer + event.size);
            }
        }
        return 0;
    }

    std::mutex mutex_;
    Messages heard_;
    std::unique_ptr<jack_client_t, decltype(&jack_client_close)> synth_;
    jack_port_t* synthPort_ = nullptr;
    RtMidiOut keys_{RtMidi::UNIX_JACK, "keys"};
};

/// What the process writes on the standard error stream while it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        // What is still buffered is flushed first, so that it goes to the real stream and not into
        // the file.
        if (!file_ || saved_ < 0 || std::fflush(stderr) != 0 || dup2(fileno(file_.get()), STDERR_FILENO) < 0) {
            throw std::runtime_error("cannot catch the standard error stream");
        }
    }

    ~StandardErrorCapture() { restore(); }

    // Ends the capture; what is written afterwards goes to the real stream again.
    std::string text() {
        restore();
        std::string text;
        std::rewind(file_.get());
        // An int, because EOF must differ from every byte.
        for (int letter; (letter = std::fgetc(file_.get())) != EOF;) text += static_cast<char>(letter);
        return text;
    }

private:
    void restore() {
        // text() and the destructor both come here, and the second time there is nothing left to
        // do.
        if (saved_ < 0) return;
        // Buffered text has to reach the file before the descriptor is switched back.
        std::cerr.flush();
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

    // The copy of the descriptor keeps the real stream open while the file stands in its place.
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file_{std::tmpfile(), std::fclose};
    int saved_ = dup(STDERR_FILENO);
};

class MidiTest : public testing::Test, protected ClockedComputer {
protected:
    MidiTest() : ClockedComputer(programPath("midi_echo.rom")) {}

    void SetUp() override {
        const auto inputs = MIDIReceiverWrapper::getMiniInDevices();
        const auto outputs = MIDIReceiverWrapper::getMiniOutDevices();
        // The tests open port 0 and need it to be the one of the keys.
        if (!inputs.empty() && !inputs.front().starts_with("keys:")) GTEST_SKIP() << "ALSA's ports come before JACK's";
        ASSERT_THAT(inputs, testing::ElementsAre("keys:out"));
        ASSERT_THAT(outputs, testing::ElementsAre("synth:in"));
        ASSERT_EQ(receiver_->startReceive(0), Ok);
        ASSERT_EQ(receiver_->startSend(0), Ok);
    }

    /// Plugs in a 6850 whose program sends back what it gets, with every data byte one higher.
    void startEcho() {
        receiver_->setMidi6850(computer.setMIDI6850(true, 0, 0, 1, 1, 0, 0));
        clock.startSystemClock();
        // The program sets this byte once it is ready. Bytes sent earlier might be missed.
        ASSERT_TRUE(eventually([&] { return computer.readMemory(2) == 1; }));
    }

    /// The state bits, gathered until those wanted are among them.
    int stateWith(int wanted) {
        int state = 0;
        // The bits are added up because one call may bring only some of them, and the next does
        // not repeat them.
        EXPECT_TRUE(eventually([&] { return ((state |= receiver_->waitMidiEventState()) & wanted) == wanted; }));
        return state;
    }

    /// The state bits once a message from the keys has come in. A port takes effect a moment after it is opened, so
    /// the keys play it until it does.
    int stateWhenHeard(const Bytes& message) {
        int state = 0;
        EXPECT_TRUE(eventually([&] {
            instruments_->play({message});
            return ((state |= receiver_->waitMidiEventState()) & Received) != 0;
        }));
        return state;
    }

    // Declared first, so that the server is up before its clients connect and goes after them.
    JackServer server_;
    std::optional<Instruments> instruments_{std::in_place};
    std::optional<MIDIReceiverWrapper> receiver_{std::in_place, computer};
};

TEST_F(MidiTest, MessagesPassThroughAProgramOnThe6850) {
    startEcho();
    // Data bytes come back one higher, 60 as 61 and 100 as 101, while status bytes and the
    // real-time 0xF8 stay as they are.
    instruments_->play({{0x99, 60, 100}, {0xF8}, {0xF0, 0x43, 0x10, 0xF7}, {0xC9, 5}});
    ASSERT_TRUE(eventually([&] { return instruments_->heard().size() == 4; }));
    EXPECT_EQ(instruments_->heard(), (Messages{{0x99, 61, 101}, {0xF8}, {0xF0, 0x44, 0x11, 0xF7}, {0xC9, 6}}));
    // The second byte gathers the low half of each status byte plus one: 10 for 0x99 and 0xC9, 9
    // for 0xF8 and 1 for 0xF0. Combined they give 11, the same as 10 | 9.
    EXPECT_EQ(stateWith(Sent), Sent | Received | (10 | 9) << 8);
    // Reading the state has cleared it.
    EXPECT_EQ(receiver_->waitMidiEventState(), 0);
}

TEST_F(MidiTest, WithoutA6850NotesPlayTheSoundChip) {
    receiver_->setMidi6850(computer.setMIDI6850(true, 0, 0, 1, 1, 0, 0));
    // Takes the 6850 away from the receiver again, which leaves the notes to the sound chip.
    receiver_->setMidi6850(0);
    receiver_->setMidiConfiguration(-1, -1, 10, -1, -1, -1, -1, 0, 12, 0);
    instruments_->play({{0x99, 45, 100}});
    EXPECT_EQ(stateWith(Received), Received | 10 << 8);
    EXPECT_NEAR(AudioSID(computer).audioGetFrequenceIndex(1), 7493, 2);
}

TEST_F(MidiTest, TheReceiverAndThe6850MayGoInEitherOrder) {
    startEcho();
    ASSERT_TRUE(instruments_->connectKeysToSynth()) << "so that JACK is done with the new ports";
    // First order: the receiver goes, and the 6850 still gets and echoes a byte with nobody to
    // pass it on.
    receiver_.reset();
    computer.injectMidiData(0xF8);
    ASSERT_TRUE(runsFor(5000));

    receiver_.emplace(computer);
    // A new receiver takes over the 6850 that is already plugged in.
    receiver_->setMidi6850(computer.getMIDI6850());
    ASSERT_EQ(receiver_->startReceive(0), Ok);
    // Second order: the 6850 goes while the receiver still has it, and messages must still be
    // received.
    computer.setMIDI6850(false, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(stateWhenHeard({0x90, 60, 100}), Received | 1 << 8);
}

TEST_F(MidiTest, TheInputMayBeClosedUnderTheMachineLockWhileMessagesCome) {
    receiver_->stopSend();
    ASSERT_TRUE(instruments_->connectKeysToSynth());
    instruments_->play({{0xFF}});
    // 0xFF counts as 16, a bit that the 0xFE messages before it, which count as 15, cannot set. So
    // once it shows, the receiver has dealt with them as well.
    stateWith(16 << 8);  // nothing else is on its way now

    // The lock is held while the input closes. If closing waited for a thread that in turn waited
    // for this lock, the test would hang here.
    const MachineGuard asInACallback;
    instruments_->play({{0xF8}});
    ASSERT_TRUE(eventually([&] { return instruments_->heard().back() == Bytes{0xF8}; }))
        << "so the receiver has it too";
    receiver_->stopReceive();
    // Sending was stopped at the start, so now neither direction is open.
    EXPECT_EQ(receiver_->waitMidiEventState(), NoPortOpen);
}

// This machine may have no ALSA sequencer, and has no JACK once the server has gone.
TEST_F(MidiTest, ServicesThatAreNotThereAreNotedOnlyInTheDebugLog) {
    // Switches the debug lines of the one trace module concerned and leaves the others alone.
    const auto logDebugLines = [this](bool on) {
        for (TraceModule& module : computer.getTraceModules()) {
            if (module.Name() == "MIDI-EXT") module.setLevel(on ? TraceModule::Debug : TraceModule::Off);
        }
    };
    StandardErrorCapture standardError;
    EXPECT_THAT(MIDIReceiverWrapper::getMiniInDevices(), testing::Contains("keys:out"));
    EXPECT_THAT(MIDIReceiverWrapper::getMiniOutDevices(), testing::Contains("synth:in"));
    // On only while the ports are opened, which is when the line looked for at the end is written.
    logDebugLines(true);
    ASSERT_EQ(receiver_->startReceive(0), Ok);
    ASSERT_EQ(receiver_->startSend(0), Ok);
    logDebugLines(false);
    startEcho();
    instruments_->play({{0x90, 60, 100}});
    EXPECT_TRUE(eventually([&] { return instruments_->heard() == Messages{{0x90, 61, 101}}; }));

    EXPECT_EQ(standardError.text(), "");

    // Once the receiver knows that the server has gone, nothing more says a word of ALSA. (JACK's own library still
    // says that it finds no server.)
    instruments_.reset();
    server_.stop();
    // The program echoes the byte, so the receiver has to send, and that is how it finds out that
    // the server has gone.
    EXPECT_TRUE(eventually([&] {
        computer.injectMidiData(0xF8);
        return (receiver_->waitMidiEventState() & Failed) != 0;
    }));
    StandardErrorCapture afterwards;
    EXPECT_THAT(MIDIReceiverWrapper::getMiniOutDevices(), testing::IsEmpty());
    EXPECT_EQ(MIDIReceiverWrapper(computer).startSend(0), NoSuchPort);
    EXPECT_THAT(afterwards.text(), testing::Not(testing::HasSubstr("ALSA")));
    // Without this device there is no ALSA sequencer, and only then is the line in the log to be
    // expected.
    if (access("/dev/snd/seq", F_OK) != 0) {
        EXPECT_THAT(readText(folder.file("log-C64.log")),
                    testing::ContainsRegex("(^|\n)D MIDI-EXT [^\n]*: MIDI: ALSA is passed over"));
    }
}

TEST_F(MidiTest, ReportsAMissingPortAndAServerThatHasGone) {
    // A receiver of its own, so that the fixture's open ports are left alone.
    EXPECT_EQ(MIDIReceiverWrapper(computer).startReceive(99), NoSuchPort);
    startEcho();
    instruments_.reset();
    server_.stop();
    EXPECT_TRUE(eventually([&] {
        computer.injectMidiData(0xF8);
        return (receiver_->waitMidiEventState() & Failed) != 0;
    }));
    EXPECT_THAT(MIDIReceiverWrapper::getMiniInDevices(), testing::IsEmpty());
    EXPECT_EQ(receiver_->startSend(0), NoSuchPort);
    EXPECT_EQ(receiver_->startReceive(0), NoSuchPort);
    // The failed starts have left no port open, so the state says so and no longer reports the
    // failure.
    EXPECT_EQ(receiver_->waitMidiEventState(), NoPortOpen);
}

}  // namespace
}  // namespace zelk::test
