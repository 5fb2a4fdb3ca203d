/*
 * Blends mono with a separate drifting echo per side, and passes the right side through a ring.
 */
#include "sid/stereo_output.hpp"

namespace zelk {

StereoOutput::Pair StereoOutput::process(double mono) {
    constexpr int kPairsPerSweepStep = 1002;

    history_.push(mono);
    // Each side's weights sum to 1, so the mix stays within the input's range.
    const auto left = static_cast<int16_t>(history_.back(leftDelay_.slots) * 0.15 + mono * 0.85);
    const auto right = static_cast<int16_t>(history_.back(rightDelay_.slots) * 0.12 + mono * 0.88);

    if (++pairsSinceSweep_ == kPairsPerSweepStep) {
        pairsSinceSweep_ = 0;
        leftDelay_.sweep();
        rightDelay_.sweep();
    }

    scope_.push(left);
    right_.push(right);
    return {left, right_.back(kRightRingSize)};
}

void StereoOutput::Delay::sweep() {
    // Turning precedes moving, so slots swings between risesBelow - 1 and fallsFrom.
    if (slots >= fallsFrom) step = -1;
    if (slots < risesBelow) step = 1;
    slots += step;
}

}  // namespace zelk
