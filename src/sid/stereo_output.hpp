#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zelk {

/// Spreads the SID's mono signal over two channels, by mixing into each a short echo whose delay sweeps slowly.
class StereoOutput {
public:
    static constexpr int kScopeSize = 2000;

    struct Pair {
        int16_t left;
        int16_t right;
    };

    /// `mono` lies within 16 bits.
    Pair process(double mono);

    /// The latest samples of the left channel, as the ring they are written round.
    std::span<const int16_t> scope() const { return scope_.slots; }

private:
    template <class T, size_t kSize>
    struct Ring {
        std::array<T, kSize> slots{};
        size_t next = 0;

        void push(T value) {
            slots[next] = value;
            if (++next == kSize) next = 0;
        }
        /// 1 is the value pushed last, kSize the oldest.
        T back(size_t distance) const { return slots[next >= distance ? next - distance : next + kSize - distance]; }
    };

    struct Delay {
        int risesBelow;
        int fallsFrom;
        int slots = 150;
        int step = 1;

        void sweep();
    };

    static constexpr size_t kRightRingSize = 12;

    Delay leftDelay_{160, 290};
    Delay rightDelay_{180, 280};
    int pairsSinceSweep_ = 0;
    Ring<int16_t, kRightRingSize> right_;
    Ring<double, 300> history_;
    Ring<int16_t, kScopeSize> scope_;
};

}  // namespace zelk
