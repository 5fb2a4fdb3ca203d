#include <cmath>

#include "counted_computer.hpp"
#include "host/ffmpeg_tools.hpp"
#include "host/pitch.hpp"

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
BENCHMARK_CAPTURE(windowShows, debugger, DisplayMode::VICDebugger, false)->Iterations(1)->Unit(benchmark::kSecond);

/// The flat view into 1280 x 720 at half the frame rate, while the border changes. A dropped block makes the file's
/// sound shorter than what the machine has played; counting whole blocks is exact to one either way.
void windowRecords(benchmark::State& state) {
    using namespace std::chrono;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    CountedComputer machine;
    ZelkRuntime::AudioPlayerWrapper player(machine.computer, 22050);
    machine.open(DisplayMode::Screen2D);
    player.setAudioCapture(machine.window->GetAudioCaptureHandle());
    machine.clock.startSystemClock();
    if (!player.open() || !machine.runsFor(1'000'000)) return state.SkipWithError("the machine does not run");
    playConcertA(machine.computer);

    for ([[maybe_unused]] auto run : state) {
        const TempDir folder;
        if (!machine.window->StartEncoding(folder.path(), "bench", {}, 1280, 720, 2, 0)) {
            return state.SkipWithError("the recording does not start");
        }
        const auto start = steady_clock::now();
        const auto firstCycle = machine.clock.getCurrentCycle();
        for (int colour = 0; steady_clock::now() < start + 10s; ++colour) {
            machine.computer.writeMemory(0xD020, colour & 15);
            std::this_thread::sleep_for(10ms);
        }
        const double played = static_cast<double>(machine.clock.getCurrentCycle() - firstCycle) / 985'248;
        state.counters["x_real_time"] = played / duration<double>(steady_clock::now() - start).count();
        machine.window->StopEncoding();

        const double recorded = lengthsOf(recordingsIn(folder).at(0)).at(1);
        state.counters["blocks_dropped"] = std::max(std::floor((played - recorded) * 10), 0.0);
    }
    machine.clock.stopSystemClock();
}
BENCHMARK(windowRecords)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zelk::test
