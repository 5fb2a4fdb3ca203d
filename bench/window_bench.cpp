#include "counted_computer.hpp"

namespace zelk::test {
namespace {

using DisplayMode = WindowedComputer::DisplayMode;

/// The machine at speed 1 in a window of 820 x 600, drawn by whatever the virtual display has.
void windowShows(benchmark::State& state, DisplayMode mode, bool dragged) {
    CountedComputer machine;
    machine.open(mode);
    machine.clock.startSystemClock();
    if (!machine.runsFor(1'000'000)) return state.SkipWithError("the machine does not run");

    machine.measure(state, 1, [&] {
        if (!dragged) return;
        std::string moves = "mousemove 50 50 mousedown 3";
        for (int step = 0; step < 500; ++step) moves += " sleep 0.01 mousemove " + std::to_string(step % 50) + " 50";
        machine.input(moves + " mouseup 3");
    });
}
BENCHMARK_CAPTURE(windowShows, flat, DisplayMode::Screen2D, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(windowShows, desk, DisplayMode::Screen2DModel, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(windowShows, desk_turning, DisplayMode::Screen2DModel, true)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zelk::test
