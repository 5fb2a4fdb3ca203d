/*
 * Clocks an emulated sound chip through SidRig and checks what comes out: the sample pairs
 * collected in left and right, the registers that read back, the log and the saved state. Sound is
 * judged by strength, which picks one pitch out of a recording and so tolerates small differences
 * between samples. Where exact levels count, -22560 is what both channels settle on at volume 15
 * while no voice sounds. Time is counted in chip cycles, and at speed 1 kSecond of them yield
 * about 22050 pairs. Rigs are local to each test, so no chip state passes from one to the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <set>

#include "sid_rig.hpp"

namespace zelk::test {
namespace {

using namespace sid;
using testing::Each;
using testing::ElementsAre;

constexpr int kSecond = SidRig::kPalSecond;

// A voice adds its frequency value to a 24-bit accumulator in every cycle, so its pitch is value *
// kSecond / 2^24. This is the inverse, rounded to the nearest step.
int frequencyFor(double hertz) {
    return static_cast<int>(std::lround(hertz * (1 << 24) / kSecond));
}

/// The amplitude of one pitch in a recording.
double strength(const std::vector<int16_t>& samples, double hertz) {
    std::complex<double> sum;
    for (size_t i = 0; i < samples.size(); ++i) {
        // The window fades both ends to zero, so the recording's constant offset and neighbouring
        // pitches hardly leak into the sum. Over half a second that holds from about 4 Hz away,
        // which lets 434 and 446 be told from 440.
        const double window = 1 - std::cos(2 * std::numbers::pi * i / samples.size());
        sum += window * samples[i] * std::polar(1.0, 2 * std::numbers::pi * hertz * i / 22050);
    }
    // The window averages 1 and a sine of amplitude A sums to A * size / 2, hence the factor 2. An
    // empty recording gives NaN, which fails any check for greater or less.
    return 2 * std::abs(sum) / samples.size();
}

TEST(SidSound, EachWaveformSoundsAtItsPitchAndCombinedOnesAreSilent) {
    for (const int waveform : {kTriangle, kSawtooth, kPulse}) {
        SidRig rig;
        rig.play(0, frequencyFor(440), waveform);
        const auto sound = rig.listen(kSecond / 2);
        EXPECT_GT(strength(sound, 440), 3000) << waveform;
        EXPECT_LT(strength(sound, 434) + strength(sound, 446) + strength(sound, 220), 200) << waveform;
        // The second harmonic tells the waveforms apart: a sawtooth has it at half the strength of
        // its fundamental, while a triangle and a pulse of half width have odd harmonics only.
        EXPECT_EQ(strength(sound, 880) > 1000, waveform == kSawtooth);
    }
    SidRig rig;
    rig.play(0, frequencyFor(440), kTriangle | kSawtooth);
    EXPECT_THAT(rig.listen(10'000), Each(-22560));
}

TEST(SidSound, AttackAndReleaseTakeTheirTime) {
    SidRig rig;
    // A pulse of width 0 is always high, so the output is the envelope.
    rig.write({{kPulseWidthHigh, 0}, {kModeVolume, 15}, {kSustainRelease, 0xF8}, {kAttackDecay, 0x80}});
    // Searches backwards for the last sample more than 20 away from the final level, and turns its
    // place into milliseconds: if that is sample 2204, 2205 samples / 22.05 give 100 ms. If
    // nothing moved, the result is 0. Half a second has to be enough for the phase to finish.
    const auto millisecondsUntilSteady = [&](int control) {
        rig.left.clear();
        rig.write(kControl, control);
        rig.run(kSecond / 2);
        const auto lastMove = std::find_if(rig.left.rbegin(), rig.left.rend(),
                                           [&](int sample) { return std::abs(sample - rig.left.back()) > 20; });
        return (rig.left.rend() - lastMove) / 22.05;
    };
    // Sustain 15 leaves the decay nothing to do, so the last move belongs to the attack. The order
    // matters: the release below starts from the peak that this call reaches.
    EXPECT_NEAR(millisecondsUntilSteady(kPulse | kGate), 100, 10);
    EXPECT_NEAR(millisecondsUntilSteady(kPulse), 310, 10);
    EXPECT_EQ(rig.left.back(), -22560);
}

TEST(SidSound, EachFilterPassesItsBand) {
    // Dividing by the strength without a mode bit cancels the triangle's own level, so the limits
    // below are plain ratios. Both recordings come from fresh rigs and differ in the mode bits
    // alone.
    const auto gain = [](int mode, double hertz) {
        const auto hear = [&](int bits) {
            SidRig rig;
            rig.play(0, frequencyFor(hertz), kTriangle);
            rig.write({{kCutoffHigh, 15}, {kResonanceRouting, 1}, {kModeVolume, bits | 15}});  // 510 Hz
            return strength(rig.listen(kSecond / 5), hertz);
        };
        return hear(mode) / hear(0);
    };
    EXPECT_GT(gain(kLowPass, 60), 0.9);
    EXPECT_LT(gain(kLowPass, 3500), 0.05);
    EXPECT_LT(gain(kHighPass, 60), 0.15);
    EXPECT_GT(gain(kHighPass, 3500), 0.9);
    EXPECT_GT(gain(kBandPass, 510), 3 * std::max(gain(kBandPass, 60), gain(kBandPass, 3500)));
}

TEST(SidSound, SyncTakesTheNeighboursPitchAndRingModulationGivesSumAndDifference) {
    // Voice 0 has no waveform and adds no sound of its own, but its oscillator runs at 300 Hz and
    // steers voice 1.
    const auto hear = [](int control) {
        SidRig rig;
        rig.play(0, frequencyFor(300), 0);
        rig.play(1, frequencyFor(1000), kTriangle | control);
        return rig.listen(kSecond / 4);
    };
    const auto plain = hear(0);
    EXPECT_GT(strength(plain, 1000), 3000);
    EXPECT_LT(strength(plain, 700) + strength(plain, 900) + strength(plain, 1300), 200);

    const auto synced = hear(kSync);
    // Sync restarts the wave 300 times a second, so only multiples of 300 Hz are left. 900 is the
    // one nearest to the voice's own 1000, which vanishes.
    EXPECT_GT(strength(synced, 900), 2000);
    EXPECT_LT(strength(synced, 1000), 200);

    const auto ringed = hear(kRing);
    // Ring modulation flips the triangle in step with the 300 Hz neighbour, which moves its energy
    // to 1000 - 300 and 1000 + 300.
    EXPECT_GT(std::min(strength(ringed, 700), strength(ringed, 1300)), 2000);
    EXPECT_LT(strength(ringed, 1000), 200);
}

TEST(SidSound, SilenceIsAConstantLevelAndTheRightChannelLags) {
    SidRig rig;
    rig.write(kModeVolume, 15);
    rig.run(20'000);
    // The first samples are smaller than the settled level because the echoes are not in yet. On
    // the right, index 10 is still 0 and index 11 carries the first level.
    EXPECT_EQ(rig.left[0], -19176);
    EXPECT_EQ(rig.right[10], 0);
    EXPECT_EQ(rig.right[11], -19852);
    EXPECT_EQ(rig.left.back(), -22560);
    EXPECT_EQ(rig.right.back(), -22560);
}

TEST(SidStream, KeepsItsRateInRealTimeAtEverySpeed) {
    for (const auto& [speed, ntsc] : {std::pair{1.0, false}, {1.0, true}, {0.25, false}, {2.0, false}}) {
        SidRig rig;
        rig.chip.setNTSC(ntsc);
        rig.chip.setSpeed(speed);
        rig.play(2, frequencyFor(440), kSawtooth);
        // A real second lasts speed times as many cycles, so the number of pairs has to be the
        // same in each case: at 0.25 a quarter of the cycles still gives 22050.
        rig.run(static_cast<int>((ntsc ? 1'022'727 : kSecond) * speed));
        EXPECT_NEAR(rig.left.size(), 22050, 1) << speed;
        // The rate is reported once more than there are pairs. The round brackets matter, as
        // braces would make a vector of two elements.
        EXPECT_EQ(rig.rates, std::vector(rig.left.size() + 1, 22050));
        EXPECT_EQ(rig.read(kEnvelope3), 255);
    }
}

TEST(SidStream, AboveSpeed1TheVoicesRunAsInRealTimeWhileThePairsStaySilent) {
    SidRig fast;
    SidRig real;
    for (SidRig* rig : {&fast, &real}) {
        rig->write(kModeVolume, 15);
        rig->run(30'000);  // the echoes settle on silence
    }
    fast.chip.setSpeed(100);
    // Drops the pairs from before the change of speed, so that the checks at the end see only
    // those made at speed 100.
    fast.left.clear();
    fast.right.clear();
    for (SidRig* rig : {&fast, &real}) {
        rig->write(voiceRegister(2, kAttackDecay), 0x90);  // a quarter of a second to the peak
        rig->play(2, frequencyFor(440), kSawtooth);
    }

    // Equal readings alone would also come from two chips that stand still. The values are
    // collected to show that the oscillator moves and the envelope climbs from near 0 to 255
    // without a step back.
    std::set<int> oscillator;
    std::vector<int> envelope;
    for (int cycle = 0; cycle < kSecond; cycle += 1000) {
        fast.run(1000);
        real.run(1000);
        ASSERT_EQ(fast.read(kOscillator3), real.read(kOscillator3)) << cycle;
        ASSERT_EQ(fast.read(kEnvelope3), real.read(kEnvelope3)) << cycle;
        oscillator.insert(fast.read(kOscillator3));
        envelope.push_back(fast.read(kEnvelope3));
    }
    EXPECT_GT(oscillator.size(), 20);
    EXPECT_TRUE(std::is_sorted(envelope.begin(), envelope.end()));
    EXPECT_LT(envelope.front(), 20);
    EXPECT_EQ(envelope.back(), 255);

    // A pair now spans 100 times as many cycles, so a second's worth of them yields about 220
    // pairs.
    EXPECT_NEAR(fast.left.size(), 22050 / 100, 1);
    EXPECT_THAT(fast.left, Each(-22560));
    EXPECT_THAT(fast.right, Each(-22560));
}

TEST(SidStream, AboveSpeed1ThePairsHoldTheLevelOfTheVoicesAndAtSpeed1TheySoundAgain) {
    SidRig rig;
    rig.play(0, frequencyFor(440), kSawtooth);
    rig.run(30'000);
    rig.chip.setSpeed(100);
    rig.run(2 * kSecond);  // 440 pairs, of which the first 300 may echo the sound
    for (const auto* channel : {&rig.left, &rig.right}) {
        // The last 100 of some 440 pairs lie beyond the 300 that may carry echoes. Their level
        // depends on where the voice stands, so they are compared with their own first sample.
        const std::vector<int16_t> held(channel->end() - 100, channel->end());
        EXPECT_THAT(held, Each(held.front()));
        EXPECT_NE(held.front(), -22560) << "the silence of voices that are not sounding";
    }
    rig.chip.setSpeed(1);
    EXPECT_GT(strength(rig.listen(kSecond / 2), 440), 3000);
}

TEST(SidStream, AbsurdSpeedsNeitherHangNorOverflow) {
    using Limits = std::numeric_limits<double>;
    // A pair is due in each cycle that begins with a sample period on the count, and no count reaches NaN.
    // The voices stand only where the speed is not positive, and even an endless one steps them once a cycle: the
    // attack's first 22 steps.
    struct Case {
        double speed;
        size_t pairs;
        int envelope;
    };
    // An attack step takes nine cycles, so 200 cycles at endless speed give 22 steps. The tiny
    // positive speeds reach 255 in the same 200 cycles, because a pair in nearly every cycle
    // carries the voices on by far more than one cycle. NaN is not positive, so there the voices
    // stand.
    const Case kCases[] = {{0.0, 200, 0},
                           {-1.0, 200, 0},
                           {1e-10, 199, 255},
                           {Limits::denorm_min(), 200, 255},
                           {Limits::infinity(), 0, 22},
                           {Limits::quiet_NaN(), 0, 0}};
    for (const auto& [speed, pairs, envelope] : kCases) {
        SidRig rig;
        rig.chip.setSpeed(speed);
        rig.play(2, 0xFFFF, kNoise | kSync);
        rig.run(200);
        EXPECT_EQ(rig.read(kEnvelope3), envelope) << speed;
        EXPECT_EQ(rig.left.size(), pairs) << speed;
    }
}

TEST(SidStream, TheReceiverMayCallBackInAndDetachItself) {
    // Calls back into the chip from inside its own callbacks. The comparison below holds only if
    // none of these calls disturbs the sound.
    struct Meddler : SidRig {
        bool addSample(uint16_t leftSample, uint16_t rightSample) override {
            read(kOscillator3);
            write(kSustainRelease, 0xF0);
            chip.setSpeed(1);
            return SidRig::addSample(leftSample, rightSample);
        }
        void setSampleRate(int) override {
            // Detaches between two pairs. 40,000 cycles would bring nearly 900, so a pair
            // delivered after this would make the recordings differ in length.
            if (left.size() == 500) chip.setSampleCallback(nullptr);
        }
    } meddler;
    SidRig undisturbed;
    // The cast gives both list elements one type, without which the list could not be deduced.
    for (SidRig* rig : {static_cast<SidRig*>(&meddler), &undisturbed}) {
        rig->play(0, 5000, kSawtooth);
        rig->run(40'000);
    }
    undisturbed.left.resize(500);
    EXPECT_EQ(meddler.left, undisturbed.left);
}

TEST(SidStream, TheOscilloscopeIsTheLeftChannelsRingAndStandsWithoutAReceiver) {
    SidRig rig;
    rig.play(0, 5000, kSawtooth);
    while (rig.left.size() < 2010) rig.run(1);
    // The call hands back the receiver it replaces. From here on the ring has to stay as it is,
    // although 5000 cycles would add over 100 pairs.
    EXPECT_EQ(rig.chip.setSampleCallback(nullptr), &rig);
    rig.run(5000);

    // The ring holds 2000 samples and is copied as it lies, not oldest first. After 2010 pairs,
    // samples 2000 to 2009 have overwritten the first ten places, and 10 to 1999 follow.
    std::vector<int16_t> expected(rig.left.begin() + 2000, rig.left.end());
    expected.insert(expected.end(), rig.left.begin() + 10, rig.left.begin() + 2000);
    std::vector<int16_t> scope(2000);
    EXPECT_EQ(rig.chip.getOscilloscope(scope.data(), 5000), 2000);
    EXPECT_EQ(scope, expected);
    EXPECT_EQ(rig.chip.getOscilloscope(scope.data(), -1), 0);
}

TEST(SidRegisters, WritesRepeatEvery64BytesAndFewRegistersReadBack) {
    SidRig rig;
    // Index 36 writes 0x55 after index 4 wrote 0xFF, yet register 4 must keep 0xFF: writes do not
    // repeat every 32 bytes. Reads do not repeat at all, so offset 0x44 gives 0. Bit 3 of register
    // 23 does not read back.
    for (int index = 0; index < 64; ++index) rig.write(0x340 + index, index < kPotX ? 0xFF : 0x55);
    const std::map<int, int> readable = {{4, 0xFF}, {11, 0xFF}, {18, 0xFF}, {23, 0xF7}, {24, 0xFF}};
    for (int offset = 0; offset < 0x400; ++offset) {
        EXPECT_EQ(rig.read(offset), readable.contains(offset) ? readable.at(offset) : 0) << offset;
    }
    EXPECT_EQ(rig.chip.getFrequency(2), 0xFFFF);
    EXPECT_EQ(rig.chip.getCutoff(), 0x7FF);
    EXPECT_STREQ(rig.chip.getAddressDescription(0xD41C, false), "ENV3");
    EXPECT_EQ(rig.chip.getAddressDescription(0xD41D, false), nullptr);
}

TEST(SidRegisters, Voice3ReadsAsItRunsHere) {
    const int voice2 = voiceRegister(1, 0);
    const int voice3 = voiceRegister(2, 0);
    {
        // From power-up it runs at 7382, and any waveform shows where it has got to.
        SidRig rig;
        rig.run(1000);
        rig.write(voice3 + kControl, kSawtooth);
        rig.run(1);
        // The register shows the top 8 of 24 bits: 1001 * 7382 = 7389382, and that >> 16 is 112.
        // The 1000 cycles without a waveform count too.
        EXPECT_EQ(rig.read(kOscillator3), 1001 * 7382 >> 16);
    }
    {
        // A pulse goes high in the step that takes the accumulator to its width.
        SidRig rig;
        rig.write({{voice3 + kFrequencyLow, 0},
                   {voice3 + kFrequencyHigh, 0x10},
                   {voice3 + kPulseWidthLow, 5},
                   {voice3 + kPulseWidthHigh, 0},
                   {voice3 + kControl, kPulse | kTest}});
        // Releasing the test bit starts the accumulator from 0. It gains 0x1000 a cycle, and the
        // width is compared with its top 12 bits, so four steps reach 4 and the fifth reaches 5.
        rig.write(voice3 + kControl, kPulse);
        rig.run(4);
        EXPECT_EQ(rig.read(kOscillator3), 0);
        rig.run(1);
        EXPECT_EQ(rig.read(kOscillator3), 0xFF);
    }
    {
        // While voice 2's top bit is set, ring modulation turns voice 3's triangle upside down.
        SidRig rig;
        rig.write({{voice2 + kFrequencyLow, 0xFF}, {voice2 + kFrequencyHigh, 0xFF}});
        // 129 is the fewest steps that set the top bit: 128 * 0xFFFF falls just short of 0x800000.
        // Frequency 0 then freezes voice 2 there.
        rig.run(129);
        rig.write({{voice2 + kFrequencyLow, 0},
                   {voice2 + kFrequencyHigh, 0},
                   {voice3 + kFrequencyLow, 0},
                   {voice3 + kFrequencyHigh, 0x10}});
        for (const auto& [control, value] : {std::pair<int, int>{kTriangle, 0x00}, {kTriangle | kRing, 0xFF}}) {
            rig.write(voice3 + kControl, control | kTest);
            rig.write(voice3 + kControl, control);
            rig.run(1);
            EXPECT_EQ(rig.read(kOscillator3), value) << control;
        }
    }
}

TEST(SidRegisters, OnlyTheTestBitChangesTheNoiseRegister) {
    const auto noise = [](int interlude) {
        SidRig rig;
        const int voice3 = voiceRegister(2, 0);
        rig.write({{voice3 + kFrequencyHigh, 0x20}, {voice3 + kControl, kNoise}});
        rig.run(5000);
        rig.write(voice3 + kControl, interlude);
        rig.run(5000);
        rig.write(voice3 + kControl, kNoise);
        std::vector<int> values;
        for (int read = 0; read < 64; ++read) {
            rig.run(16);
            values.push_back(rig.read(kOscillator3));
        }
        // The test bit resets the noise register, so this last value is independent of the
        // interlude. The 64 before it are not, and would show any change the interlude made.
        rig.write(voice3 + kControl, kNoise | kTest);
        rig.write(voice3 + kControl, kNoise);
        rig.run(1);
        values.push_back(rig.read(kOscillator3));
        return values;
    };
    const auto plain = noise(kNoise);
    EXPECT_EQ(plain.back(), 0xFE);  // from $7FFFF8
    for (const int combined : {kNoise | kTriangle, kNoise | kPulse, 0xF0})
        EXPECT_EQ(noise(combined), plain) << combined;
}

TEST(SidRegisters, APaddleMovesOneLimitedStepBetweenReadsAndPeeksDoNotCount) {
    SidRig rig;
    rig.chip.moveMouseX(100);
    rig.chip.moveMouseX(100);
    {
        // Reads are peeks while this guard lives, hence the block around it. The movement after it
        // is still ignored, as no real read has come between.
        const auto peeking = rig.trace.peek();
        EXPECT_EQ(rig.read(kPotX), 2 * 20);
    }
    rig.chip.moveMouseX(100);
    EXPECT_EQ(rig.read(kPotX), 2 * 20);

    rig.chip.setMouseSpeed(2);
    // The read at the end of each round allows the next step. INT32_MAX is cut to a step of 20,
    // from 20 to 40, and 7 carries the position past the top and round to 7.
    for (const auto& [movement, position] : {std::pair{INT32_MAX, 40}, {14, 60}, {7, 7}, {-7, 60}}) {
        rig.chip.moveMouseX(movement);
        EXPECT_EQ(rig.read(kPotX), 2 * position);
    }
    rig.chip.moveMouseY(2);
    EXPECT_EQ(rig.read(kPotY), 2 * 60);
}

TEST(SidLog, ShowsWritesAndEachPhaseInItsCycle) {
    SidRig rig;
    LogCapture log(rig.trace);
    rig.trace.setLevel(Module::Sid, TraceLevel::Verbose);
    rig.run(50);
    // Only the high byte of the frequency is written, so the power-up low byte 0xD6 shows in
    // 0x1CD6. Width 0x800 of 0xFFF gives 50.012210 %, and 0x55 is pulse, triangle, ring and gate.
    rig.write({{8, 0x1C}, {10, 8}, {12, 0}, {13, 0xF0}, {11, 0x55}, {22, 1}, {23, 0x35}, {24, 0xD7}});
    EXPECT_THAT(log.take(),
                ElementsAre("V OSC[2] Frequence[433 Hz] 0x1CD6", "V OSC[2] Width[50.012210 %]", "V OSC[2] Sustain[15]",
                            "V OSC[2] Wave[Square+Triangle] Sync[N] Ring[Y] Test[N]", "V OSC[2] Attack",
                            "V FilterCutoff[62 Hz]", "V Resonance[3] Filter[OSC1[On] OSC2[Off] OSC3[On]]",
                            "V Volume[7] OSC3[Off] Filter[HP+LP]"));
    // The rate counter is past the period already, and so first goes all the way round.
    rig.run(32767 - 50 + 255 * 9 - 1);
    EXPECT_THAT(log.take(), ElementsAre());
    rig.run(1);
    EXPECT_THAT(log.take(), ElementsAre("V OSC[2] Decay"));
}

TEST(SidLog, TurnedOnWithNoReceiverShowsEachPhaseInItsCycleAsWithOne) {
    const auto decayAt = [](bool received) {
        SidRig rig;
        if (!received) rig.chip.setSampleCallback(nullptr);
        // Held by the test bit, voice 1 is silent while its envelope rises.
        rig.write({{kAttackDecay, 0x20}, {kSustainRelease, 0x80}, {kControl, kTest | kGate}});
        // Gets well into the attack before logging starts, so the chip has to know its phase from
        // cycles that nobody listened to or logged.
        rig.run(3'000);
        LogCapture log(rig.trace);
        rig.trace.setLevel(Module::Sid, TraceLevel::Verbose);
        for (int cycle = 0; cycle < 40'000; ++cycle) {
            rig.run(1);
            if (!log.take().empty()) return cycle;
        }
        return -1;
    };
    const int received = decayAt(true);
    // Rules out -1, which two runs without a decay would also agree on.
    EXPECT_GT(received, 0);
    EXPECT_EQ(decayAt(false), received);
}

TEST(SidState, ALoadedChipGoesOnWithTheSameSettingsAndEnvelope) {
    SidRig saved;
    saved.write({{14, 0x34}, {15, 0x12}, {17, 0}, {19, 0x29}, {18, kPulse | kGate}, {22, 99}, {23, 0x84}, {24, 0x1C}});
    saved.run(30'011);
    ConfigurationMap state;
    saved.chip.saveState(&state);

    SidRig loaded;
    // Puts the second chip's counters out of step, so that loading has to replace them and cannot
    // succeed by chance.
    loaded.run(17);
    loaded.chip.loadState(&state);
    EXPECT_EQ(loaded.chip.getFrequency(2), 0x1234);
    for (int cycle = 0; cycle < 30'000; ++cycle) {
        ASSERT_EQ(loaded.read(kEnvelope3), saved.read(kEnvelope3)) << cycle;
        saved.run(1);
        loaded.run(1);
    }
    EXPECT_NEAR(loaded.left.back(), saved.left.back(), 30);
}

TEST(SidState, ValuesThatWouldIndexOrDivideWronglyAreRefused) {
    SidRig rig;
    LogCapture log(rig.trace);
    ConfigurationMap state;
    state.setInt("CurrentSamplingRate", 0);
    state.setInt("FilterType", 8);
    ConfigurationMap* voice = state.createContext("OSC2");
    for (const char* key : {"AttackTimeIndex", "DecayTimeIndex", "ReleaseTimeIndex", "WaveForm", "EnvelopePhase"}) {
        voice->setInt(key, 16);
    }
    rig.chip.loadState(&state);
    // One line for each refused value: two of the chip and five of the voice.
    EXPECT_EQ(log.take().size(), 7);

    rig.chip.setSpeed(1);
    rig.play(2, 5000, kTriangle);
    EXPECT_NEAR(rig.listen(kSecond / 10).size(), 2205, 1);
    EXPECT_EQ(rig.read(kEnvelope3), 255);
}

}  // namespace
}  // namespace zelk::test
