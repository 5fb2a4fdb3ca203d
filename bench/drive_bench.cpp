#include <benchmark/benchmark.h>

#include <list>
#include <vector>

#include "support/drive.hpp"
#include "support/machine.hpp"

namespace zelk::test {
namespace {

constexpr double kPalCyclesPerSecond = 985'248;
constexpr uint32_t kCyclesPerStep = 1000;

/// Drives whose motors never stop: each is given a sector to read as soon as it has the last.
class ReadingDrives {
public:
    ReadingDrives(SerialBus& bus, int64_t count) {
        for (uint8_t number = 8; number < 8 + count; ++number)
            drives.emplace_back(bus, number).insert<D64>(sampleD64());
        sectors_.resize(drives.size());
    }

    /// Each drive reads the sectors of the track in turn, so that four do the work of one four times over.
    void keepBusy() {
        auto sector = sectors_.begin();
        for (TestDrive& drive : drives) {
            if (!drive.isBusy()) drive.startJob(TestDrive::kRead, 1, (*sector)++ % 21);
            ++sector;
        }
    }

    std::list<TestDrive> drives;

private:
    std::vector<int> sectors_;
};

void reportSpeed(benchmark::State& state) {
    state.counters["x_real_time"] = {kCyclesPerStep / kPalCyclesPerSecond,
                                     benchmark::Counter::kIsIterationInvariantRate};
}

void drivesAlone(benchmark::State& state) {
    TraceContext trace(nullptr, "bench");
    SerialBus bus(&trace);
    ReadingDrives reading(bus, state.range());
    uint32_t cycle = 0;
    for (auto _ : state) {
        reading.keepBusy();
        for (const uint32_t end = cycle + kCyclesPerStep; cycle != end; ++cycle) {
            for (TestDrive& drive : reading.drives) drive->clock(cycle);
        }
    }
    reportSpeed(state);
}
BENCHMARK(drivesAlone)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

/// The computer waits at its prompt.
void computerWithDrives(benchmark::State& state) {
    Machine machine;
    machine.boot();
    ReadingDrives reading(machine->getSerialBus(), state.range());
    for (TestDrive& drive : reading.drives) machine.addSystem(*drive);
    for (auto _ : state) {
        reading.keepBusy();
        machine.runCycles(kCyclesPerStep);
    }
    reportSpeed(state);
}
BENCHMARK(computerWithDrives)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zelk::test
