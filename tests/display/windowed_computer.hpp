#pragma once

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "host/clocked_computer.hpp"
#include "support/virtual_display.hpp"
#include "zelk/host.hpp"

namespace zelk::test {

/// Cuts each PAL frame down to the 320 x 200 picture with a border of 40 pixels.
struct CroppingReceiver : ZelkRuntime::ICallback {
    bool frameCrop(uint64_t, uint64_t, int& firstLine, int& lastLine, int& firstX, int& lastX, bool&) override {
        firstLine = 11;
        lastLine = std::min(lastLine, 291);
        firstX = 87;
        lastX = 487;
        return true;
    }

    void frameStart(uint64_t, uint64_t) override { onFrameStart(); }

    void debug(uint64_t, DebugState state, int, int line, int cycle, const std::string&, const std::string&) override {
        if (state == DBG_BREAK) onBreak(line, cycle);
    }

    // Set these while the clock stands.
    std::function<void(int line, int cycle)> onBreak = [](int, int) {};
    std::function<void()> onFrameStart = [] {};
};

/// A computer whose clock has yet to be started, a configuration, and a display to open their window on.
struct WindowedComputer : VirtualDisplay, ClockedComputer {
    using DisplayMode = ZelkRuntime::RenderWindow3D::DisplayMode;

    static constexpr int kWindowWidth = 820;
    static constexpr int kWindowHeight = 600;

    /// Stands for drive 8, whose handle the window only compares.
    static constexpr uint64_t kDrive8 = 8;

    WindowedComputer() : WindowedComputer(romPath("kernal")) {}
    explicit WindowedComputer(const std::string& kernal) : ClockedComputer(kernal) { computer.setRenderer(&receiver); }
    ~WindowedComputer() {
        clock.stopSystemClock();
        computer.setRenderer(nullptr);
    }

    /// Opens the window, in place of the last one, with the keyboard focus and the US key map.
    void open(DisplayMode mode = DisplayMode::Screen2DModel, bool stereo = false, int displayMode = -1) {
        window.emplace(stereo, displayMode, false, computer.getSystemHandle(), kDrive8, 0, settings.getSystemHandle());
        if (!eventually([&] { return window->WaitWindowReady(); }))
            throw std::runtime_error("the window does not open");
        window->SetViewMode(mode);
        window->LoadKeyboardMapping(ZelkRuntime::kUsKeyboardMapping);
        input("search --sync --onlyvisible --name Zelk64 windowfocus --sync");
    }

    /// What the window shows while it is where it opened.
    Image shown() const { return grab(0, 0, kWindowWidth, kWindowHeight); }
    uint32_t shownAt(int x, int y) const { return grab(x, y, 1, 1).at(0, 0); }

    CroppingReceiver receiver;
    ZelkRuntime::Configuration settings{folder.file("settings")};
    std::optional<ZelkRuntime::RenderWindow3D> window;
};

}  // namespace zelk::test
