#pragma once

// The public classes of libzelk_host, which connects the machines of libzelk to the host's sound card, MIDI ports,
// joysticks and screen, and records them.
//
// Text is UTF-8. Every call is safe from any thread while the clock runs, and objects may be destroyed in any order.
// `Dispose` does early what the destructor would do; afterwards the other members do nothing and report failure.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zelk/runtime.hpp"

#if !defined(_WIN32)
#define ZELK_HOST_API __attribute__((visibility("default")))
#elif defined(BUILDING_ZELK_HOST)
#define ZELK_HOST_API __declspec(dllexport)
#else
#define ZELK_HOST_API __declspec(dllimport)
#endif

namespace zelk {
template <class Object>
class Disposable;
class AudioPlayer;
class AVIWriter;
class DirectXWindow;
struct JoystickReader;
class MIDIReceiver;
}  // namespace zelk

namespace ZelkRuntime {

/// Plays a computer's sound on the host's default device.
///
/// While it is open the device paces the emulation: the clock waits whenever 400 ms of sound are queued. Playing starts
/// once 200 ms are, and again after the queue has run dry. A device that stops taking sound is not waited for.
class ZELK_HOST_API AudioPlayerWrapper {
public:
    /// Becomes the computer's sample callback until it is destroyed. `rate` is the sound chip's, 22050. Not from
    /// callbacks.
    AudioPlayerWrapper(const Computer& computer, int rate);
    ~AudioPlayerWrapper();

    /// False, with a line on standard output, when there is no device. Until it is open the sound is dropped.
    bool open();

    /// Also removes the capture target.
    void close();

    /// Passes every 100 ms block that is played to a recorder as well, or with 0 to none. Once this returns the one
    /// before gets no more.
    void setAudioCapture(uint64_t handle);

    /// Starts a test chord on the sound chip, and changes the frequency register of its second voice.
    void demoSound();
    void demoValue(int value);

    void Dispose();

private:
    uint64_t m_computer;
    std::unique_ptr<zelk::Disposable<zelk::AudioPlayer>> m_pAudioPlayer;
};

/// Records pictures and sound as an AVI file: 50 pictures a second, and 16-bit stereo at 22,050 Hz.
///
/// After a failure to write, everything is refused until the file is closed.
class ZELK_HOST_API AVIWriterWrapper {
public:
    /// There is no codec dialog, so the window that would own it is not used.
    explicit AVIWriterWrapper(void* hWnd = nullptr);
    ~AVIWriterWrapper();

    /// Creates or replaces the file, having closed the one before. `interlaced` stores every pixel twice, side by
    /// side. `compressed` gives MPEG-4 tagged XVID in place of 32-bit RGB, whatever `showDialog` says.
    bool open(const std::string& fileName, int width, int height, bool interlaced, bool compressed, bool showDialog);

    /// Takes ARGB pixels, the top row first. Without a file it does nothing and gives true. A picture whose size is
    /// not the one given to `open` is refused, and the recording goes on.
    bool addFrame(const void* bitmapBits, int width, int height);

    /// Takes frames of two little-endian samples, left first. `sampleCount` counts bytes.
    void addAudio(const void* samples, int sampleCount);

    /// Completes the file. False when that fails, or an earlier write has.
    bool close();

    /// For AudioPlayerWrapper::setAudioCapture. It is harmless once this object is gone.
    uint64_t getAudioCaptureHandle();

    void Dispose();

private:
    std::unique_ptr<zelk::Disposable<zelk::AVIWriter>> m_pAVIWriter;
};

/// Connects the host's MIDI ports to a computer. What comes in goes to the MIDI interface that is attached, or without
/// one plays the sound chip directly; what that interface transmits goes out.
class ZELK_HOST_API MIDIReceiverWrapper {
public:
    /// Results of startReceive and startSend.
    enum Result : unsigned { Ok = 0, CannotOpen = 1, NoSuchPort = 2 };

    /// Bits of waitMidiEventState. Bits 8 to 15 hold the channels, counted from 1, of the messages received, ORed
    /// together.
    enum State : int { Sent = 1, Received = 2, Failed = 4, NoPortOpen = 8 };

    explicit MIDIReceiverWrapper(const Computer& computer);
    ~MIDIReceiverWrapper();

    /// The ports, in the order of their indexes. They are those of the first MIDI service (ALSA, JACK) that has any.
    static std::vector<std::string> getMiniInDevices();
    static std::vector<std::string> getMiniOutDevices();

    /// Each closes the port that it opened before, and gives a Result.
    unsigned startReceive(unsigned midiPortReceiveIndex);
    unsigned startSend(unsigned midiPortSendIndex);
    void stopReceive();
    void stopSend();

    /// Attaches the interface that Computer::setMIDI6850 gave, or with 0 none.
    void setMidi6850(uint64_t midi6850);

    /// How the sound chip is played: channels are 1 to 16, or -1 for none, and transpositions are in semitones.
    void setMidiConfiguration(int channelConfig, int channelPlay1, int channelPlay2, int channelPlay3,
                              int channelControl1, int channelControl2, int channelControl3, int transpose1,
                              int transpose2, int transpose3);

    /// For an activity light. Waits up to 420 ms for traffic and then 50 ms for more, and gives the State bits that
    /// have gathered since the last time; 0 without traffic, and NoPortOpen at once.
    int waitMidiEventState();

    void Dispose();

private:
    std::unique_ptr<zelk::Disposable<zelk::MIDIReceiver>> m_pMIDIReceiver;
};

/// Names an input device, and can be stored between runs. A joystick's is the GUID that SDL gives its model, as 32
/// hexadecimal digits; the second of identical devices has "#2" appended, and so on.
using Guid = std::string;

/// Turns a joystick's first two axes and buttons into the edges of C64 joystick contacts. The front end polls
/// `ReadState`, and passes the edges to Computer::setJoystick and Computer::releaseJoystick.
class ZELK_HOST_API DirectInput {
public:
    DirectInput();
    ~DirectInput();

    /// The joysticks that are plugged in, with their names; nothing when joysticks cannot be reached at all. Game
    /// controllers and wheels are not listed, but can be opened.
    static std::optional<std::map<Guid, std::string>> QueryDevices();

    /// These two name devices that cannot be opened as a joystick.
    static Guid Keyboard();
    static Guid Mouse();

    /// Stands for the first joystick that QueryDevices would list.
    static Guid Joystick();

    bool Open(const Guid& deviceInstance, const std::string& instanceName);

    /// Polls the device; true when a contact has changed. While the device is unplugged nothing changes, and each
    /// call looks for it again.
    bool ReadState();

    /// The contacts that the last `ReadState` closed and opened, as bits of ZelkRuntime::Joystick.
    int GetSetState() const;
    int GetReleaseState() const;

    /// A number kept for the front end; 0 at first.
    void SetJoystickPort(int port);
    int GetJoystickPort() const;

    /// The arguments of `Open`.
    std::string GetName() const;
    Guid GetInstance() const;

    void Dispose();

private:
    std::unique_ptr<zelk::JoystickReader> m_pReader;
};

/// Paths that stand for the keyboard-mapping files built into the library, wherever such a file is asked for.
inline constexpr char kUsKeyboardMapping[] = "zelk:keymaps/us.txt";
inline constexpr char kGermanKeyboardMapping[] = "zelk:keymaps/de.txt";

/// The library's own window. It shows the computer's picture, flat or on a desk, and passes the keyboard and the mouse
/// on to it. It has a thread of its own, and the user cannot close it: only `Dispose` and the destructor do.
///
/// It gets the picture that the computer's receiver gets, so `Computer::setRenderer` must have been called. Of several
/// windows only the newest gets pictures. The machine runs no faster than the window shows them.
class ZELK_HOST_API RenderWindow3D {
public:
    enum class DisplayMode { None, Screen2DModel, Screen2D, Screen3D, Screen3DEdit, VICDebugger };

    /// A key for `Notify` that no drive sends: the front end's own word that a drive is switched on or off.
    static constexpr int kDrivePower = 0x30000001;

    /// An object without a window.
    RenderWindow3D();

    /// Starts to open the window and returns at once. Stereo is used where the display has it. F11 switches to the
    /// display mode of that index, if there is one: by changing the display's mode with `exclusivFullscreen`, else by
    /// covering the desktop. The views are kept in the configuration. Any handle may be 0.
    RenderWindow3D(bool enableStereo, int displayModeIndex, bool exclusivFullscreen, uint64_t computerHandle,
                   uint64_t drive8Handle, uint64_t drive9Handle, uint64_t configHandle);
    ~RenderWindow3D();

    /// Waits until the window shows its first view, for at most 60 seconds. False at once when it cannot be opened;
    /// the reason is then in the computer's log, and the other members do nothing.
    bool WaitWindowReady();

    /// Whether stereo was asked for, whatever the display can do.
    bool IsStereoscopicDisplay() const;

    /// Whether the display can show stereo. It also makes the list of display modes, which is empty until then.
    static bool HasStereoscopicDisplay();

    /// The index of the mode of that size with the nearest rate, or -1. A negative size stands for the desktop's size
    /// and, without a rate, for its rate too.
    static int FindDisplayMode(int width, int height, int fpsNumerator, int fpsDenumerator, bool stereo);

    /// False, with every output 0, for an index outside the list. A mode below 640 x 480 is not useable.
    static bool GetDisplayMode(int index, int& width, int& height, int& fpsNumerator, int& fpsDenumerator, bool& stereo,
                               bool& useable);

    /// `None` until the window is ready.
    DisplayMode GetViewMode() const;

    /// Gives the mode before. `None` changes nothing. Before the window is ready it chooses the first view.
    DisplayMode SetViewMode(DisplayMode displayMode);

    /// A preset (".z3d") holds the camera and the groups of the four layers that `Screen3D` and `Screen3DEdit` show;
    /// those views need the computer's layered render mode. Both calls remember the file, whatever they give: it is
    /// read whenever one of those views is entered from another kind, and written whenever they are left for one.
    /// Entering a view brings back that view's own camera. False when the file cannot be read or written, or the
    /// window is not ready.
    bool LoadPreset(const std::string& presetFileName);
    bool SavePreset(const std::string& presetFileName);

    /// Gives 0, or the error number and an empty map; -1 without a window. An empty name stands for the map that a
    /// window starts with, which has no letters, and gives 1. See also kUsKeyboardMapping.
    int LoadKeyboardMapping(const std::string& fileName);

    /// Which PC keys are the joystick of a port: 1 the numeric keypad, 2 the cursor keys with the right Control key,
    /// and any other number none.
    void SetJoystick1(int mode);
    void SetJoystick2(int mode);

    /// Whether Shift+F9 captures the mouse, which then moves the paddles and has its buttons on joystick port 1.
    void SetMouse(bool on);

    /// Takes what ICallback::info got, for the lights of drive 8.
    void Notify(uint64_t source, int key, void* data);

    /// Takes the raster line and the half-cycle that ICallback's debugger call got. That cell of the debugger view
    /// blinks, and is scrolled into sight.
    void OnDebugBreak(int rasterline, int rasterCycle);

    /// For `AudioPlayerWrapper::setAudioCapture`, so that recordings get their sound. 0 until the window is ready.
    uint64_t GetAudioCaptureHandle() const;

    /// Records what the window shows as H.264 video with AAC sound, into NAME-yyyyMMdd-HHmmss.mp4 in the folder. No
    /// file is replaced: a name that is taken gets -2, -3 and so on. False, with the reason in the computer's log, when
    /// the recording cannot start. One that is running goes on as it is, unless the window's size has changed since it
    /// began: then it is finished first.
    ///
    /// The video waits for the sound. Without an open audio player that has the capture handle, only one picture is
    /// recorded. `maxDuration` and `qualityFactor` change nothing.
    ///
    /// The width is rounded down to a multiple of 4 and the height to one of 2; neither may exceed 8192. The picture is
    /// stretched over the middle 79% of the width or, in stereo, side by side over the middle 72% of the height. One in
    /// `encodeInterval` of the machine's 50 or 60 frames a second is recorded.
    bool StartEncoding(const std::string& captureFolder, const std::string& captureName,
                       std::chrono::duration<double> maxDuration, int destWidth, int destHeight, int encodeInterval,
                       double qualityFactor);

    /// Returns when the file is complete. Closing the window completes it too.
    void StopEncoding();

    /// Turns false by itself when the file cannot be written any further; the reason is then in the log.
    bool IsEncoding() const;

    /// The window's drawing area on the desktop, without its frame. All 0 without a window.
    void MoveWindow(int x, int y, int width, int height);
    void GetWindowPos(int& x, int& y, int& width, int& height) const;

    /// Brings the window to the front.
    void Focus();

    /// Stores the view in the configuration and closes the window.
    void Dispose();

private:
    std::unique_ptr<zelk::Disposable<zelk::DirectXWindow>> m_pDirectXWindow;
    bool m_enableStereo = false;
};

}  // namespace ZelkRuntime
