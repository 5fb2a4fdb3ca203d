// The chip moves its voices in bulk. These tests hold it to the result of stepping them clock by clock.
#include <gtest/gtest.h>

#include <random>

#include "plain_sid.hpp"
#include "sid_rig.hpp"

namespace zelk::test {
namespace {

// Passes each write, rate change and run to the chip and to PlainSid alike. A test that changed
// only one of them would compare two unrelated sounds.
class SidCatchUp : public testing::Test {
protected:
    void write(int index, uint8_t value) {
        rig_.write(index, value);
        plain_.write(index, value);
    }

    void setRates(double speed, bool ntsc) {
        rig_.chip.setSpeed(speed);
        rig_.chip.setNTSC(ntsc);
        plain_.setRates(speed, ntsc);
    }

    void listen(bool listened) {
        rig_.chip.setSampleCallback(listened ? &rig_ : nullptr);
        plain_.listened = listened;
    }

    void run(int cycles) {
        rig_.run(cycles);
        while (cycles-- > 0) plain_.clock();
    }

    /// Any byte, but mostly those that make a sound and move the envelopes quickly.
    void writeAtRandom() {
        const int index = below(25);
        uint8_t value = below(256);
        const int offset = index < sid::kCutoffLow ? index % sid::kVoiceRegisters : -1;
        if (below(8) != 0) {
            // One of the four single waveforms, with gate, sync and ring left to chance. The test
            // bit stays clear, since it would hold the voice still.
            if (offset == sid::kControl) value = sid::kTriangle << below(4) | (value & 7);
            if (offset == sid::kAttackDecay) value &= 0x11;
            if (offset == sid::kSustainRelease) value &= 0xF1;
        }
        write(index, below(20) == 0 ? 0 : value);
    }

    void expectSameSamples() {
        ASSERT_EQ(rig_.left.size(), plain_.left.size());
        for (size_t i = 0; i < rig_.left.size(); ++i) {
            ASSERT_EQ(rig_.left[i], plain_.left[i]) << "pair " << i;
            ASSERT_EQ(rig_.right[i], plain_.right[i]) << "pair " << i;
        }
    }

    int below(int limit) { return static_cast<int>(random_() % limit); }

    SidRig rig_;
    PlainSid plain_;
    // Starts from the fixed default seed of the standard, so a test that sets none still repeats
    // exactly.
    std::mt19937 random_;
};

class SidAtRandom : public SidCatchUp, public testing::WithParamInterface<unsigned> {};

TEST_P(SidAtRandom, RandomPlayingGivesTheSamplesAndReadsOfPlainStepping) {
    // Below 1 the voices can take several clocks a cycle, such as 9 at 0.11; above 1 PlainSid puts
    // out held values. Repeating 1.0 makes that speed come up more often.
    constexpr std::array kSpeeds = {1.0, 1.0, 1.0, 0.7, 0.5, 0.3, 0.11, 1.43, 10.0, 30.0};
    random_.seed(GetParam());
    for (int step = 0; step < 4000; ++step) {
        writeAtRandom();
        if (below(50) == 0) setRates(kSpeeds[below(kSpeeds.size())], below(2));
        run(below(100) == 0 ? below(40'000) : below(150));
        // Comparing the lengths here names the step that made a pair too many or too few; the
        // contents wait until the end.
        ASSERT_EQ(rig_.left.size(), plain_.left.size()) << "step " << step;
        if (below(4) != 0) continue;
        ASSERT_EQ(rig_.read(sid::kOscillator3), plain_.oscillator3()) << "step " << step;
        ASSERT_EQ(rig_.read(sid::kEnvelope3), plain_.envelope3()) << "step " << step;
    }
    expectSameSamples();
}

INSTANTIATE_TEST_SUITE_P(Seeds, SidAtRandom, testing::Range(0U, 4U));

// At 0x1000 a clock, voice 1 reaches 0x800000 after exactly 2,048 clocks. The test bit then stops
// it with its mark of a rising top bit still set, so voice 2 is put back to 0 in each later clock
// and its output stays flat, as the last two samples show.
TEST_F(SidCatchUp, TestBitSetJustAsTheTopBitRisesHoldsTheNextVoiceInSync) {
    write(sid::kFrequencyLow, 0);
    write(sid::kFrequencyHigh, 0x10);
    write(sid::voiceRegister(1, sid::kSustainRelease), 0xF0);
    write(sid::voiceRegister(1, sid::kControl), sid::kSawtooth | sid::kSync | sid::kGate);
    write(sid::kModeVolume, 15);
    run(2048);
    write(sid::kControl, sid::kTest);
    run(20'000);
    expectSameSamples();
    EXPECT_EQ(rig_.left.back(), rig_.left.end()[-2]);
}

TEST_F(SidCatchUp, SilentVoicesKeepMovingForReadsSyncAndTheNextNote) {
    // Voice 3 runs noise, synced by voice 2 and ring-modulated by it, with every envelope at rest at 0.
    write(sid::voiceRegister(1, sid::kFrequencyHigh), 0x31);
    write(sid::voiceRegister(1, sid::kControl), sid::kTriangle);
    write(sid::voiceRegister(2, sid::kFrequencyLow), 0x77);
    write(sid::voiceRegister(2, sid::kFrequencyHigh), 0x05);
    write(sid::voiceRegister(2, sid::kSustainRelease), 0xF0);
    write(sid::voiceRegister(2, sid::kControl), sid::kNoise | sid::kSync);
    write(sid::kModeVolume, 15);
    for (const int cycles : {5'000, 70'000, 150'000, 1, 66'000}) {
        run(cycles);
        ASSERT_EQ(rig_.read(sid::kOscillator3), plain_.oscillator3()) << cycles;
        ASSERT_EQ(rig_.read(sid::kEnvelope3), plain_.envelope3()) << cycles;
    }
    // Held by the test bit, voice 1 stays silent while its envelope rises.
    write(sid::kSustainRelease, 0xF0);
    // Voice 1's envelope period was 0 for the first 291,001 cycles, so its counter ran freely and
    // stands at 28,865. It must pass 32,767 and come round to 9 before the first attack step,
    // 3,911 cycles from here; the long run leaves room for that and the whole rise.
    write(sid::kControl, sid::kSawtooth | sid::kTest | sid::kGate);
    run(100'000);
    write(sid::kControl, sid::kSawtooth | sid::kGate);
    write(sid::voiceRegister(2, sid::kControl), sid::kTriangle | sid::kRing | sid::kGate);
    run(20'000);
    ASSERT_EQ(rig_.read(sid::kOscillator3), plain_.oscillator3());
    expectSameSamples();
    // Both sides could agree on silence, so this makes sure that a tone is there.
    EXPECT_NE(rig_.left.back(), rig_.left.end()[-40]);
}

TEST_P(SidAtRandom, AQuietChipWithNoReceiverKeepsTheTimeOfItsPairsForTheNextOne) {
    constexpr std::array kSpeeds = {1.0, 1.0, 0.5, 0.11, 10.0, 30.0};
    random_.seed(GetParam());
    // Held by the test bit, voice 3 stays silent while its envelope moves.
    write(sid::voiceRegister(2, sid::kAttackDecay), 0x99);
    write(sid::voiceRegister(2, sid::kSustainRelease), 0x8A);
    for (int step = 0; step < 300; ++step) {
        listen(below(3) == 0);
        if (below(4) == 0) write(sid::voiceRegister(2, sid::kControl), sid::kSawtooth | sid::kTest | below(2));
        if (below(4) == 0) write(sid::kModeVolume, below(16));
        if (below(10) == 0) setRates(kSpeeds[below(kSpeeds.size())], below(2));
        run(below(2) == 0 ? below(100'000) : below(2'000));
        if (below(3) != 0) continue;
        ASSERT_EQ(rig_.read(sid::kEnvelope3), plain_.envelope3()) << "step " << step;
    }
    // The receiver comes back for good, so pairs due now show whether their timing and the echoes
    // were kept through the stretches without one.
    listen(true);
    run(1'000);
    expectSameSamples();
}

TEST_F(SidCatchUp, NoiseAtAThousandVoiceClocksACycle) {
    write(sid::kFrequencyHigh, 0xFF);
    write(sid::kSustainRelease, 0xF0);
    write(sid::kControl, sid::kNoise | sid::kGate);
    write(sid::kModeVolume, 15);
    setRates(0.001, false);
    run(200);
    // At 0.001 a pair is due every 0.045 cycles, but PlainSid makes at most one a cycle, so 200
    // cycles leave about 191 on its sample clock. Back at 44.68 cycles a pair, that pays for four
    // pairs in four successive cycles.
    setRates(1, false);
    run(20'000);
    expectSameSamples();
}

// A delay moves by one every 1,002 pairs, so 300,000 pairs give 299 moves. The left delay needs
// 271 to climb from 150 to 290 and fall back to 159, the right one 231 for its own sweep. Voices
// stand still at speed 0, so the changing volume is what the echoes carry.
TEST_F(SidCatchUp, BothDelaysSweepUpAndDown) {
    setRates(0, false);  // a pair in every cycle
    for (int pair = 0; pair < 300'000; pair += 50) {
        write(sid::kModeVolume, below(16));
        run(50);
    }
    expectSameSamples();
}

}  // namespace
}  // namespace zelk::test
