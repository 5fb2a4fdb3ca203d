#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "display/windowed_computer.hpp"

namespace zelk::test {

/// The machine waits for its window, so the frames that it makes tell how many the window shows.
struct CountedComputer : WindowedComputer {
    CountedComputer() {
        receiver.onFrameStart = [this] { ++frames; };
    }

    /// Reports the frames shown and the processor time used in five seconds, which begin with `action`.
    void measure(benchmark::State& state, int framesPerShownFrame, const std::function<void()>& action) {
        using namespace std::chrono;
        for ([[maybe_unused]] auto run : state) {
            const auto start = steady_clock::now();
            const std::clock_t startCpu = std::clock();
            frames = 0;
            action();
            std::this_thread::sleep_until(start + 5s);
            const double seconds = duration<double>(steady_clock::now() - start).count();
            state.counters["frames_per_second"] = frames / seconds / framesPerShownFrame;
            state.counters["cores"] = static_cast<double>(std::clock() - startCpu) / CLOCKS_PER_SEC / seconds;
        }
        clock.stopSystemClock();
    }

    std::atomic<int> frames = 0;
};

}  // namespace zelk::test
