#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zelk/runtime.hpp"

// A tone to play, and the means to find it again.
namespace zelk::test {

inline void playConcertA(ZelkRuntime::Computer& computer) {
    ZelkRuntime::AudioSID sid(computer);
    sid.audioSetVolume(15);
    sid.audioSetADSR(0, 0, 0, 15, 0);
    sid.audioSetWaveForm(0, 1);
    sid.audioSetFrequenceIndex(0, 7493);
    sid.audioStart(0);
}

/// The left channel, without the silence that the device plays while it has nothing.
inline std::vector<int16_t> audibleSamples(const std::string& frames) {
    std::vector<int16_t> samples;
    for (size_t offset = 0; offset + 4 <= frames.size(); offset += 4) {
        int16_t frame[2];
        std::memcpy(frame, frames.data() + offset, sizeof frame);
        if (frame[0] != 0 || frame[1] != 0) samples.push_back(frame[0]);
    }
    return samples;
}

/// The lowest frequency at which the end of the sound repeats itself best, from the lags of 300 to 700 Hz.
inline double pitchOf(const std::vector<int16_t>& samples, int rate) {
    constexpr int kPeriods = 10;
    constexpr int kLength = 2000;
    const auto difference = [last = samples.end() - kLength](int lag) {
        double sum = 0;
        for (int i = 0; i < kLength; ++i) sum += std::abs(last[i] - last[i - lag]);
        return sum;
    };
    const auto bestLag = [&](int from, int to) {
        int best = from;
        for (int lag = from; lag <= to; ++lag) best = difference(lag) < difference(best) ? lag : best;
        return best;
    };
    const int period = bestLag(rate / 700, rate / 300);
    return static_cast<double>(rate) * kPeriods / bestLag((period - 1) * kPeriods, (period + 1) * kPeriods);
}

}  // namespace zelk::test
