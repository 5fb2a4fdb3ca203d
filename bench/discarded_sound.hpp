#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "zelk/audio_sample_callback.hpp"

namespace zelk {

/// The cycles of one second.
inline constexpr uint32_t kPalSecond = 985'249;

/// Takes every sample, so that the sound chip has to make them.
struct DiscardedSound final : ZelkRuntime::IAudioSampleCallback {
    bool addSample(uint16_t left, uint16_t right) override {
        benchmark::DoNotOptimize(left + right);
        return true;
    }
    void setSampleRate(int) override {}
};

}  // namespace zelk
