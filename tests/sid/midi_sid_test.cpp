/*
 * Feeds MIDI messages to MidiSID and checks what they leave in the chip's registers, and for one
 * note also the sound. The fixture joins MidiSID to the chip and trace of a SidRig, so messages go
 * in on one side and registers, samples or log lines are read on the other. Channels are counted
 * from 1 in the configuration and from 0 in the messages: 16 there is 15 here. A test must
 * configure channels before its messages can reach a voice.
 */
#include "sid/midi_sid.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "sid_rig.hpp"

namespace zelk::test {
namespace {

using namespace sid;
using testing::ElementsAre;

constexpr int kNoteOff = 8;
constexpr int kNoteOn = 9;
constexpr int kControlChange = 11;
constexpr int kProgramChange = 12;

class MidiSidTest : public testing::Test {
protected:
    int written(int index) const { return rig_.chip.cell(kFirstAddress + index); }

    SidRig rig_;
    MidiSID midi_{&rig_.trace, &rig_.chip};
};

TEST_F(MidiSidTest, ANoteSoundsAsTheSameRegisterWritesDo) {
    midi_.setMidiConfiguration(1, 1, -1, -1, 1, -1, -1, 12, 0, 0);
    midi_.onMessage(0, kControlChange, 7, 127);
    midi_.onMessage(0, kControlChange, 11, 100);
    midi_.onMessage(0, kProgramChange, 2, 0);
    midi_.onMessage(0, kNoteOn, 45, 64);
    rig_.run(50'000);
    midi_.onMessage(0, kNoteOn, 45, 0);
    rig_.run(20'000);

    SidRig direct;
    // Note 45 with a transposition of 12 is note 57, 0x1D46, about half of note 69's 0x3A89.
    // Sustain 100 / 8 gives 12, the 0xC0. The note-on with velocity 0 above must act as the
    // cleared gate does below.
    direct.write({{kModeVolume, 15}, {kSustainRelease, 0xC0}, {0, 0x46}, {1, 0x1D}, {kControl, kSawtooth | kGate}});
    direct.run(50'000);
    direct.write(kControl, kSawtooth);
    direct.run(20'000);
    EXPECT_EQ(rig_.left, direct.left);
    // By PlainSid's arithmetic, silence at volume 15 stays at or below -19,176, so a sample above
    // this bound proves that the note sounded and two silent recordings did not merely match.
    EXPECT_GT(std::ranges::max(rig_.left), -15'000);
}

TEST_F(MidiSidTest, NotesAreTunedAndFoldIntoTheTableByOctaves) {
    struct Case {
        int note, transpose, pal, ntsc;
    };
    // Notes outside 0 to 95 move by whole octaves: 120 becomes 84, and 2 - 5 = -3 becomes 9.
    // INT_MAX + INT_MAX - 2 is 4,294,967,292, a multiple of 12, and also lands on 84. Added in 32
    // bits it would wrap to -4 and give note 8 instead.
    for (const Case& c : {Case{0, 0, 0x0117, 0x010C},
                          {69, 0, 0x3A89, 0x3864},
                          {95, 0, 0xFFFF, 0xFD40},
                          {120, 0, 0x8B42, 0x8620},
                          {0, -24, 0x0117, 0x010C},
                          {2, -5, 0x01D4, 0x01C3},
                          {INT_MAX, INT_MAX - 2, 0x8B42, 0x8620},
                          {INT_MIN, INT_MIN + 4, 0x0117, 0x010C}}) {
        midi_.setMidiConfiguration(-1, -1, 16, 16, -1, -1, -1, 0, c.transpose, c.transpose);
        for (const bool ntsc : {false, true}) {
            midi_.setNTSC(ntsc);
            // A note-off sets the frequency too, so the tuning can be checked without starting an
            // envelope.
            midi_.onMessage(15, kNoteOff, c.note, 1);
            EXPECT_EQ(rig_.chip.getFrequency(1), ntsc ? c.ntsc : c.pal) << c.note;
            EXPECT_EQ(rig_.chip.getFrequency(2), rig_.chip.getFrequency(1));
        }
    }
}

TEST_F(MidiSidTest, EachControllerChangesItsOwnBits) {
    struct Case {
        int controller, value;
        std::map<int, int> changed;
        const char* line;
    };
    const std::vector<Case> cases = {
        {7, 24, {{24, 0xA3}}, "Set Volume[24->3]"},
        {74, 127, {{21, 0xA0}, {22, 0xFE}}, "Set Cutoff[127->2032]"},
        {71, 24, {{23, 0x35}}, "Set Resonance[24->3]"},
        {70, 4, {{24, 0xD5}}, "Set Filter[4->0x50]"},
        {70, 5, {{24, 0x85}}, "Set Filter[5->0x00]"},
        {83, 0, {{24, 0x25}}, "Set OSC3[ON]"},
        {73, 24, {{12, 0x35}}, "OSC[1] set Attack[24->3]"},
        {75, 24, {{12, 0xA3}}, "OSC[1] set Decay[24->3]"},
        {11, 24, {{13, 0x35}}, "OSC[1] set Sustain[24->3]"},
        {72, 24, {{13, 0xA3}}, "OSC[1] set Release[24->3]"},
        {76, 127, {{9, 0xE0}, {10, 0xAF}}, "OSC[1] set Pulse[127->4064]"},
        {80, 127, {{23, 0xA7}}, "OSC[1] Filter ON"},
        {81, 127, {{11, 0xA7}}, "OSC[1] Sync ON"},
        {82, 0, {{11, 0xA1}}, "OSC[1] Ring OFF"},
        {80, 64, {}, nullptr},
        {82, 64, {}, nullptr},
        {83, 64, {}, nullptr},
    };
    midi_.setMidiConfiguration(0, -1, -1, -1, -1, 5, 5, 0, 0, 0);
    rig_.trace.setLevel(Module::MidiSid, TraceLevel::Verbose);
    LogCapture log(rig_.trace);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller);
        // 0xA5 has set and clear bits in both halves, so a controller that spills into its
        // neighbour's bits shows. Volume 24 / 8 = 3, for example, may turn 0xA5 only into 0xA3.
        // Refilling before each case keeps earlier changes out.
        for (int index = 0; index < kPotX; ++index) rig_.write(index, 0xA5);
        midi_.onMessage(4, kControlChange, c.controller, c.value);
        for (int index = 0; index < kPotX; ++index) {
            EXPECT_EQ(written(index), c.changed.contains(index) ? c.changed.at(index) : 0xA5) << index;
        }
        EXPECT_EQ(log.take(), c.line ? std::vector{std::string("V ") + c.line} : std::vector<std::string>{});
    }
}

TEST_F(MidiSidTest, OtherChannelsAddressTheVoiceThatTheControlChannelSelects) {
    midi_.setMidiConfiguration(2, -1, -1, -1, -1, -1, -1, 0, 0, 0);
    const auto attacksAfter = [&](int selectingChannel, int selection, int attack) {
        midi_.onMessage(selectingChannel, kControlChange, 0, selection);
        midi_.onMessage(9, kControlChange, 73, attack * 8);
        return std::array{written(5) >> 4, written(12) >> 4, written(19) >> 4};
    };
    // Channel 0 is not the control channel, so its selection counts for nothing. Selection 3 on
    // channel 1 then reaches the third voice. Selection 4 names no voice and also drops the third,
    // whose attack stays 2 instead of becoming 3.
    EXPECT_THAT(attacksAfter(0, 3, 1), ElementsAre(0, 0, 0));
    EXPECT_THAT(attacksAfter(1, 3, 2), ElementsAre(0, 0, 2));
    EXPECT_THAT(attacksAfter(1, 4, 3), ElementsAre(0, 0, 2));
}

TEST_F(MidiSidTest, WithoutChannelsAMessageIsOnlyAnnounced) {
    struct Sink : IInfoCallback {
        void info(InfoType type, uint8_t, const uint8_t* data, uint32_t length) override {
            if (type == InfoType::MidiMessage) bytes.assign(data, data + length);
        }
        std::vector<uint8_t> bytes;
    } sink;
    midi_.setInfoSink(&sink);
    midi_.onMessage(-2, kNoteOn, 60, 100);
    midi_.onMessage(6, kNoteOn, 60, 100);
    // The sink keeps only the latest message, so these bytes belong to channel 6, announced as 7.
    EXPECT_THAT(sink.bytes, ElementsAre(7, 0, 0, 0));
    EXPECT_THAT(rig_.chip.cells(), testing::Each(0));
}

}  // namespace
}  // namespace zelk::test
