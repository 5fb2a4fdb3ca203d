/*
 * Runs the 3D window on a thread of its own, which carries out posted tasks, handles events and
 * draws in each turn until the state leaves Ready. Calls from other threads either lock and use
 * `parts_` directly, or post a task for the next turn. `parts_` points into the window thread's
 * stack, so retire must clear it under both locks before runWindow returns. Each change of state
 * wakes the loop as well as those who wait for the window to open or end.
 */
#include "display/directx_window.hpp"

#include <algorithm>
#include <utility>

#include "display/render_window.hpp"
#include "display/window_controls.hpp"
#include "platform/graphics/program.hpp"
#include "platform/text/user_language.hpp"

namespace zelk {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr platform::WindowRect kFirstRect{0, 0, 820, 600};
constexpr int kLargestSide = 16384;
constexpr auto kLongestOpening = 60s;
constexpr auto kLongestClosing = 10s;

constexpr char kShaderFailure[] =
    "The FX file cannot be compiled.  Please run this executable from the directory that contains the FX file.";

}  // namespace

struct DirectXWindow::Parts {
    Parts(const WindowOptions& options, const Texts& texts, KeyboardManager& keyboard, FrameHandOver& frames)
        : window(texts.get(TextId::WindowTitle), kFirstRect, options.stereo),
          renderer(window, window.isStereo(), options.useDisplayMode, keyboard, texts),
          controls(window, renderer, frames, keyboard, texts, options) {}

    // The order of these members matters: the renderer is built from the window, and the controls
    // from both. They are destroyed in reverse.
    platform::Window window;
    RenderWindow renderer;
    WindowControls controls;
};

/// Keeps both the machine and the drawing still, for whatever touches both.
class DirectXWindow::Exclusive {
public:
    explicit Exclusive(DirectXWindow& owner) : render_(owner.renderMutex_) {}

private:
    // Members are built in the order they are declared, so the machine lock is taken before the
    // render lock. The other way round, this could deadlock with a caller that already holds the
    // machine lock.
    ZelkRuntime::MachineGuard machine_;
    std::lock_guard<std::recursive_mutex> render_;
};

DirectXWindow::DirectXWindow() : texts_(platform::userLanguage()) {}

DirectXWindow::~DirectXWindow() = default;

// ---- Opening and closing --------------------------------------------------------------------------------------------

void DirectXWindow::Open(const WindowOptions& options) {
    options_ = options;
    // The window thread dereferences the keyboard, so it has to exist before the thread starts.
    // The state must be Opening by then too, or becomeReady would refuse.
    keyboard_.emplace(options.computer);
    setState(State::Opening);
    // shared_from_this throws unless a shared_ptr already owns this object.
    thread_ = std::thread(&DirectXWindow::windowThread, shared_from_this());
}

bool DirectXWindow::WaitWindowReady() {
    // becomeReady needs the machine lock, so a caller that kept it here would hold up the very
    // thing it waits for.
    const ZelkRuntime::MachineRelease release;
    std::unique_lock lock(stateMutex_);
    stateChanged_.wait_for(lock, kLongestOpening, [this] { return state_ != State::Opening; });
    return state_ == State::Ready;
}

void DirectXWindow::Close() {
    // Not joinable means never opened, or already joined or detached by an earlier call.
    if (!thread_.joinable()) return;
    // Closing comes before retire: if the window is not ready yet, retire finds no parts, and this
    // state is what keeps becomeReady from publishing them later.
    setState(State::Closing);
    retire();

    bool ended = false;
    {
        const ZelkRuntime::MachineRelease release;
        std::unique_lock lock(stateMutex_);
        ended = stateChanged_.wait_for(lock, kLongestClosing, [this] { return state_ == State::Ended; });
        lock.unlock();
        // Ended is the last state the thread sets, so the join is short. A thread that is late
        // must be detached, since destroying a joinable std::thread terminates the program; its
        // share in the ownership keeps this object alive.
        ended ? thread_.join() : thread_.detach();
    }
    if (!ended) ZelkRuntime::logError(options_.computer, "The 3D window does not end; it is left to itself");
}

// Afterwards the window has nothing more to do with the machine or the configuration.
void DirectXWindow::retire() {
    {
        const Exclusive lock(*this);
        // Only the first to get here withdraws the sink: that waits for callbacks, and one may be waiting in Close.
        if (!parts_) return;
        // The pointer is null before finish runs, so a call that comes back into the window
        // meanwhile finds no parts.
        std::exchange(parts_, nullptr)->controls.finish();
        viewMode_ = ViewModes::None;
        frames_.setViewMode(ViewModes::None);
        frames_.traces().setComputer(0);
    }
    // This stands outside the block because a callback it waits for may itself need one of the
    // locks.
    ZelkRuntime::withdrawFrameSink(&frames_);
}

void DirectXWindow::setState(State state) {
    const std::lock_guard lock(stateMutex_);
    // States never go back. If Close sets Closing while becomeReady is at work, the later Ready
    // has no effect and the loop ends after its first turn.
    state_ = std::max(state_, state);
    stateChanged_.notify_all();
}

// ---- The window thread ----------------------------------------------------------------------------------------------

void DirectXWindow::windowThread() {
    const auto report = [this](const std::exception& error) {
        ZelkRuntime::logError(options_.computer, std::string("The 3D window has failed: ") + error.what());
        setState(State::Closing);
    };
    try {
        runWindow();
    } catch (const platform::ShaderError& error) {
        // Reporting first moves the state on, so WaitWindowReady returns without waiting for
        // someone to dismiss the message box.
        report(error);
        if (!platform::showMessageBox("Error", kShaderFailure))
            ZelkRuntime::logError(options_.computer, kShaderFailure);
    } catch (const std::exception& error) {
        report(error);
    }
    // The recorder is closed and its failure logged before Ended, so a Close that sees the thread
    // end finds both done.
    recorder_.close();
    reportRecordingFailure();
    setState(State::Ended);
}

void DirectXWindow::runWindow() {
    Parts parts(options_, texts_, *keyboard_, frames_);
    parts.renderer.InitDevice();
    try {
        if (becomeReady(parts)) loop(parts);
    } catch (...) {
        // The parts are destroyed as the exception leaves this function, so they are withdrawn
        // first. If Close has already done so, retire finds a null pointer and skips that part.
        retire();
        throw;
    }
    retire();
}

bool DirectXWindow::becomeReady(Parts& parts) {
    const platform::WindowRect rect = parts.window.rect();
    const Exclusive lock(*this);
    if (state() != State::Opening) return false;

    // This must precede SetViewMode, which only remembers the mode while there are no parts.
    parts_ = &parts;
    parts.renderer.loadPreset(firstPreset_);
    SetViewMode(firstViewMode_);
    ZelkRuntime::setFrameSink(&frames_);
    // Noted before Ready, so that GetWindowPos has a real place to give from the first moment.
    noteRect(rect);
    setState(State::Ready);
    return true;
}

void DirectXWindow::loop(Parts& parts) {
    for (Clock::time_point nextTurn = Clock::now();;) {
        runTasks(parts);
        handleEvents(parts);
        frames_.traces().updateIfStale();
        draw(parts);
        reportRecordingFailure();
        parts.window.swapBuffers();

        // Where the swap waits for the vertical sync, that has used up the time. One late turn is made up for.
        const auto period = Clock::duration(1s) / parts.window.refreshRate();
        // At 50 Hz, a turn that ends 100 ms after its start puts the next deadline 20 ms in the
        // past. One more turn then follows at once, and the pace is regular again instead of
        // rushing through all the missed turns.
        nextTurn = std::max(nextTurn + period, Clock::now() - period);
        std::unique_lock lock(stateMutex_);
        // Waiting on the condition instead of sleeping lets Close end the loop at once.
        if (stateChanged_.wait_until(lock, nextTurn, [this] { return state_ != State::Ready; })) return;
    }
}

void DirectXWindow::post(Task task) {
    const std::lock_guard lock(stateMutex_);
    // Tasks posted during Opening are kept for the first turn. Before Open and from Closing on
    // they are dropped.
    if (state_ == State::Opening || state_ == State::Ready) tasks_.push_back(std::move(task));
}

void DirectXWindow::runTasks(Parts& parts) {
    std::unique_lock lock(stateMutex_);
    // The swap lets tasks run without the lock, which they may take themselves, as MoveWindow's
    // does. What a task posts runs in the next turn.
    const std::vector<Task> tasks = std::exchange(tasks_, {});
    lock.unlock();
    for (const Task& task : tasks) task(parts);
}

void DirectXWindow::handleEvents(Parts& parts) {
    if (!parts.window.fetchEvents() && !parts.controls.hasEventWaiting()) return;
    noteRect(parts.window.rect());
    {
        const Exclusive lock(*this);
        // Close may have retired the window since the loop last looked at the state.
        if (!parts_) return;
        parts.controls.handleEvents();
        viewMode_ = parts.controls.GetViewMode();
    }
    parts.controls.carryOutRequests();
}

void DirectXWindow::draw(Parts& parts) {
    const std::lock_guard lock(renderMutex_);
    RenderWindow& renderer = parts.renderer;
    if (const auto displayMode = parts.controls.takeResize()) renderer.Resize(*displayMode);

    // Both eyes get the same frames, so they show the same moment.
    const Frames frames = frames_.takeFrames(renderer.getShow3D());
    renderer.Render(RenderEye::Left, frames);
    if (renderer.IsStereoEnabled()) renderer.Render(RenderEye::Right, frames);
    renderer.Present(frames.isNew);
    // A turn without a new frame draws the last one again, which must not be recorded twice.
    if (frames.isNew) recorder_.captureFrame(renderer);
}

// ---- The front end's calls ------------------------------------------------------------------------------------------

DirectXWindow::State DirectXWindow::state() const {
    const std::lock_guard lock(stateMutex_);
    return state_;
}

void DirectXWindow::MoveWindow(const platform::WindowRect& rect) {
    const platform::WindowRect wanted{rect.x, rect.y, std::clamp(rect.width, 1, kLargestSide),
                                      std::clamp(rect.height, 1, kLargestSide)};
    {
        const std::lock_guard lock(stateMutex_);
        // Lets GetWindowPos answer with the new place before the window thread has moved the
        // window.
        wantedRect_ = wanted;
    }
    post([this, wanted](Parts& parts) {
        parts.window.setRect(wanted);
        noteRect(parts.window.rect());
        const std::lock_guard lock(stateMutex_);
        // A later call may have replaced the wish while this task was queued. Then it stays until
        // that call's own task has run.
        if (wantedRect_ == wanted) wantedRect_.reset();
    });
}

void DirectXWindow::noteRect(const platform::WindowRect& rect) {
    const std::lock_guard lock(stateMutex_);
    rect_ = rect;
}

platform::WindowRect DirectXWindow::GetWindowPos() const {
    const std::lock_guard lock(stateMutex_);
    return state_ == State::Ready ? wantedRect_.value_or(rect_) : platform::WindowRect{};
}

void DirectXWindow::Focus() {
    post([](Parts& parts) { parts.window.raise(); });
}

void DirectXWindow::SetViewMode(ViewModes mode) {
    const Exclusive lock(*this);
    // Kept even without a window, for becomeReady to apply.
    firstViewMode_ = mode;
    if (!parts_) return;
    parts_->controls.SetViewMode(mode);
    viewMode_ = mode;
}

bool DirectXWindow::LoadPreset(const std::string& path) {
    const std::lock_guard lock(renderMutex_);
    firstPreset_ = path;
    return parts_ && parts_->renderer.loadPreset(path);
}

bool DirectXWindow::SavePreset(const std::string& path) {
    const std::lock_guard lock(renderMutex_);
    // Saving also makes this the preset that an opening window loads, even when there is no window
    // to save from yet.
    firstPreset_ = path;
    return parts_ && parts_->renderer.savePreset(path);
}

int DirectXWindow::LoadKeyboardMapping(const char* path) {
    const Exclusive lock(*this);
    return keyboard_ ? keyboard_->loadKeyboardMapping(path) : -1;
}

void DirectXWindow::SetJoystick1(int mode) {
    if (keyboard_) keyboard_->SetJoystick1(mode);
}

void DirectXWindow::SetJoystick2(int mode) {
    if (keyboard_) keyboard_->SetJoystick2(mode);
}

void DirectXWindow::SetMouse(bool on) {
    post([on](Parts& parts) { parts.controls.SetMouse(on); });
}

void DirectXWindow::Notify(uint64_t system, int code, bool on) {
    // Zero is refused separately, as it would otherwise match a `drive8` that is zero.
    if (system == 0 || system != options_.drive8) return;
    post([this, code, on](Parts& parts) {
        const std::lock_guard lock(renderMutex_);
        parts.renderer.Notify(code, on);
    });
}

void DirectXWindow::OnDebugBreak(int line, int cycle) {
    post([this, line, cycle](Parts& parts) {
        frames_.traces().UpdateDiagnostics();
        const std::lock_guard lock(renderMutex_);
        parts.renderer.debugger().OnDebugBreak({line, cycle});
    });
}

// ---- Recording ------------------------------------------------------------------------------------------------------

uint64_t DirectXWindow::GetAudioCapture() const {
    return state() == State::Ready ? recorder_.audioCaptureHandle() : 0;
}

bool DirectXWindow::StartEncoding(const RecordingRequest& request) {
    RecordingSource source;
    {
        const Exclusive lock(*this);
        if (!parts_) return false;
        // The source is copied out under the locks, so that the encoder can start after they are
        // released.
        source = WindowRecorder::sourceOf(parts_->renderer, isNTSC(options_.computer) != 0);
    }
    try {
        const ZelkRuntime::MachineRelease release;
        recorder_.StartEncoding(request, source);
        return true;
    } catch (const std::exception& error) {
        ZelkRuntime::logError(options_.computer, std::string("The MP4 recording cannot start: ") + error.what());
        return false;
    }
}

void DirectXWindow::StopEncoding() {
    {
        const ZelkRuntime::MachineRelease release;
        recorder_.StopEncoding();
    }
    reportRecordingFailure();
}

// The encoder's thread leaves this to others: a log callback may stop the recording, and so wait for that thread.
void DirectXWindow::reportRecordingFailure() {
    if (const auto reason = recorder_.takeFailure()) {
        ZelkRuntime::logError(options_.computer, "The MP4 recording has failed: " + *reason);
    }
}

}  // namespace zelk
