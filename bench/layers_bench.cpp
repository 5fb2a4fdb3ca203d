#include "counted_computer.hpp"

namespace zelk::test {
namespace {

constexpr int kScreenMemory = 0x0400;
constexpr int kColourMemory = 0xD800;
constexpr int kScreenSize = 1000;

enum class Blocks { Normal, Smooth };
enum class Screen { StartUp, FullOfText };

/// The machine at speed 1 in the layer view of a window of 820 x 600.
struct LayeredComputer : CountedComputer {
    LayeredComputer(Blocks blocks, Screen screen) {
        receiver.onFrameStart = [this] {
            ++frames;
            if (changing) computer.writeMemory(kScreenMemory + 1, 1 + frames % 26);
        };
        computer.setRenderMode(true);
        settings.writeBool("Simple3D", blocks == Blocks::Normal);
        open(DisplayMode::Screen3D);
        clock.startSystemClock();
        if (!runsFor(3'000'000)) throw std::runtime_error("the machine does not run");
        for (int i = 0; screen == Screen::FullOfText && i < kScreenSize; ++i) {
            computer.writeMemory(kScreenMemory + i, 1 + i % 26);
            computer.writeMemory(kColourMemory + i, 1);
        }
    }
    ~LayeredComputer() { clock.stopSystemClock(); }

    std::atomic<bool> changing = false;
};

/// One letter changes all the time, so that no frame is like the one before. The window shows every second frame.
void layersShow(benchmark::State& state, Blocks blocks, Screen screen) {
    LayeredComputer machine(blocks, screen);
    machine.measure(state, 2, [&] { machine.changing = true; });
}

void once(benchmark::internal::Benchmark* benchmark) {
    benchmark->Iterations(1)->Unit(benchmark::kSecond);
}

BENCHMARK_CAPTURE(layersShow, start_normal, Blocks::Normal, Screen::StartUp)->Apply(once);
BENCHMARK_CAPTURE(layersShow, start_smooth, Blocks::Smooth, Screen::StartUp)->Apply(once);
BENCHMARK_CAPTURE(layersShow, text_normal, Blocks::Normal, Screen::FullOfText)->Apply(once);
BENCHMARK_CAPTURE(layersShow, text_smooth, Blocks::Smooth, Screen::FullOfText)->Apply(once);

/// From before a key is sent until the whole foreground is seen turned by a degree.
void editStepShows(benchmark::State& state, Blocks blocks, Screen screen) {
    LayeredComputer machine(blocks, screen);
    machine.input("key F9 shift+Next shift+Next a Insert shift+z sleep 1");
    const auto look = [&] { return machine.grab(100, 150, 200, 50); };
    for ([[maybe_unused]] auto step : state) {
        const Image before = look();
        machine.input("key --delay 0 equal");
        if (!eventually([&] { return !(look() == before); })) return state.SkipWithError("nothing turns");
    }
}

void stepByStep(benchmark::internal::Benchmark* benchmark) {
    benchmark->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(editStepShows, start_smooth, Blocks::Smooth, Screen::StartUp)->Apply(stepByStep);
BENCHMARK_CAPTURE(editStepShows, text_normal, Blocks::Normal, Screen::FullOfText)->Apply(stepByStep);

}  // namespace
}  // namespace zelk::test
