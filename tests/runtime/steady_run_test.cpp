// A busy machine, run through the public classes on the clock's own thread, gives the same frames, sound and saved
// state every time. The sums below were taken from the machine as it was before work on its speed began: any change
// to what it does shows here, whatever the change was for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <zelk/runtime.hpp>

#include "support/support.hpp"

namespace zelk::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kFrames = 600;
constexpr uint16_t kFileAddress = 0x6000;
constexpr size_t kFileSize = 1500;

/// FNV-1a, over bytes.
class Sum {
public:
    void add(const void* data, size_t size) {
        for (const uint8_t byte : std::span(static_cast<const uint8_t*>(data), size)) {
            value_ = (value_ ^ byte) * 0x100000001B3ULL;
        }
    }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xCBF29CE484222325ULL;
};

/// A disc with a file of random bytes for $6000 and the busy scene for $4000, made by an independent tool.
std::string makeDisc(const TempDir& folder, Bytes& content) {
    std::minstd_rand random(7);
    content.resize(kFileSize);
    for (uint8_t& byte : content) byte = static_cast<uint8_t>(random() >> 8);
    Bytes file = content;
    file.insert(file.begin(), {kFileAddress & 0xFF, kFileAddress >> 8});
    writeBytes(folder.file("file"), file);
    writeBytes(folder.file("scene"), readBytes(programPath("busy_scene.prg")));
    const std::string command = "cd '" + folder.path() + "' && " ZELK_CC1541 " -q -w file -w scene disc.d64";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return folder.file("disc.d64");
}

/// Sums what the machine delivers, starts the loader once BASIC is ready, and stops the processor after the last frame.
class Watcher : public ZelkRuntime::ICallback, public ZelkRuntime::IAudioSampleCallback {
public:
    Watcher(ZelkRuntime::Computer& computer, ZelkRuntime::Disc& loader) : computer_(computer), loader_(loader) {}

    void frameEnd(uint64_t, uint64_t, int width, int height, const uint32_t* pixels, uint32_t) override {
        if (frames_ >= kFrames) return;
        frameSum.add(pixels, sizeof *pixels * width * height);
        if (!started_ && showsReady()) {
            started_ = true;
            loader_.injectFile(computer_, 0);
            computer_.sendAsciiText("RUN\n");
        }
        if (++frames_ == kFrames) computer_.pause();
    }

    void debug(uint64_t, DebugState state, int, int, int, const std::string&, const std::string&) override {
        if (state == DBG_BREAK) stopped = true;
    }

    bool addSample(uint16_t left, uint16_t right) override {
        if (frames_ < kFrames) {
            const std::array pair{left, right};
            soundSum.add(pair.data(), sizeof pair);
            ++samples;
        }
        return true;
    }
    void setSampleRate(int) override {}

    Sum frameSum;
    Sum soundSum;
    int64_t samples = 0;
    bool stopped = false;

private:
    bool showsReady() const {
        static constexpr std::array<uint8_t, 6> kReady = {18, 5, 1, 4, 25, 46};  // "READY." in screen codes
        for (uint16_t line = 0x400; line < 0x400 + 25 * 40; line += 40) {
            bool same = true;
            for (size_t i = 0; i < kReady.size() && same; ++i) same = computer_.readMemory(line + i) == kReady[i];
            if (same) return true;
        }
        return false;
    }

    ZelkRuntime::Computer& computer_;
    ZelkRuntime::Disc& loader_;
    int frames_ = 0;
    bool started_ = false;
};

TEST(SteadyRun, ABusyMachineWithADriveGivesTheSameFramesSoundAndState) {
    const TempDir folder;
    ZelkRuntime::Zelk::setTraceFilePath(folder.path());
    Bytes content;
    const std::string disc = makeDisc(folder, content);
    const Bytes rom = readBytes(programPath("drive_rom.bin"));
    writeBytes(folder.file("low"), std::span(rom).first(rom.size() / 2));
    writeBytes(folder.file("high"), std::span(rom).last(rom.size() / 2));
    writeBytes(folder.file("loader.prg"), readBytes(programPath("load_and_play.prg")));

    ZelkRuntime::Clock clock;
    ZelkRuntime::Computer computer(clock, romPath("kernal"), romPath("basic"), romPath("chargen"));
    ZelkRuntime::DiscDrive drive(clock, computer, 8, folder.file("low"), folder.file("high"));
    ZelkRuntime::Disc image(clock);
    ZelkRuntime::Disc loader(clock);
    ASSERT_TRUE(image.mount(&computer, &drive, disc));
    ASSERT_TRUE(loader.mount(&computer, nullptr, folder.file("loader.prg")));
    Watcher watcher(computer, loader);

    clock.addSystem(computer);
    clock.addSystem(drive);
    clock.setNTSC(computer, {&drive}, false);
    computer.startComputer();
    drive.startDiscDrive();
    drive.powerOn();
    computer.setCallback(&watcher);
    computer.setRenderer(&watcher);
    setAudioSampleCallback(computer.getSystemHandle(), &watcher);
    clock.startSystemClock();
    ASSERT_TRUE(eventually([&] {
        const ZelkRuntime::MachineGuard guard;
        return watcher.stopped;
    }));

    std::string state;
    {
        ZelkRuntime::Configuration saved(folder.file("state.txt"));
        std::vector<ZelkRuntime::DiscDrive*> drives{&drive};
        ZelkRuntime::Zelk::saveState(saved, computer, clock, drives);
        ASSERT_TRUE(saved.save());
        state = readText(folder.file("state.txt"));
    }
    clock.stopSystemClock();
    setAudioSampleCallback(computer.getSystemHandle(), nullptr);
    computer.setRenderer(nullptr);
    computer.setCallback(nullptr);

    // What the scene did with what it loaded.
    for (size_t i = 0; i < content.size(); ++i) ASSERT_EQ(computer.readMemory(kFileAddress + i), content[i]) << i;
    EXPECT_EQ(computer.readMemory(0xD015), 0xFF);

    // Where the files lie differs from run to run.
    for (size_t at; (at = state.find(folder.path())) != std::string::npos;) state.erase(at, folder.path().size());
    Sum stateSum;
    stateSum.add(state.data(), state.size());

    EXPECT_EQ(watcher.samples, 263'942);
    EXPECT_EQ(watcher.frameSum.value(), 6573038274284405192ULL);
    EXPECT_EQ(watcher.soundSum.value(), 5536948855532457443ULL);
    EXPECT_EQ(stateSum.value(), 6625156132861278757ULL);
}

}  // namespace
}  // namespace zelk::test
