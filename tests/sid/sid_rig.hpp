#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "sid/sid6581.hpp"
#include "support/traced.hpp"

namespace zelk::test {

/// A SID on its own, and a recording of what it puts out.
class SidRig : public IAudioSampleCallback {
public:
    static constexpr int kPalSecond = 985'249;

    SidRig() {
        openForTest(trace);
        chip.setSampleCallback(this);
    }
    virtual ~SidRig() = default;

    bool addSample(uint16_t leftSample, uint16_t rightSample) override {
        left.push_back(static_cast<int16_t>(leftSample));
        right.push_back(static_cast<int16_t>(rightSample));
        return true;
    }
    void setSampleRate(int rate) override { rates.push_back(rate); }

    uint8_t read(int index) { return chip.read(sid::kFirstAddress + index); }
    void write(int index, int value) { chip.write(sid::kFirstAddress + index, value); }
    void write(std::initializer_list<std::pair<int, int>> writes) {
        for (const auto& [index, value] : writes) write(index, value);
    }

    /// Starts a tone at full volume that rises at once and stays.
    void play(int voice, int frequency, int control) {
        const int base = sid::voiceRegister(voice, 0);
        write({{base + sid::kFrequencyLow, frequency & 0xFF},
               {base + sid::kFrequencyHigh, frequency >> 8},
               {base + sid::kSustainRelease, 0xF0},
               {base + sid::kControl, control | sid::kGate},
               {sid::kModeVolume, 15}});
    }

    void run(int cycles) {
        while (cycles-- > 0) {
            trace.setCycle(++cycle);
            chip.clock(cycle);
        }
    }

    /// The left channel for so many cycles, once the envelopes and echoes have settled.
    std::vector<int16_t> listen(int cycles) {
        run(30'000);
        left.clear();
        run(cycles);
        return left;
    }

    TraceContext trace{nullptr, "C64"};
    SID6581 chip{"SID", &trace};
    uint32_t cycle = 0;
    std::vector<int16_t> left;
    std::vector<int16_t> right;
    std::vector<int> rates;
};

}  // namespace zelk::test
