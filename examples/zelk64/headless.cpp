#include "headless.hpp"

#include <future>
#include <iostream>

#include "autostart.hpp"
#include "interrupt.hpp"
#include "screenshot.hpp"
#include "text_screen.hpp"

namespace zelk64 {

namespace {

using namespace std::chrono_literals;

constexpr int kUsualFrames = 250;

/// Does all its work at the ends of frames, on the emulation thread, so that every run is the same.
class HeadlessRun final : ZelkRuntime::ICallback {
public:
    HeadlessRun(Machine& machine, const Options& options)
        : machine_(machine),
          ntsc_(options.ntsc),
          lastFrame_(options.frames.value_or(options.port ? 0 : kUsualFrames)),
          screenshot_(options.screenshot.value_or("zelk64.bmp")),
          autostart_(machine, options.text) {}

    /// Prints the text screen of the last frame.
    void run() {
        auto screen = screen_.get_future();
        const Interrupt interrupt;
        machine_.start(*this);
        while (!Interrupt::came() && screen.wait_for(10ms) == std::future_status::timeout) continue;
        if (Interrupt::came()) endSoon();
        screen.wait();
        machine_.shutDown();
        std::cout << screen.get() << std::flush;
        screenshot_.check(ntsc_);
    }

private:
    /// The bitmap is of a whole frame, so the machine has to run on, whatever a remote client has done to it.
    void endSoon() {
        machine_.server.reset();
        const ZelkRuntime::MachineGuard guard;
        if (lastFrame_ == 0 || frames_ + 2 < lastFrame_) lastFrame_ = frames_ + 2;
        machine_.clock.setSpeed(1);
        machine_.computer.run();
    }

    void frameStart(uint64_t, uint64_t) override {
        if (frames_ + 1 == lastFrame_) screenshot_.takeOfNextFrame(machine_.computer);
    }

    void frameEnd(uint64_t, uint64_t, int, int, const uint32_t*, uint32_t) override {
        autostart_.onFrame();
        if (++frames_ == lastFrame_) screen_.set_value(readTextScreen(machine_.computer));
    }

    Machine& machine_;
    bool ntsc_;
    int64_t lastFrame_;  ///< 0 for none
    Screenshot screenshot_;
    Autostart autostart_;
    int64_t frames_ = 0;
    std::promise<std::string> screen_;
};

}  // namespace

void runHeadless(Machine& machine, const Options& options) {
    HeadlessRun(machine, options).run();
}

}  // namespace zelk64
