/*
 * Tests the sound chip from its helper functions down to its registers and out to the sample
 * callback. The first test lets the clock run and measures the pitch of the samples that arrive;
 * the other fixture tests leave the clock standing and look at what the helpers do to register
 * bits and to bad arguments. The last one checks unit conversions that need no machine.
 */
#include <algorithm>
#include <cmath>

#include "runtime/rig.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;

struct Microphone final : IAudioSampleCallback {
    bool addSample(uint16_t left, uint16_t) override {
        samples.push_back(static_cast<int16_t>(left));
        return true;
    }
    void setSampleRate(int newRate) override { rate = newRate; }

    std::vector<int16_t> samples;
    int rate = 0;
};

class Sound : public Rig {
protected:
    AudioSID sid{computer};
};

TEST_F(Sound, TheHelpersPlayANoteIntoTheSampleCallback) {
    constexpr int kConcertPitch = 7493;
    EXPECT_EQ(sid.audioDataToFrequence(kConcertPitch), 440);
    sid.audioSetVolume(15);
    sid.audioSetADSR(1, 0, 0, 15, 0);
    sid.audioSetFrequenceIndex(1, kConcertPitch);
    sid.audioSetPulseWidth(1, 50);
    sid.audioSetWaveForm(1, 4);
    sid.audioStart(1);

    Microphone microphone;
    Microphone predecessor;
    setAudioSampleCallback(handle, &microphone);
    EXPECT_EQ(microphone.rate, 22'050);
    // Withdrawing a callback that is not the current one must leave the current one in place; the
    // wait below would time out otherwise.
    withdrawSampleCallback(handle, &predecessor);
    clock.startSystemClock();
    // Has to be an ASSERT: the window further down reaches to sample 1500 + 2205 = 3705, and
    // subspan does not check its bounds.
    ASSERT_TRUE(eventuallyLocked([&] { return microphone.samples.size() > 4000; }));
    withdrawSampleCallback(handle, &microphone);
    const size_t heard = microphone.samples.size();
    EXPECT_TRUE(runsOn(clock));
    EXPECT_EQ(microphone.samples.size(), heard);

    // A tenth of a second, after the attack.
    const auto window = std::span(microphone.samples).subspan(1500, 2205);
    const auto [lowest, highest] = std::ranges::minmax(window);
    // A period is counted where the signal rises through a level one eighth of its span below the
    // top. With extremes of -8000 and 8000 that is 6000. At 440 Hz a tenth of a second holds 44
    // periods, and the tolerance of 1 covers those cut off at the edges.
    const int threshold = highest - (highest - lowest) / 8;
    int periods = 0;
    for (size_t i = 1; i < window.size(); ++i) periods += window[i - 1] < threshold && window[i] >= threshold;
    EXPECT_NEAR(periods, 44, 1);
    EXPECT_EQ(sid.getOscilatorBuffer().size(), 2000U);
}

TEST_F(Sound, SettersKeepTheOtherBitsOfTheirRegisters) {
    sid.audioSetVolume(0x19);
    sid.audioSetFilterType(ZELK_FILTER_LOW_PASS | ZELK_FILTER_HIGH_PASS);
    sid.audioSetFilterState(ZELK_FILTER_VOICE_2);
    sid.audioSetResonance(12);
    EXPECT_EQ(std::tuple(sid.RegisterRead(0x18), sid.RegisterRead(0x17)), std::tuple(0x59, 0xC2));
    EXPECT_EQ(std::tuple(sid.audioGetVolume(), sid.audioGetFilterType(), sid.audioGetFilterState()),
              std::tuple(9, 5, 2));

    constexpr int kControlOfThird = 18;
    sid.audioSetRing(2, true);
    sid.audioSetSync(2, true);
    sid.audioSetWaveForm(2, 1);
    EXPECT_EQ(sid.RegisterRead(kControlOfThird), 0x16);
    sid.audioSetRing(2, false);
    EXPECT_EQ(sid.RegisterRead(kControlOfThird), 0x12);
    sid.audioStart(2);
    // Starting a voice leaves just wave form and gate, so the sync bit goes: 0x12 becomes 0x11.
    // Stopping it clears the gate alone.
    EXPECT_EQ(sid.RegisterRead(kControlOfThird), 0x11);
    sid.audioStop(2);
    EXPECT_EQ(sid.RegisterRead(kControlOfThird), 0x10);
}

TEST_F(Sound, FrequenciesReadBackThoughTheProcessorSeesZero) {
    sid.audioSetFrequenceIndex(0, 0x1234);
    computer.writeMemory(0xD401, 0x56);
    sid.audioSetCutoffFrequenceIndex(2047);
    EXPECT_EQ(std::tuple(sid.audioGetFrequenceIndex(0), sid.audioGetCutoffFrequenceIndex()), std::tuple(0x5634, 2047));
    EXPECT_EQ(computer.readMemory(0xD401) | computer.readMemory(0xD416), 0);
}

TEST_F(Sound, VoicesOffsetsAndCountsOutOfRangeAreIgnored) {
    sid.audioSetFrequenceIndex(3, 0xFFFF);  // where the cutoff is
    sid.RegisterWrite(0x20 + 0x18, 15);     // a mirror of the volume
    sid.audioSetPulseWidth(0, NAN);
    // Neither NAN nor 1e30 fits an integer, and converting such a float is undefined in C++, so
    // they have to be caught before the conversion.
    sid.audioSetPulseWidth(0, 1e30F);
    EXPECT_EQ(sid.audioGetCutoffFrequenceIndex() | sid.audioGetVolume() | sid.audioGetFrequenceIndex(-1), 0);

    std::vector<int16_t> samples(2000);
    EXPECT_EQ(audioGetOscilator(handle, samples.data(), 5000), 2000);
    EXPECT_EQ(audioGetOscilator(handle, samples.data(), -1), 0);
}

TEST(SoundUnits, FollowTheDataSheet) {
    // Indices count by their low four bits: 17 acts as 1 and gives 8 ms, and -1 acts as 15 and
    // gives 24 s. Clamping would give other times.
    EXPECT_EQ(std::tuple(audioGetAttackTime(17), audioGetDecayTime(9), audioGetReleaseTime(-1)),
              std::tuple(8, 750, 24'000));
    EXPECT_EQ(std::tuple(audioDataToFrequence(7382), audioDataToCutoffFrequence(2047)), std::tuple(433, 8218));
    EXPECT_EQ(audioDataToPulseWidth(4095), 100.0F);
}

}  // namespace
}  // namespace zelk::test
