#pragma once

#include <algorithm>
#include <array>
#include <limits>

namespace zelk {

/// The quiet cycles that one or two chips of a kind count off together, so that a cycle in which neither has an event
/// costs a single decrement. Each chip measures its own time against the count, which moves whenever one of them
/// plans. A chip gives its `dueAt_`, the count in the cycle of its next event, and takes that event in clockEvent().
template <class Chip>
class SharedCountdown {
public:
    void clock() {
        if (--left_ < 0) [[unlikely]] {
            fire();
        }
    }

    int left() const { return left_; }

    /// Moves the count, and the chips' times with it, so that it goes below 0 in the cycle of the first event.
    void settle() {
        int first = std::numeric_limits<int>::min();
        for (const Chip* chip : chips_) {
            if (chip) first = std::max(first, chip->dueAt_);
        }
        if (first == std::numeric_limits<int>::min()) return;
        const int shift = -1 - first;
        left_ += shift;
        for (Chip* chip : chips_) {
            if (!chip) continue;
            chip->updatedAt_ += shift;
            chip->dueAt_ += shift;
        }
    }

    /// The first chip's events come before the second's in a cycle.
    std::array<Chip*, 2> chips_{};

private:
    /// Runs the events that are due, in the order of the chips.
    [[gnu::noinline]] void fire() {
        // An event may plan again, which moves the count and the other chip's times alike.
        for (Chip* chip : chips_) {
            if (chip && chip->dueAt_ == left_) chip->clockEvent();
        }
        if (left_ < 0) left_ = std::numeric_limits<int>::max();  // a countdown that its chip no longer uses
    }

    int left_ = 0;
};

}  // namespace zelk
