#pragma once

#include <cstdint>

namespace zelk {

/// Counts computer cycles towards the next sample pair, many at a time but just as if one by one: a pair is due in
/// each cycle that begins with a whole sample period on the count. The sound chip asks it at the end of every span,
/// so all but the rounding of a sum that is not exact is in sight of the caller.
class SampleClock {
public:
    void setCyclesPerSample(double cycles) { cyclesPerSample_ = cycles; }

    /// How many cycles may pass, the last of them being the first in which a pair can be due; 1 to `limit`.
    uint32_t cyclesUntilSample(uint32_t limit) const {
        const double missing = cyclesPerSample_ - count_;
        if (missing <= 0) return 1;
        if (!(missing < limit - 1)) return limit;
        const auto whole = static_cast<uint32_t>(missing);
        return whole + (countAfter(whole) >= cyclesPerSample_ ? 1 : 2);
    }

    /// Counts no more cycles than cyclesUntilSample() gave. True when a pair is due in the last of them.
    bool count(uint32_t cycles) {
        if (cycles == 0) return false;
        const double old = countAfter(cycles - 1);
        const bool due = old >= cyclesPerSample_;
        count_ = old + 1;
        if (due) count_ -= cyclesPerSample_;
        return due;
    }

    /// Gives the cycles that cyclesUntilSample(limit) would, and counts them if they are no more than `most`, as
    /// count() would but with a sum less: the count before the last of them is the one that cyclesUntilSample() found,
    /// or 1 more, rounded as that 1 would be.
    uint32_t countNextSpan(uint32_t limit, uint32_t most) {
        const double missing = cyclesPerSample_ - count_;
        uint32_t cycles = 1;
        double last = count_;
        if (!(missing <= 0)) {
            if (!(missing < limit - 1)) {
                cycles = limit;
                if (cycles > most) return cycles;
                last = countAfter(cycles - 1);
            } else {
                const auto whole = static_cast<uint32_t>(missing);
                last = countAfter(whole);
                cycles = whole + 1;
                if (last < cyclesPerSample_) {
                    ++cycles;
                    last += 1;
                }
            }
        }
        if (cycles > most) return cycles;
        count_ = last + 1;
        if (last >= cyclesPerSample_) count_ -= cyclesPerSample_;
        return cycles;
    }

private:
    double countAfter(uint32_t cycles) const {
        // If the sum is exact then so is every sum on the way. Otherwise, as after a change of speed, each is rounded.
        const double sum = count_ + cycles;
        return sum - cycles == count_ ? sum : countOneByOne(cycles);
    }
    [[gnu::cold]] double countOneByOne(uint32_t cycles) const;

    double cyclesPerSample_ = 0;
    double count_ = 0;
};

}  // namespace zelk
