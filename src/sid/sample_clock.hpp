#pragma once

#include <cstdint>

namespace zelk {

/// Counts computer cycles towards the next sample pair, many at a time but just as if one by one: a pair is due in
/// each cycle that begins with a whole sample period on the count.
class SampleClock {
public:
    void setCyclesPerSample(double cycles) { cyclesPerSample_ = cycles; }

    /// How many cycles may pass, the last of them being the first in which a pair can be due; 1 to `limit`.
    uint32_t cyclesUntilSample(uint32_t limit) const;

    /// Counts no more cycles than cyclesUntilSample() gave. True when a pair is due in the last of them.
    bool count(uint32_t cycles);

private:
    double countAfter(uint32_t cycles) const;

    double cyclesPerSample_ = 0;
    double count_ = 0;
};

}  // namespace zelk
