/*
 * Serves a machine to as many clients as the argument says, rewrites its screen every 20 ms for
 * five seconds, and reports the machine's pace and the frames that arrive. A reader thread for
 * each client adds to one atomic counter, which the timed loop sets to zero at its start.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "runtime/remote/served_machine.hpp"

namespace zelk::test {
namespace {

/// The machine at speed 1 with a screen that keeps changing, and clients that read all they get.
void remoteClients(benchmark::State& state) {
    using namespace std::chrono;
    constexpr double kCyclesPerSecond = 985240;
    ServedMachine machine;
    machine.open();

    std::atomic<int> frames = 0;
    std::vector<std::jthread> readers;
    for (int i = 0; i < state.range(); ++i) {
        readers.emplace_back([&frames, client = machine.join()] {
            while (const auto message = client->next()) frames += message->front() == 1;
        });
    }

    for ([[maybe_unused]] auto run : state) {
        const auto start = steady_clock::now();
        const uint32_t firstCycle = machine.clock.getCurrentCycle();
        frames = 0;
        for (int step = 1; step <= 250; ++step) {
            for (int i = 0; i < 1000; ++i) machine.computer.writeMemory(0x0400 + i, i * step);
            // Deadlines count from the start, so a late step does not push back the next ones:
            // step 250 ends at 5 s.
            std::this_thread::sleep_until(start + step * 20ms);
        }
        const double seconds = duration<double>(steady_clock::now() - start).count();
        state.counters["x_real_time"] = (machine.clock.getCurrentCycle() - firstCycle) / kCyclesPerSecond / seconds;
        // The mean for one client: 8000 frames in 5 s among 32 clients give 50.
        state.counters["frames_per_second"] = frames / seconds / static_cast<double>(state.range());
    }
    // The readers are destroyed before the machine and join there, so the server has to close
    // first.
    machine.server.close();
}
BENCHMARK(remoteClients)->Arg(32)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zelk::test
