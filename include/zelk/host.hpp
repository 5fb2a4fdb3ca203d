#pragma once

// The public classes of libzelk_host, which connects the machines of libzelk to the host's sound card, MIDI ports,
// joysticks and screen, and records them.
//
// Text is UTF-8. Every call is safe from any thread while the clock runs, and objects may be destroyed in any order.
// `Dispose` does early what the destructor would do; afterwards the other members do nothing and report failure.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
struct JoystickReader;
class MIDIReceiver;
}  // namespace zelk

namespace ZelkRuntime {

class Computer;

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

}  // namespace ZelkRuntime
