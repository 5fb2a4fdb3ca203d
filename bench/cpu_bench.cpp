#include <benchmark/benchmark.h>

#include "support/bare_machine.hpp"
#include "support/support.hpp"

namespace zelk::test {
namespace {

/// The processor alone on RAM, running a program compiled from C over and over.
void processorOnRam(benchmark::State& state) {
    const auto program = readBytes(programPath("primes.bin"));
    BareMachine machine;
    int64_t cycles = 0;
    for (auto _ : state) {
        machine.startCompiled(program);
        uint32_t cycle = 0;
        do {
            machine.cpu.clock(++cycle);
        } while (machine.core.opCodePc != BareMachine::kCompiledEnd);
        cycles += cycle;
    }
    state.counters["cycles"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
}
BENCHMARK(processorOnRam)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelk::test
