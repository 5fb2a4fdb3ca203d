#include <benchmark/benchmark.h>

#include "discarded_sound.hpp"
#include "support/machine.hpp"

namespace zelk::test {
namespace {

/// An iteration is one second of a PAL computer, with its frames and samples delivered. scripts/bench counts the
/// instructions inside this function.
[[gnu::noinline]] void runSeconds(benchmark::State& state, Machine& machine) {
    DiscardedSound sound;
    machine->getSID().setSampleCallback(&sound);
    for (auto _ : state) machine.runCycles(kPalSecond);
    machine->getSID().setSampleCallback(nullptr);
    state.counters["x_real_time"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void atThePrompt(benchmark::State& state) {
    Machine machine;
    machine.boot();
    runSeconds(state, machine);
}
BENCHMARK(atThePrompt)->Unit(benchmark::kMillisecond);

/// With an argument of 1 the layer planes are drawn too.
void spritesBitmapAndVoices(benchmark::State& state) {
    Machine machine;
    machine->getVIC().setRenderMode(state.range() != 0);
    machine.start("busy_scene.prg");
    machine.runFrames(10);
    runSeconds(state, machine);
}
BENCHMARK(spritesBitmapAndVoices)->ArgName("layers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelk::test
