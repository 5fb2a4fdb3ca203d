/*
 * Clocks a sound chip without a computer, one PAL second for each iteration, and reports how many
 * times faster than real time that is. The registers are written once before the timed loop, which
 * therefore measures only the clocking and the samples handed to the receiver.
 */
#include <benchmark/benchmark.h>

#include "discarded_sound.hpp"
#include "sid/sid6581.hpp"

namespace zelk {
namespace {

/// Three sounding voices through all stages of the filter. The first argument is added to each control register, and
/// the second is the speed.
void threeVoicesThroughTheFilter(benchmark::State& state) {
    TraceContext trace(nullptr, "C64");
    SID6581 chip("SID", &trace);
    chip.setSpeed(static_cast<double>(state.range(1)));
    DiscardedSound receiver;
    chip.setSampleCallback(&receiver);

    const auto write = [&](int index, int64_t value) { chip.write(sid::kFirstAddress + index, value); };
    constexpr std::array kWaveforms = {sid::kTriangle, sid::kPulse, sid::kNoise};
    for (int voice = 0; voice < sid::kVoices; ++voice) {
        // Gives the voices the high bytes 0x1D, 0x4E and 0x7F, so that no two share a pitch.
        write(sid::voiceRegister(voice, sid::kFrequencyHigh), 0x1D + 0x31 * voice);
        write(sid::voiceRegister(voice, sid::kSustainRelease), 0xA0);
        // The gate stays set for the whole run, so the voices hold their sustain level and never
        // fall silent.
        write(sid::voiceRegister(voice, sid::kControl), state.range(0) | kWaveforms[voice] | sid::kGate);
    }
    write(sid::kCutoffHigh, 0x40);
    // The low three bits route all three voices into the filter; the high four set the resonance
    // to 10.
    write(sid::kResonanceRouting, 0xA7);
    write(sid::kModeVolume, sid::kFilterModeBits | 15);

    for (auto _ : state) {
        for (uint32_t cycle = 0; cycle < kPalSecond; ++cycle) chip.clock(cycle);
    }
    state.counters["x_real_time"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(threeVoicesThroughTheFilter)
    ->ArgNames({"control", "speed"})
    ->ArgsProduct({{0, sid::kSync | sid::kRing}, {1, 100}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelk
