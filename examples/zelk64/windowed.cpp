/*
 * Runs a machine in a window until an interrupt or the last frame. runInWindow() makes sure of a
 * display mode, builds a WindowedRun, and calls open() and then run(), which starts the clock and
 * looks at the joystick and the line breaks about every 10 ms. Meanwhile the emulation thread
 * calls back to count frames, ask for the screenshot and note the line where the machine stopped.
 * The two threads share the atomic fields at the end of the class.
 */
#include "windowed.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>
#include <zelk/host.hpp>

#include "autostart.hpp"
#include "interrupt.hpp"
#include "screenshot.hpp"

namespace zelk64 {

namespace {

namespace fs = std::filesystem;
using namespace ZelkRuntime;
using namespace std::chrono_literals;

// Where the 320 x 200 picture lies in a frame, and how much of the border around it is shown.
constexpr int kPictureLeft = 127;
constexpr int kPictureRight = kPictureLeft + 320;
constexpr int kPictureTop = 51;
constexpr int kPictureBottom = kPictureTop + 200;
constexpr int kBorder = 40;

constexpr int kSampleRate = 22050;
constexpr int kJoystickPort = 2;

// Between its bars, a recording of this size has about the shape that the window opens with.
constexpr int kRecordingWidth = 1280;
constexpr int kRecordingHeight = 720;
constexpr int kRecordingDivider = 2;

/// The views are kept between runs, for each video standard its own.
Configuration openSettings(bool ntsc) {
    const char* settings = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CONFIG_HOME counts as unset. Without HOME as well, the settings go to the
    // temporary folder.
    const fs::path folder = (settings && *settings ? fs::path(settings)
                             : home                ? fs::path(home) / ".config"
                                                   : fs::temp_directory_path()) /
                            "zelk64";
    std::error_code withoutFolderNothingIsKept;
    fs::create_directories(folder, withoutFolderNothingIsKept);
    Configuration configuration((folder / (ntsc ? "ntsc.cfg" : "pal.cfg")).string());

    // An NTSC frame ends twelve lines below the picture, and the flat view usually cuts off more than that.
    if (ntsc && !configuration.getContext("Screen2DMono")) {
        // Done only while the file holds no such view, so one kept from an earlier run stays as it
        // is.
        Configuration view = configuration.createContext("Screen2DMono");
        view.writeFloat("TransY", 0.002);
        view.writeFloat("TransZ", 0.2);
    }
    return configuration;
}

class WindowedRun final : ICallback {
public:
    WindowedRun(Machine& machine, const Options& options, int fullscreenMode)
        : machine_(machine),
          options_(options),
          autostart_(machine, options.text),
          settings_(openSettings(options.ntsc)),
          window_(false, fullscreenMode, false, machine.computer.getSystemHandle(), driveHandle(), 0,
                  settings_.getSystemHandle()),
          sound_(machine.computer, kSampleRate),
          lastFrame_(options.frames.value_or(0)) {}

    bool open() {
        window_.SetViewMode(kViews.at(options_.view));
        if (!window_.WaitWindowReady()) return false;

        const std::string keymap = options_.keymap.empty() ? kUsKeyboardMapping : options_.keymap;
        if (const int error = window_.LoadKeyboardMapping(keymap)) {
            throw std::runtime_error(keymap + ": " + std::generic_category().message(error));
        }
        window_.SetMouse(true);
        window_.Notify(driveHandle(), RenderWindow3D::kDrivePower, this);
        const bool hasSound = sound_.open();
        if (options_.record) startRecording(hasSound);
        joystick_.Open(DirectInput::Joystick(), "Joystick");
        return true;
    }

    void run() {
        // Made before the clock starts: a path that cannot be written throws while nothing runs
        // yet, and frameStart() reads this field on the emulation thread.
        if (options_.screenshot) screenshot_.emplace(*options_.screenshot);
        machine_.computer.setRenderMode(true);  // F9 may lead to the layers at any time
        machine_.start(*this);
        while (!Interrupt::came() && !isDone_) {
            readJoystick();
            leaveRemovedLineBreak();
            std::this_thread::sleep_for(10ms);
        }
        // After an interrupt the last frame has not been reached, so the bitmap is still to be
        // made.
        if (screenshot_ && !isDone_) runTwoMoreFrames();

        // The clock stops first, and IsEncoding() is asked while the window still exists. The
        // errors are thrown last, when the machine no longer needs this object as its receiver.
        machine_.clock.stopSystemClock();
        const bool recordingBrokeOff = options_.record && !window_.IsEncoding();
        window_.Dispose();
        machine_.shutDown();
        if (screenshot_) screenshot_->check(options_.ntsc);
        if (recordingBrokeOff) throw std::runtime_error("the recording in " + *options_.record + " has ended early");
    }

private:
    using DisplayMode = RenderWindow3D::DisplayMode;

    static inline const std::map<std::string, DisplayMode> kViews = {{"desk", DisplayMode::Screen2DModel},
                                                                     {"flat", DisplayMode::Screen2D},
                                                                     {"voxels", DisplayMode::Screen3D},
                                                                     {"vic", DisplayMode::VICDebugger}};

    uint64_t driveHandle() const { return machine_.drive ? machine_.drive->getSystemHandle() : 0; }

    void startRecording(bool hasSound) {
        if (!hasSound) {
            throw std::runtime_error(
                "--record needs a sound device, since the video waits for the sound; without one, set "
                "SDL_AUDIODRIVER=dummy");
        }
        sound_.setAudioCapture(window_.GetAudioCaptureHandle());
        if (!window_.StartEncoding(*options_.record, "zelk64", {}, kRecordingWidth, kRecordingHeight, kRecordingDivider,
                                   1)) {
            throw std::runtime_error("cannot record into " + *options_.record);
        }
    }

    /// A right click in the debugger view stops the machine at a line, and another lets it go on. So does leaving that
    /// view, since no key leads back to it.
    void leaveRemovedLineBreak() {
        const int line = stoppedLine_;
        if (line < 0) return;
        // With the break removed the next test lets the code through, so leaving the view ends the
        // stop just as a second right click does.
        if (window_.GetViewMode() != DisplayMode::VICDebugger) machine_.computer.enableScreenLineBreak(line, false);
        if (logGetScreenEnableLineBreak(machine_.computer.getSystemHandle(), line)) return;
        // Cleared before run(), since the machine may soon stop at another line; clearing it
        // afterwards could wipe out what debug() has just stored.
        stoppedLine_ = -1;
        machine_.computer.run();
    }

    void readJoystick() {
        if (!joystick_.ReadState()) return;
        machine_.computer.setJoystick(kJoystickPort, static_cast<Joystick>(joystick_.GetSetState()));
        machine_.computer.releaseJoystick(kJoystickPort, static_cast<Joystick>(joystick_.GetReleaseState()));
    }

    /// The bitmap is of a whole frame. A machine that stands in the debugger makes none.
    void runTwoMoreFrames() {
        // The frame in progress has already begun, so the one after it is saved. With 100 frames
        // counted, lastFrame_ becomes 102, and the frameStart() that sees 101 asks for the bitmap.
        lastFrame_ = frames_ + 2;
        // At most 100 waits of 10 ms, about a second, so a standing machine cannot hold up the
        // end.
        for (int waits = 0; waits < 100 && !isDone_; ++waits) std::this_thread::sleep_for(10ms);
    }

    void frameStart(uint64_t, uint64_t) override {
        // frames_ counts finished frames: with --frames 250 this asks at the start of the last
        // one, when 249 are done.
        if (screenshot_ && frames_ + 1 == lastFrame_) screenshot_->takeOfNextFrame(machine_.computer);
    }

    bool frameCrop(uint64_t, uint64_t, int& firstLine, int& lastLine, int& firstX, int& lastX, bool&) override {
        // A lastLine of 263 leaves 263 - 251 = 12, so the limits become 39 and 263; from 291 on
        // the border is the full 40. Using it above and below keeps the picture centred.
        const int border = std::min(kBorder, lastLine - kPictureBottom);
        firstLine = kPictureTop - border;
        lastLine = kPictureBottom + border;
        firstX = kPictureLeft - kBorder;
        lastX = kPictureRight + kBorder;
        return true;
    }

    void frameEnd(uint64_t, uint64_t, int, int, const uint32_t*, uint32_t) override {
        autostart_.onFrame();
        // A lastFrame_ of 0, as in a run without --frames, does not match, since the count is at
        // least 1 here.
        if (++frames_ == lastFrame_) isDone_ = true;
    }

    void info(uint64_t source, int key, void* data) override { window_.Notify(source, key, data); }

    void debug(uint64_t source, DebugState state, int, int line, int cycle, const std::string& reason,
               const std::string&) override {
        if (state != DBG_BREAK || source != machine_.computer.getSystemHandle()) return;
        window_.OnDebugBreak(line, cycle);
        // Other breaks reach the window too but leave stoppedLine_ alone, so
        // leaveRemovedLineBreak() does not end them.
        if (reason == "Rasterline") stoppedLine_ = line;
    }

    Machine& machine_;
    const Options& options_;
    Autostart autostart_;
    // Stands before window_, which is built from its handle, and so is also destroyed after it.
    Configuration settings_;
    RenderWindow3D window_;
    AudioPlayerWrapper sound_;
    DirectInput joystick_;
    std::optional<Screenshot> screenshot_;
    std::atomic<int64_t> frames_ = 0;
    std::atomic<int64_t> lastFrame_;
    std::atomic<int> stoppedLine_ = -1;
    std::atomic<bool> isDone_ = false;
};

}  // namespace

bool runInWindow(Machine& machine, const Options& options) {
    RenderWindow3D::HasStereoscopicDisplay();  // lists the display's modes
    int width = 0, height = 0, numerator = 0, denominator = 0;
    bool stereo = false, useable = false;
    if (!RenderWindow3D::GetDisplayMode(0, width, height, numerator, denominator, stereo, useable)) return false;

    const Interrupt interrupt;
    WindowedRun run(machine, options, RenderWindow3D::FindDisplayMode(-1, -1, 0, 0, false));
    // open() does not start the clock, so after a false result the caller can still run the
    // machine headless.
    if (!run.open()) return false;
    std::cerr << "zelk64: Ctrl+C in this terminal ends it.\n";
    run.run();
    return true;
}

}  // namespace zelk64
