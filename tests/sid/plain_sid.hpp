/*
 * Computes SID samples the slow and plain way, as a reference for tests. Register writes go to one
 * of three voices or to the filter and volume; clock() then steps each voice's envelope and
 * oscillator, applies sync, and now and then calls render(). That mixes the scaled voice outputs,
 * filters those routed there, and adds an echo to each channel. Samples are compared for equality,
 * so the order of steps, the rounding and the mixture of float and double are all part of the
 * result.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace zelk::test {

/// What a SID's output is defined to be: every voice stepped in every clock, with no short cut. It shares no code
/// with the chip that it is the yardstick for.
class PlainSid {
public:
    /// Above speed 1 the voices step once a cycle, and the pairs take what they put out when the speed rose above 1.
    void setRates(double speed, bool ntsc) {
        // At speed 1 on PAL this is 44.68 cycles a pair. Speed 0 makes the divisor infinite and
        // the result 0, so each cycle yields a pair while the voices stand still.
        cyclesPerSample_ = (ntsc ? 1022727 : 985249) / (22050 / speed);
        voiceClocks_ = speed > 0 ? std::max(1, static_cast<int>(1 / speed)) : 0;
        // Going from one speed above 1 to another keeps the values already held; only a return to
        // 1 or below lets new ones be taken.
        if (speed > 1 && !held_) {
            for (int v = 0; v < 3; ++v) heldScaled_[v] = voices_[v].scaled;
        }
        held_ = speed > 1;
    }

    void write(int index, uint8_t value) {
        registers_[index] = value;
        if (index < 21) return voices_[index / 7].write(index % 7, value);
        if (index == 24) return;
        // The cutoff has 11 bits, eight of them in register 22. The highest, 2047, gives 8,218 Hz
        // and an f_ of about 0.904, so the division by 1 - f_ below stays well away from zero.
        const int hertz = (registers_[22] << 3 | (registers_[21] & 7)) * 4 + 30;
        f_ = std::min(1.0 - std::exp(static_cast<float>(hertz) * (-2 * 3.1425F) / 22050.0F), 0.99);
        const double q = (registers_[23] >> 4) / 18.0;
        feedback_ = q + q / (1 - f_);
    }

    void clock() {
        for (int i = 0; i < voiceClocks_; ++i) {
            for (int v = 0; v < 3; ++v) {
                voices_[v].stepEnvelope();
                // Voice 1 is modulated by voice 3, which has not yet stepped in this clock; voices
                // 2 and 3 see a modulator that has. Changing the loop order would change ring
                // modulation.
                voices_[v].stepOscillator(voices_[(v + 2) % 3].accumulator);
            }
            // Sync waits until all three have stepped and goes by their marks, not their
            // accumulators, so one reset cannot hide another in the same clock.
            for (int v = 0; v < 3; ++v) {
                Voice& next = voices_[(v + 1) % 3];
                if (voices_[v].msbRising && (next.control & 2)) next.accumulator = 0;
            }
        }
        // The remainder is carried over, which keeps the average rate exact, and the count goes on
        // even when nobody listens.
        if (sampleClock_++ >= cyclesPerSample_) {
            if (listened) render();
            sampleClock_ -= cyclesPerSample_;
        }
    }

    uint32_t oscillator3() const { return voices_[2].wave >> 4; }
    uint32_t envelope3() const { return voices_[2].level; }

    /// Without a listener a pair is not made at all: the filter and the echoes stand.
    bool listened = true;
    std::vector<int16_t> left;
    std::vector<int16_t> right = std::vector<int16_t>(11);  // runs ahead of the left channel by its lag

private:
    struct Voice {
        enum Phase { Off, Attack, Decay, Sustain, Release };
        static constexpr std::array<uint32_t, 16> kPeriods = {9,   32,  63,   95,   149,  220,   267,   313,
                                                              392, 977, 1954, 3126, 3907, 11720, 19532, 31251};

        void write(int offset, uint8_t value) {
            if (offset == 0) frequency = (frequency & 0xFF00) | value;
            if (offset == 1) frequency = (frequency & 0xFF) | value << 8;
            if (offset == 2) width = (width & 0xF00) | value;
            if (offset == 3) width = (width & 0xFF) | (value & 15) << 8;
            if (offset == 5) attackDecay = value;
            if (offset == 6) sustainRelease = value;
            // Either envelope register sets the period from its low half at once, whatever the
            // phase. Writing sustain and release during an attack thus gives the attack the
            // release rate.
            if (offset >= 5) period = kPeriods[value & 15];
            if (offset != 4) return;
            if (value & 8) accumulator = 0;
            if ((value | control) & 8) noise = 0x7FFFF8;
            // Only a change of the gate bit acts. The level and the counter are left as they are,
            // so a new attack climbs from where the last note stood.
            if (value & ~control & 1) enter(Attack, attackDecay >> 4);
            if ((control & ~value & 1) && phase != Off) enter(Release, sustainRelease & 15);
            control = value;
        }

        void enter(Phase next, int rate) {
            phase = next;
            period = kPeriods[rate];
        }

        void stepEnvelope() {
            static const std::map<uint32_t, uint32_t> kSlopes = {{255, 1}, {93, 2}, {54, 4}, {32, 8},
                                                                 {14, 16}, {6, 30}, {0, 1}};
            // The counter must meet the period exactly. If it stands at 100 when the period
            // becomes 9, it runs on to 32,767, wraps to 1 and matches only after 32,676 clocks. It
            // never returns to 0 here, so the initial period of 0 never matches.
            if (++counter == 32768) counter = 1;
            if (counter != period) return;
            counter = 0;
            if (phase == Off) return;
            if (phase == Attack) {
                slopeCounter = 0;
                if (++level == 255) {
                    enter(Decay, attackDecay & 15);
                    slope = 1;
                }
                return;
            }
            // Falling slows down in stages to imitate an exponential curve: from level 93 a step
            // takes two periods, from 6 it takes thirty. The attack goes round this and stays
            // linear.
            if (++slopeCounter != slope) return;
            slopeCounter = 0;
            const int sustain = (sustainRelease >> 4) * 17;
            // Sustain 12 stands for level 204. A decay that finds itself below a raised sustain
            // level goes on falling, while a voice already in Sustain falls to a lowered level but
            // never climbs to a raised one.
            if (phase == Release || (phase == Decay ? level != sustain : level > sustain)) {
                --level;
            } else {
                phase = Sustain;
            }
            if (level == 0) phase = Off;
            if (kSlopes.contains(level)) slope = kSlopes.at(level);
        }

        void stepOscillator(uint32_t modulator) {
            // The test bit freezes wave, scaled and msbRising as they were, so a voice stopped
            // just as its top bit rose keeps resetting the one synced to it.
            if (control & 8) return;
            // Holds the bits that go from 0 to 1 in this clock. Bit 23 drives sync and bit 19
            // shifts the noise: at frequency 0x1000 that is once in 256 clocks.
            const uint32_t risen = ~accumulator & (accumulator + frequency);
            accumulator = (accumulator + frequency) & 0xFFFFFF;
            msbRising = risen >> 23 & 1;
            const auto bit = [&](int n) { return noise >> n & 1; };
            if (risen >> 19 & 1) noise = (noise & 0x3FFFFF) << 1 | (bit(22) ^ bit(17));
            const bool inverted = (accumulator ^ (control & 4 ? modulator : 0)) >> 23;
            switch (control >> 4) {
                case 1: wave = (inverted ? ~accumulator : accumulator) >> 11 & 0xFFF; break;
                case 2: wave = accumulator >> 12; break;
                case 4: wave = accumulator >> 12 < width ? 0 : 4095; break;
                case 8:
                    wave = bit(22) << 11 | bit(20) << 10 | bit(16) << 9 | bit(13) << 8 | bit(11) << 7 | bit(7) << 6 |
                           bit(4) << 5 | bit(2) << 4;
                    break;
                // Combined waveforms give 0, as does none at all.
                default: wave = 0;
            }
            scaled = level * wave >> 8;
        }

        uint32_t accumulator = 0, noise = 0x7FFFF8, wave = 0, scaled = 0, frequency = 7382, width = 2048;
        uint32_t counter = 0, period = 0, slopeCounter = 0, slope = 1;
        uint8_t control = 0, attackDecay = 0, sustainRelease = 0, level = 0;
        bool msbRising = false;
        Phase phase = Off;
    };

    double filter(double in) {
        if ((registers_[24] & 0x70) == 0) return in;
        double out = 0;
        for (int stage = 0; stage < 3; ++stage) {
            // A mode that is switched off keeps its state untouched and takes it up again later.
            // The outputs of those switched on, low, band and high pass in this order, are added.
            if (!(registers_[24] & 0x10 << stage)) continue;
            auto& [s0, s1] = stages_[stage];
            s0 = s0 + f_ * ((in - s0) + feedback_ * (s0 - s1));
            s1 = s1 + f_ * (s0 - s1);
            out += std::array{s1, s0 - s1, in - s0}[stage];
        }
        return out;
    }

    void render() {
        std::array<double, 2> sums{};
        std::array<int, 2> counts{};
        for (int v = 0; v < 3; ++v) {
            const int group = registers_[23] >> v & 1;
            const uint32_t scaled = held_ ? heldScaled_[v] : voices_[v].scaled;
            // A silent voice counts as -1, not 0, and pulls the mix down. Voice 3, when switched
            // off by bit 7, adds 0 but is still counted in the average.
            sums[group] += v == 2 && (registers_[24] & 0x80) ? 0 : (scaled / 4096.0 - 0.5) * 2;
            ++counts[group];
        }
        double mix = counts[1] ? filter(sums[1] / counts[1]) : 0;
        if (counts[0]) mix = (mix + sums[0] / counts[0]) * (counts[1] ? 0.5 : 1);
        const int volume = registers_[24] & 15;
        // Each channel's two echo weights add up to 1, so this limit also keeps the sums below
        // within 16 bits.
        const double mono = std::clamp((volume / 15.0 * mix + volume * 0.004) * 24000, -32760.0, 32760.0);

        // Pushed before it is read, so a delay of 150 reaches back 149 pairs. The 300 zeros at the
        // start cover the longest delay, 290, from the first pair on.
        history_.push_back(mono);
        left.push_back(static_cast<int16_t>(history_.end()[-delay1_] * 0.15 + mono * 0.85));
        right.push_back(static_cast<int16_t>(history_.end()[-delay2_] * 0.12 + mono * 0.88));
        if (sweepCounter_++ <= 1000) return;
        sweepCounter_ = 0;
        // The direction turns only at the ends and is kept between them. The left delay starts at
        // 150, climbs to 290 and then swings between 159 and 290.
        delay1_ += step1_ = delay1_ >= 290 ? -1 : delay1_ < 160 ? 1 : step1_;
        delay2_ += step2_ = delay2_ >= 280 ? -1 : delay2_ < 180 ? 1 : step2_;
    }

    std::array<Voice, 3> voices_;
    std::array<uint32_t, 3> heldScaled_{};
    bool held_ = false;
    std::array<uint8_t, 25> registers_{};
    std::array<std::array<double, 2>, 3> stages_{};
    std::vector<double> history_ = std::vector<double>(300);
    double f_ = 0.99, feedback_ = 0, cyclesPerSample_ = 985249 / 22050.0, sampleClock_ = 0;
    int voiceClocks_ = 1, delay1_ = 150, delay2_ = 150, step1_ = 1, step2_ = 1, sweepCounter_ = 0;
};

}  // namespace zelk::test
