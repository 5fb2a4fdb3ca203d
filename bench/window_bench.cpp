#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "display/windowed_computer.hpp"

namespace zelk::test {
namespace {

using DisplayMode = WindowedComputer::DisplayMode;

struct CountedComputer : WindowedComputer {
    void frameStart(uint64_t, uint64_t) override { ++frames; }
    std::atomic<int> frames = 0;
};

/// The machine at speed 1 in a window of 820 x 600, drawn by whatever the virtual display has. The machine waits for
/// the window, so every frame that it makes is one that is shown.
void windowShows(benchmark::State& state, DisplayMode mode, bool dragged) {
    using namespace std::chrono;
    CountedComputer machine;
    machine.open(mode);
    machine.clock.startSystemClock();
    if (!machine.runsFor(1'000'000)) return state.SkipWithError("the machine does not run");

    for ([[maybe_unused]] auto run : state) {
        const auto start = steady_clock::now();
        const std::clock_t startCpu = std::clock();
        machine.frames = 0;
        if (dragged) {
            std::string moves = "mousemove 50 50 mousedown 3";
            for (int step = 0; step < 500; ++step)
                moves += " sleep 0.01 mousemove " + std::to_string(step % 50) + " 50";
            machine.input(moves + " mouseup 3");
        }
        std::this_thread::sleep_until(start + 5s);
        const double seconds = duration<double>(steady_clock::now() - start).count();
        state.counters["frames_per_second"] = machine.frames / seconds;
        state.counters["cores"] = static_cast<double>(std::clock() - startCpu) / CLOCKS_PER_SEC / seconds;
    }
    machine.clock.stopSystemClock();
}
BENCHMARK_CAPTURE(windowShows, flat, DisplayMode::Screen2D, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(windowShows, desk, DisplayMode::Screen2DModel, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(windowShows, desk_turning, DisplayMode::Screen2DModel, true)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zelk::test
