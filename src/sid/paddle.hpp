#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zelk {

/// One axis of a proportional mouse on a paddle input. A program takes movement from the difference between two
/// reads, so the position moves by at most one limited step from each read to the next.
class Paddle {
public:
    static int stepOf(int movement, float mouseSpeed) {
        constexpr float kLongestStep = 20;
        const float step = static_cast<float>(movement) * 0.75F * mouseSpeed;
        return std::isnan(step) ? 0 : static_cast<int>(std::clamp(step, -kLongestStep, kLongestStep));
    }

    void move(int step) {
        if (!wasRead_) return;
        wasRead_ = false;
        position_ += step;
        if (position_ > kLastPosition) position_ -= kLastPosition;
        if (position_ < 0) position_ += kLastPosition;
    }

    uint8_t read(bool peeking) {
        if (!peeking) wasRead_ = true;
        return position_ * 2;
    }

private:
    static constexpr int kLastPosition = 63;

    int position_ = 0;
    bool wasRead_ = true;
};

}  // namespace zelk
