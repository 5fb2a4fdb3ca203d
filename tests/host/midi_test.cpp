#include <RtMidi.h>
#include <gmock/gmock.h>

#include <mutex>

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
class Instruments {
public:
    Instruments() {
        synth_.ignoreTypes(false, false, false);
        synth_.setCallback(
            [](double, Bytes* message, void* context) {
                auto& self = *static_cast<Instruments*>(context);
                const std::lock_guard lock(self.mutex_);
                self.heard_.push_back(*message);
            },
            this);
        synth_.openVirtualPort("in");
        keys_.openVirtualPort("out");
    }

    /// A connection takes effect a moment after it is made.
    bool connectKeysToSynth() {
        synth_.openPort(0);
        return eventually([this] {
            play({{0xFE}});
            return !heard().empty();
        });
    }

    void play(const Messages& messages) {
        for (const Bytes& message : messages) keys_.sendMessage(&message);
    }

    Messages heard() {
        const std::lock_guard lock(mutex_);
        return heard_;
    }

private:
    std::mutex mutex_;
    Messages heard_;
    RtMidiIn synth_{RtMidi::UNIX_JACK, "synth"};
    RtMidiOut keys_{RtMidi::UNIX_JACK, "keys"};
};

class MidiTest : public testing::Test, protected ClockedComputer {
protected:
    MidiTest() : ClockedComputer(programPath("midi_echo.rom")) {}

    void SetUp() override {
        const auto inputs = MIDIReceiverWrapper::getMiniInDevices();
        const auto outputs = MIDIReceiverWrapper::getMiniOutDevices();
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
        ASSERT_TRUE(eventually([&] { return computer.readMemory(2) == 1; }));
    }

    /// The state bits, gathered until those wanted are among them.
    int stateWith(int wanted) {
        int state = 0;
        EXPECT_TRUE(eventually([&] { return ((state |= receiver_->waitMidiEventState()) & wanted) == wanted; }));
        return state;
    }

    JackServer server_;
    std::optional<Instruments> instruments_{std::in_place};
    std::optional<MIDIReceiverWrapper> receiver_{std::in_place, computer};
};

TEST_F(MidiTest, MessagesPassThroughAProgramOnThe6850) {
    startEcho();
    instruments_->play({{0x99, 60, 100}, {0xF8}, {0xF0, 0x43, 0x10, 0xF7}, {0xC9, 5}});
    ASSERT_TRUE(eventually([&] { return instruments_->heard().size() == 4; }));
    EXPECT_EQ(instruments_->heard(), (Messages{{0x99, 61, 101}, {0xF8}, {0xF0, 0x44, 0x11, 0xF7}, {0xC9, 6}}));
    EXPECT_EQ(stateWith(Sent), Sent | Received | (10 | 9) << 8);
    EXPECT_EQ(receiver_->waitMidiEventState(), 0);
}

TEST_F(MidiTest, WithoutA6850NotesPlayTheSoundChip) {
    receiver_->setMidi6850(computer.setMIDI6850(true, 0, 0, 1, 1, 0, 0));
    receiver_->setMidi6850(0);
    receiver_->setMidiConfiguration(-1, -1, 10, -1, -1, -1, -1, 0, 12, 0);
    instruments_->play({{0x99, 45, 100}});
    EXPECT_EQ(stateWith(Received), Received | 10 << 8);
    EXPECT_NEAR(AudioSID(computer).audioGetFrequenceIndex(1), 7493, 2);
}

TEST_F(MidiTest, TheReceiverAndThe6850MayGoInEitherOrder) {
    startEcho();
    receiver_.reset();
    computer.injectMidiData(0xF8);
    ASSERT_TRUE(runsFor(5000));

    receiver_.emplace(computer);
    receiver_->setMidi6850(computer.getMIDI6850());
    ASSERT_EQ(receiver_->startReceive(0), Ok);
    computer.setMIDI6850(false, 0, 0, 0, 0, 0, 0);
    instruments_->play({{0x90, 60, 100}});
    EXPECT_EQ(stateWith(Received), Received | 1 << 8);
}

TEST_F(MidiTest, TheInputMayBeClosedUnderTheMachineLockWhileMessagesCome) {
    receiver_->stopSend();
    ASSERT_TRUE(instruments_->connectKeysToSynth());
    instruments_->play({{0xFF}});
    stateWith(16 << 8);  // nothing else is on its way now

    const MachineGuard asInACallback;
    instruments_->play({{0xF8}});
    ASSERT_TRUE(eventually([&] { return instruments_->heard().back() == Bytes{0xF8}; }))
        << "so the receiver has it too";
    receiver_->stopReceive();
    EXPECT_EQ(receiver_->waitMidiEventState(), NoPortOpen);
}

TEST_F(MidiTest, ReportsAMissingPortAndAServerThatHasGone) {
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
    EXPECT_EQ(receiver_->waitMidiEventState(), NoPortOpen);
}

}  // namespace
}  // namespace zelk::test
