// What only shows over minutes: the clock against real time, and memory that creeps.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "runtime/images.hpp"
#include "runtime/remote/served_machine.hpp"

namespace zelk::test {
namespace {

using namespace std::chrono;
using namespace ZelkRuntime;

/// The moment at which the clock starts on its next budget of cycles, and its count until then.
std::pair<steady_clock::time_point, uint32_t> nextBurst(const Clock& clock) {
    for (uint32_t before = 0, still = 0;; std::this_thread::sleep_for(200us)) {
        const uint32_t cycle = clock.getCurrentCycle();
        if (cycle != before && still > 10) return {steady_clock::now(), before};
        still = cycle == before ? still + 1 : 0;
        before = cycle;
    }
}

void clockOverAMinute(benchmark::State& state) {
    constexpr double kPalCyclesPerSecond = 985'248;
    const ServedMachine machine;
    for ([[maybe_unused]] auto run : state) {
        const auto [start, firstCycle] = nextBurst(machine.clock);
        std::this_thread::sleep_for(1min);
        const auto [end, lastCycle] = nextBurst(machine.clock);
        const double pace = (lastCycle - firstCycle) / kPalCyclesPerSecond / duration<double>(end - start).count();
        state.counters["percent_off"] = 100 * std::abs(pace - 1);
    }
}
BENCHMARK(clockOverAMinute)->Iterations(1)->Unit(benchmark::kSecond);

double megabytes(const std::string& field) {
    const std::string status = readText("/proc/self/status");
    return std::stod(status.substr(status.find(field) + field.size())) / 1024;
}

/// A computer and a drive at the top rate, with resets, state loads, disc changes and clients that come and go.
void memoryOverTenMinutes(benchmark::State& state) {
    ServedMachine machine;
    writeBytes(machine.dir.file("blank.d64"), blankD64());
    Disc disc(machine.clock);
    Configuration saved(machine.dir.file("state"));
    machine.open();
    machine.clock.setSpeed(0);

    const auto churnFor = [&](minutes length) {
        for (const auto end = steady_clock::now() + length; steady_clock::now() < end;) {
            disc.mount(&machine.computer, &machine.drive, machine.dir.file("blank.d64"));
            Zelk::saveState(saved, machine.computer, machine.clock, {&machine.drive});
            machine.computer.reset();
            const auto client = machine.join();
            for (int frame = 0; frame < 50; ++frame) client->await({1});
            client->endSending();
            client->awaitClose();
            Zelk::loadState(saved, machine.computer, machine.clock, {&machine.drive});
        }
    };
    for ([[maybe_unused]] auto run : state) {
        churnFor(1min);
        const double early = megabytes("VmRSS:");
        churnFor(9min);
        state.counters["growth_mb"] = megabytes("VmRSS:") - early;
        state.counters["peak_mb"] = megabytes("VmHWM:");
    }
}
BENCHMARK(memoryOverTenMinutes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zelk::test
