#include <benchmark/benchmark.h>

#include "display/debugger/trace_hand_over.hpp"
#include "display/render_window.hpp"
#include "host/clocked_computer.hpp"
#include "host/keyboard/keyboard_manager.hpp"
#include "support/virtual_display.hpp"

namespace zelk::test {
namespace {

/// A whole turn of the window's loop at 820 x 600, from copying the trace to the swap, for a screen full of text. The
/// argument is the width of a cell in pixels; the slowest cases are those just beyond a change of the cells' style.
void debuggerViewDraws(benchmark::State& state) {
    const VirtualDisplay display;
    ClockedComputer machine;
    machine.clock.setSpeed(0);
    machine.clock.startSystemClock();
    if (!machine.runsFor(3'000'000)) return state.SkipWithError("the machine does not run");
    for (int i = 0; i < 1000; ++i) machine.computer.writeMemory(0x0400 + i, i % 255);
    machine.computer.enableScreenTrace(true);
    if (!machine.runsFor(50'000)) return state.SkipWithError("the machine does not run");
    machine.clock.stopSystemClock();

    const Texts texts("en");
    KeyboardManager keyboard(0);
    platform::Window window("bench", {0, 0, 820, 600}, false);
    RenderWindow renderer(window, false, false, keyboard, texts);
    renderer.InitDevice();
    renderer.setShowDiagnostics(true);
    renderer.setMousePosition({400, 301});
    renderer.world().translation.z = (static_cast<float>(state.range(0)) * 130 / 820 - 1) / 2;
    TraceHandOver traces;
    traces.setComputer(machine.computer.getSystemHandle());

    Frames frames;
    for ([[maybe_unused]] auto turn : state) {
        traces.UpdateDiagnostics();
        frames.trace = traces.take();
        renderer.Render(RenderEye::Left, frames);
        renderer.Present(true);
        window.swapBuffers();
    }
    state.counters["frames_per_second"] = {static_cast<double>(state.iterations()), benchmark::Counter::kIsRate};
}
BENCHMARK(debuggerViewDraws)
    ->ArgsProduct({{6, 12, 26, 53, 99, 120, 400}})
    ->Iterations(100)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelk::test
