#pragma once

#include <chrono>

namespace zelk {

/// Frames a second, drawn and received. Each second's count is averaged with the figure before it.
class FrameStatistics {
public:
    using Clock = std::chrono::steady_clock;

    /// Counts one eye.
    void countRendered(Clock::time_point now) {
        ++rendered_;
        if (now - lastSample_ <= std::chrono::seconds(1)) return;
        lastSample_ = now;
        averageRendered_ = (averageRendered_ + rendered_) / 2;
        averageFresh_ = (averageFresh_ + fresh_) / 2;
        rendered_ = fresh_ = 0;
    }

    void countPresent(bool newFrame) {
        ++presents_;
        if (newFrame) ++fresh_;
    }

    void restartSecond(Clock::time_point now) { lastSample_ = now; }

    int averageRendered() const { return averageRendered_; }
    int averageFresh() const { return averageFresh_; }

    /// Since the window opened.
    unsigned presents() const { return presents_; }

private:
    Clock::time_point lastSample_;
    int rendered_ = 0;
    int fresh_ = 0;
    int averageRendered_ = 0;
    int averageFresh_ = 0;
    unsigned presents_ = 0;
};

}  // namespace zelk
