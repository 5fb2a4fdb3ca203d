#include "headless.hpp"

#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <stdexcept>

#include "autostart.hpp"
#include "text_screen.hpp"

namespace zelk64 {

namespace {

/// Does all its work at the ends of frames, on the emulation thread, so that every run is the same.
class HeadlessRun final : ZelkRuntime::ICallback {
public:
    HeadlessRun(Machine& machine, const Options& options)
        : machine_(machine), options_(options), autostart_(machine, options.text) {}

    /// Gives the text screen of the last frame.
    std::string run() {
        auto screen = screen_.get_future();
        machine_.start(*this);
        screen.wait();
        machine_.shutDown();
        return screen.get();
    }

    /// The pixels of the bitmap.
    uintmax_t pixels() const { return pixels_; }

private:
    void frameStart(uint64_t, uint64_t) override {
        if (frames_ + 1 == options_.frames) machine_.computer.saveNextFrame(options_.screenshot);
    }

    void frameEnd(uint64_t, uint64_t, int width, int height, const uint32_t*, uint32_t) override {
        autostart_.onFrame();
        if (++frames_ != options_.frames) return;
        pixels_ = static_cast<uintmax_t>(width * height);
        screen_.set_value(readTextScreen(machine_.computer));
    }

    Machine& machine_;
    const Options& options_;
    Autostart autostart_;
    int64_t frames_ = 0;
    uintmax_t pixels_ = 0;
    std::promise<std::string> screen_;
};

}  // namespace

void runHeadless(Machine& machine, const Options& options) {
    // The library writes the bitmap without saying how that went, so the file is looked at before and after.
    const std::string failure = options.screenshot + ": cannot be written";
    if (!std::ofstream(options.screenshot, std::ios::app)) throw std::runtime_error(failure);

    HeadlessRun run(machine, options);
    std::cout << run.run() << std::flush;

    std::error_code notRegular;
    const uintmax_t size = std::filesystem::file_size(options.screenshot, notRegular);
    if (!notRegular && size < run.pixels() * sizeof(uint32_t)) throw std::runtime_error(failure);
}

}  // namespace zelk64
