#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "display/frame_hand_over.hpp"
#include "display/recording/window_recorder.hpp"
#include "display/texts.hpp"
#include "display/window_options.hpp"
#include "host/keyboard/keyboard_manager.hpp"
#include "platform/window/window.hpp"

namespace zelk {

/// The 3D window with its thread. Every public member may be called from any thread, and from inside a callback: none
/// but `WaitWindowReady` and `Close` waits for the window thread to do something, and those two let go of the machine
/// lock meanwhile.
///
/// The locks are taken in the order: machine lock, `renderMutex_`, `stateMutex_`. Drawing holds `renderMutex_` alone,
/// so it never calls the machine.
class DirectXWindow : public std::enable_shared_from_this<DirectXWindow> {
public:
    DirectXWindow();
    ~DirectXWindow();

    /// Starts the window thread, which shares the ownership of this object until it ends. Call it once.
    void Open(const WindowOptions& options);

    /// Stores the view and ends the window thread.
    void Close();

    /// False when the window has failed or is closed.
    bool WaitWindowReady();

    void MoveWindow(const platform::WindowRect& rect);
    platform::WindowRect GetWindowPos() const;
    void Focus();

    void SetViewMode(ViewModes mode);
    ViewModes GetViewMode() const { return viewMode_; }

    bool LoadPreset(const std::string& path);
    bool SavePreset(const std::string& path);

    int LoadKeyboardMapping(const char* path);
    void SetJoystick1(int mode);
    void SetJoystick2(int mode);
    void SetMouse(bool on);

    void Notify(uint64_t system, int code, bool on);
    void OnDebugBreak(int line, int cycle);

    /// 0 unless the window is ready.
    uint64_t GetAudioCapture() const;

    /// These two let go of the machine lock while they wait for the encoder.
    bool StartEncoding(const RecordingRequest& request);
    void StopEncoding();
    bool IsEncoding() const { return recorder_.IsEncoding(); }

private:
    /// It only ever moves on.
    enum class State { Unopened, Opening, Ready, Closing, Ended };

    /// All that exists only while the window thread has its window.
    struct Parts;
    class Exclusive;
    using Task = std::function<void(Parts&)>;

    void windowThread();
    void runWindow();
    bool becomeReady(Parts& parts);
    void loop(Parts& parts);
    void runTasks(Parts& parts);
    void handleEvents(Parts& parts);
    void draw(Parts& parts);
    void retire();
    void reportRecordingFailure();
    State state() const;
    void setState(State state);
    void noteRect(const platform::WindowRect& rect);

    /// Has the window thread run a task in its next turn, without any lock. For what needs that thread, or comes from
    /// the emulation thread too often to wait for a frame to be drawn.
    void post(Task task);

    const Texts texts_;
    WindowOptions options_;
    std::optional<KeyboardManager> keyboard_;
    FrameHandOver frames_;
    WindowRecorder recorder_;
    std::atomic<ViewModes> viewMode_ = ViewModes::None;
    std::thread thread_;

    /// Recursive, since a call to the machine may raise a callback that calls the window.
    std::recursive_mutex renderMutex_;
    Parts* parts_ = nullptr;  ///< Set while the window is ready.
    ViewModes firstViewMode_ = ViewModes::Models2D;
    std::string firstPreset_;

    mutable std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    State state_ = State::Unopened;
    std::vector<Task> tasks_;
    platform::WindowRect rect_;
    std::optional<platform::WindowRect> wantedRect_;
};

}  // namespace zelk
