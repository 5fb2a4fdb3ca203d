// A front end's road: the clock's own thread, the systems and the render bridge, through the public classes.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <zelk/runtime.hpp>

#include "support/support.hpp"

namespace zelk::test {
namespace {

using namespace std::chrono;
using namespace ZelkRuntime;

constexpr double kPalCyclesPerSecond = 985'248;
/// Above the clock's top rate, which is then what limits it.
constexpr float kSpeed = 100;

/// Takes every picture, as a front end does.
struct FrontEnd : ICallback {
    void frameEnd(uint64_t, uint64_t, int, int, const uint32_t*, uint32_t) override { ++frames; }
    std::atomic<int> frames = 0;
};

/// Drive 8 with the tests' own firmware, and a disc with a file that takes more than a minute to load: longer than the
/// benchmark runs at the clock's top rate.
struct LoadingDrive {
    LoadingDrive(const TempDir& folder, Clock& clock, Computer& computer) {
        const std::vector<uint8_t> rom = readBytes(programPath("drive_rom.bin"));
        writeBytes(folder.file("low"), std::span(rom).first(rom.size() / 2));
        writeBytes(folder.file("high"), std::span(rom).last(rom.size() / 2));
        std::vector<uint8_t> file(48'000);
        std::minstd_rand random(1);
        for (uint8_t& byte : file) byte = static_cast<uint8_t>(random() >> 8);
        file[0] = 0x00;
        file[1] = 0x10;
        writeBytes(folder.file("file"), file);
        const std::string command = "cd '" + folder.path() + "' && " ZELK_CC1541 " -q -w file disc.d64";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("no disc");

        drive = std::make_unique<DiscDrive>(clock, computer, 8, folder.file("low"), folder.file("high"));
        clock.addSystem(*drive);
        drive->startDiscDrive();
        clock.setNTSC(computer, {drive.get()}, false);
        disc = std::make_unique<Disc>(clock);
        disc->mount(&computer, drive.get(), folder.file("disc.d64"));
    }

    std::unique_ptr<DiscDrive> drive;
    std::unique_ptr<Disc> disc;
};

/// With an argument of 1 drive 8 loads all the while.
void throughTheLibrary(benchmark::State& state) {
    const TempDir folder;
    Zelk::setTraceFilePath(folder.path());
    Clock clock;
    Computer computer(clock, romPath("kernal"), romPath("basic"), romPath("chargen"));
    clock.addSystem(computer);
    std::unique_ptr<LoadingDrive> loading;
    if (state.range() != 0) loading = std::make_unique<LoadingDrive>(folder, clock, computer);
    computer.startComputer();
    FrontEnd frontEnd;
    computer.setRenderer(&frontEnd);
    clock.setSpeed(kSpeed);
    clock.startSystemClock();

    const auto awaitCycle = [&](uint32_t cycle) {
        while (clock.getCurrentCycle() < cycle) std::this_thread::sleep_for(1ms);
    };
    awaitCycle(static_cast<uint32_t>(5 * kPalCyclesPerSecond));
    if (loading) computer.sendAsciiText("LOAD\"FILE\",8,1\n");
    awaitCycle(static_cast<uint32_t>(7 * kPalCyclesPerSecond));

    for ([[maybe_unused]] auto run : state) {
        const uint32_t first = clock.getCurrentCycle();
        const auto start = steady_clock::now();
        std::this_thread::sleep_for(1s);
        const double seconds = duration<double>(steady_clock::now() - start).count();
        state.counters["x_real_time"] = (clock.getCurrentCycle() - first) / kPalCyclesPerSecond / seconds;
    }
    clock.stopSystemClock();
    computer.setRenderer(nullptr);
}
BENCHMARK(throughTheLibrary)->ArgName("loading")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zelk::test
