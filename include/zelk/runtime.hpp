#pragma once

// The public classes of libzelk. They are thin owners of the objects of flat.h, whose rules on text, threads and
// callbacks hold here too, and where each call is described in full.
//
// Every member is safe from any thread while the clock runs, and objects may be destroyed in any order. `Dispose` does
// early what the destructor would do, and is safe twice; afterwards the other members do nothing and give 0, false or
// nothing. Clocks, systems, discs and cartridges cannot be disposed of from inside a callback.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zelk/audio_sample_callback.hpp"
#include "zelk/flat.h"

namespace ZelkRuntime {

class Clock;
class Computer;
class Configuration;
class DiscDrive;
class EmulationSystem;
class FileLibraryWrapper;

/// The base of classes that own something and are never copied.
class NonCopyable {
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

// ---- Events ---------------------------------------------------------------------------------------------------------

/// What a front end hears of a system; it overrides what it needs. `source` is the system's handle. The receiver stays
/// the front end's, and must outlive the system or be removed with `Computer::setRenderer(nullptr)`.
class ICallback {
public:
    enum DebugState { DBG_BREAK = ZELK_DEBUGGER_BREAK, DBG_RUN = ZELK_DEBUGGER_RUN };

    /// A drive's event: one of the ZELK_INFO codes and its value.
    virtual void info(uint64_t /*source*/, int /*key*/, void* /*data*/) {}
    /// The processor has stopped, or goes on.
    virtual void debug(uint64_t /*source*/, DebugState /*debuggerState*/, int /*address*/, int /*rasterline*/,
                       int /*rasterCycle*/, const std::string& /*reason*/, const std::string& /*message*/) {}
    virtual void frameStart(uint64_t /*source*/, uint64_t /*context*/) {}
    /// A finished picture of packed ARGB rows, which the next frame overwrites. The very first one is black.
    virtual void frameEnd(uint64_t /*source*/, uint64_t /*context*/, int /*width*/, int /*height*/,
                          const uint32_t* /*sourceBuffer*/, uint32_t /*backColor*/) {}
    /// A finished row of that picture.
    virtual void frameLine(uint64_t /*source*/, uint64_t /*context*/, int /*line*/, int /*width*/,
                           const uint32_t* /*sourceBuffer*/) {}
    /// Asked before each frameEnd with the whole frame. Narrow it and give true to crop the frames that follow; the
    /// last line and column are exclusive. The scan-line effect doubles the height, and stays as it is set.
    virtual bool frameCrop(uint64_t /*source*/, uint64_t /*context*/, int& /*firstLine*/, int& /*lastLine*/,
                           int& /*firstX*/, int& /*lastX*/, bool& /*scanLineEffect*/) {
        return false;
    }
    /// A line of the log.
    virtual void trace(uint64_t /*source*/, signed char /*level*/, const std::string& /*systemName*/,
                       const std::string& /*moduleName*/, int /*cycle*/, int /*opCodePointer*/,
                       const std::string& /*message*/) {}

    virtual ~ICallback() = default;
};

/// Subscribers, which are called in the order in which they were added.
template <class... Arguments>
class Event {
public:
    using Handler = std::function<void(Arguments...)>;

    /// Gives the number that removes the subscriber.
    uint64_t add(Handler handler) {
        const std::lock_guard lock(mutex_);
        handlers_.emplace(++lastNumber_, std::move(handler));
        return lastNumber_;
    }

    void remove(uint64_t number) {
        const std::lock_guard lock(mutex_);
        handlers_.erase(number);
    }

    /// A subscriber may add and remove others meanwhile; that counts from the next time on.
    void raise(Arguments... arguments) const {
        std::unique_lock lock(mutex_);
        const auto handlers = handlers_;
        lock.unlock();
        for (const auto& [number, handler] : handlers) handler(arguments...);
    }

private:
    mutable std::mutex mutex_;
    std::map<uint64_t, Handler> handlers_;
    uint64_t lastNumber_ = 0;
};

// ---- The machines ---------------------------------------------------------------------------------------------------

/// What concerns the library as a whole.
class ZELK_API Zelk {
public:
    Zelk() = delete;

    /// Both forget the pictures and crops of the frames so far, and free their memory.
    static void startup();
    static void shutdown();
    /// Where the systems made from now on write their logs. It ends with a separator.
    static void setTraceFilePath(const std::string& traceFilePath);

    /// Saves the machines into the tree; `configuration.save()` or its destructor writes the file. Not from callbacks.
    static void saveState(Configuration& configuration, Computer& computer, Clock& clock,
                          const std::vector<DiscDrive*>& discDrives = {});
    /// Gives 0, or another of the ZELK_LOAD codes. Not from callbacks.
    static int loadState(Configuration& configuration, Computer& computer, Clock& clock,
                         const std::vector<DiscDrive*>& discDrives = {});
};

/// Runs the systems that are added to it, on a thread of its own.
class ZELK_API Clock : NonCopyable {
public:
    Clock();
    ~Clock();
    void Dispose();

    void startSystemClock();
    /// Not from callbacks.
    void stopSystemClock();
    /// Add the computer first, and then its drives.
    void addSystem(const EmulationSystem& system);
    void remSystem(const EmulationSystem& system);
    /// 1 is real time and 0 the top rate.
    void setSpeed(float factor);
    void setNTSC(Computer& computer, const std::vector<DiscDrive*>& discDrives, bool ntsc);
    bool isNTSC() const;
    uint32_t getCurrentCycle() const;
    /// Pauses the first system when the counter gets there.
    void setBreakCycle(uint32_t cycle);
    uint64_t getSystemHandle() const { return handle_; }

private:
    std::atomic<uint64_t> handle_;
};

/// A processor's registers at one moment.
class ZELK_API CPURegisters {
public:
    void read(const EmulationSystem& system);
    CPURegisters CreateCopy() const { return *this; }

    int RegA() const { return a_; }
    int RegX() const { return x_; }
    int RegY() const { return y_; }
    int RegSP() const { return sp_; }
    /// The address of the instruction being executed.
    int RegPC() const { return pc_; }
    bool FlagC() const { return status_ & 0x01; }
    bool FlagZ() const { return status_ & 0x02; }
    bool FlagI() const { return status_ & 0x04; }
    bool FlagD() const { return status_ & 0x08; }
    bool FlagB() const { return status_ & 0x10; }
    bool FlagV() const { return status_ & 0x40; }
    bool FlagN() const { return status_ & 0x80; }

private:
    int a_ = 0;
    int x_ = 0;
    int y_ = 0;
    int sp_ = 0;
    int pc_ = 0;
    int status_ = 0;
};

/// A part of a system that logs at a level of its own.
class ZELK_API TraceModule {
public:
    enum TraceModuleLevel : int { Off, Debug, Verbose, Info, Warning, Error };

    TraceModule(const EmulationSystem& emulationSystem, int moduleIndex, std::string name);

    const std::string& Name() const { return name_; }
    /// The level that it had when this object was made, or was given through it since.
    TraceModuleLevel Level() const { return level_; }
    /// Errors are logged even at Off.
    void setLevel(TraceModuleLevel level);

private:
    uint64_t system_;
    int index_;
    std::string name_;
    TraceModuleLevel level_ = Off;
};

/// What a computer and a drive have in common: a processor to debug, memory and a log.
class ZELK_API EmulationSystem : NonCopyable {
public:
    explicit EmulationSystem(const Clock& clock) : clock_(clock.getSystemHandle()) {}
    virtual ~EmulationSystem() = default;

    uint64_t getSystemHandle() const { return handle_; }
    void setSystemHandle(uint64_t handle) { handle_ = handle; }

    /// Sends the debugger's, the log's and the drive's events to the receiver. A system keeps the first one it is
    /// given.
    void setCallback(ICallback* callback);

    /// These return at once; `ICallback::debug` tells when the processor has stopped.
    void run();
    void pause();
    void step();
    /// Whether it is paused.
    bool isSingleStep() const;
    /// A hard reset. Not from callbacks.
    void reset();

    /// Real bus accesses, with all their effects. Where nothing is mapped 0 is read.
    int readMemory(int address);
    void writeMemory(int address, int value);
    /// Refreshes and gives the same object every time. Threads that share a system each read a CPURegisters of their
    /// own.
    const CPURegisters& getRegistersCPU();

    void setOperationAddressName(int address, const std::string& name);
    std::string getOperationAddressName(int address) const;
    void setAddressComment(int address, const std::string& comment);
    std::string getAddressComment(int address) const;
    void setBreakpoint(int address, bool on);
    bool getBreakpoint(int address) const;
    void setMemoryReadBreakpoint(int address, bool on);
    bool getMemoryReadBreakpoint(int address) const;
    void setMemoryWriteBreakpoint(int address, bool on);
    bool getMemoryWriteBreakpoint(int address) const;

    std::vector<TraceModule> getTraceModules() const;

protected:
    std::atomic<uint64_t> handle_ = 0;

private:
    uint64_t clock_;
    CPURegisters registers_;
};

/// The contacts of a joystick, which can be combined with `|`.
enum Joystick : int {
    JoystickNone = 0,
    JoystickUp = 1,
    JoystickDown = 2,
    JoystickLeft = 4,
    JoystickRight = 8,
    JoystickFire = 16,
};

constexpr Joystick operator|(Joystick left, Joystick right) {
    return static_cast<Joystick>(static_cast<int>(left) | static_cast<int>(right));
}

/// The keys for `Computer::setKeyboard`.
struct KeyCodes {
    // clang-format off
    static constexpr int
        Return = 0x0201, Delete = 0x0101, Space = 0x1080, Stop = 0x8080, CrsrDown = 0x8001, CrsrRight = 0x0401,
        LeftShift = 0x8002, RightShift = 0x1040, Ctrl = 0x0480, Commodore = 0x2080,
        F1 = 0x1001, F3 = 0x2001, F5 = 0x4001, F7 = 0x0801,
        At = 0x4020, Plus = 0x0120, Minus = 0x0820, Star = 0x0240, Slash = 0x8040, Equal = 0x2040, UpArrow = 0x4040,
        Comma = 0x8020, Dot = 0x1020, Semicolon = 0x0440, Doublepoint = 0x2020,
        A = 0x0402, B = 0x1008, C = 0x1004, D = 0x0404, E = 0x4002, F = 0x2004, G = 0x0408, H = 0x2008, I = 0x0210,
        J = 0x0410, K = 0x2010, L = 0x0420, M = 0x1010, N = 0x8010, O = 0x4010, P = 0x0220, Q = 0x4080, R = 0x0204,
        S = 0x2002, T = 0x4004, U = 0x4008, V = 0x8008, W = 0x0202, X = 0x8004, Y = 0x0208, Z = 0x1002,
        N0 = 0x0810, N1 = 0x0180, N2 = 0x0880, N3 = 0x0102, N4 = 0x0802,
        N5 = 0x0104, N6 = 0x0804, N7 = 0x0108, N8 = 0x0808, N9 = 0x0110;
    // clang-format on
};

/// What the video debugger recorded for one half-cycle of one raster line.
class ZELK_API ScreenBufferState {
public:
    /// `colors` are the letters of a tagScreenBufferTrace.
    ScreenBufferState(int states, std::string cpu, const std::string& colors, std::vector<int> data);

    /// The video chip's event bits.
    int States() const { return states_; }
    /// The processor's instruction.
    const std::string& CPU() const { return cpu_; }
    /// The colour index of each graphics pixel.
    const std::vector<int>& Colors() const { return colors_; }
    /// The addresses that the video chip fetched.
    const std::vector<int>& Data() const { return data_; }

private:
    int states_;
    std::string cpu_;
    std::vector<int> colors_;
    std::vector<int> data_;
};

/// A Commodore 64.
class ZELK_API Computer : public EmulationSystem {
public:
    /// It still has to be added to the clock. A ROM that cannot be read is logged as an error and left empty.
    Computer(const Clock& clock, const std::string& kernalRomFile, const std::string& basicRomFile,
             const std::string& charRomFile);
    ~Computer() override;
    void Dispose();

    /// Powers on, and drops the renderer. Not from callbacks.
    void startComputer();
    void stopComputer();

    /// Sends the frames to the computer's receiver, which is this one unless it has one already, and to the 3D window.
    /// Null removes the receiver. Call it after startComputer, and not from callbacks.
    void setRenderer(ICallback* callback);
    /// Whether the layers that the 3D window's layer views need are drawn as well.
    void setRenderMode(bool stereo);
    /// Writes a bitmap of the next frame that ends while the screen trace is off.
    void saveNextFrame(const std::string& path);

    /// `keyCode` is one of KeyCodes, or ZELK_KEY_RESTORE.
    void setKeyboard(bool pressed, uint32_t keyCode);
    /// Types a short text, in place of any that is still being typed. Small letters are typed with Shift.
    void sendAsciiText(const std::string& text);
    /// Closes or opens contacts in port 1 or 2.
    void setJoystick(int port, Joystick contacts);
    void releaseJoystick(int port, Joystick contacts);
    /// Moves the proportional mouse.
    void setPotX(int value);
    void setPotY(int value);

    /// Plugs in a fresh RAM expansion of that many kilobytes, or with 0 none. Not from callbacks.
    void setREU(int size);
    /// Plugs in, sets up or removes a MIDI interface at $DE00, and gives its handle or 0. The settings are those of
    /// createMIDI6850. Not from callbacks.
    uint64_t setMIDI6850(bool active, int controlOffset, int statusOffset, int receiveOffset, int transmitOffset,
                         int frequency, int irqLine);
    uint64_t getMIDI6850() const { return midi_; }
    void injectMidiData(uint8_t byte);

    /// The files that remote clients may load.
    void setFileLibrary(const FileLibraryWrapper& library);

    /// Draws up to 80 glyphs over the picture, from column `x` of raster line `y`. Ignored when the id is in use.
    void addOverlay(int id, int x, int y, uint8_t color, const std::vector<uint32_t>& text);
    void setOverlayText(int id, uint8_t color, const std::vector<uint32_t>& text);
    void setOverlayPosition(int id, int x, int y);
    void remOverlay(int id);
    /// The glyphs for ASCII characters.
    static uint32_t ascciToRomChar(signed char character);
    static std::vector<uint32_t> stringToRomChar(const std::string& text);
    /// Glyph 0 to 511 as 8 x 8 ARGB pixels, which live as long as the computer; null for another index.
    const uint32_t* getCharBitmap(int index) const;

    /// The video debugger, which records every half-cycle and pauses at chosen raster lines.
    void enableScreenTrace(bool on);
    void enableScreenLineBreak(int line, bool on);
    void disableScreenLineBreaks();
    /// 312 raster lines of 130 half-cycles.
    std::vector<std::vector<ScreenBufferState>> getScreenBufferStates() const;
    std::optional<ScreenBufferState> getScreenBufferStateAt(int line, int halfCycle) const;

private:
    std::atomic<uint64_t> reu_ = 0;
    std::atomic<uint64_t> midi_ = 0;
};

/// A 1541 on a computer's serial bus.
class ZELK_API DiscDrive : public EmulationSystem {
public:
    /// `driveId` is the device number, 8 to 11. It still has to be added to the clock. Its handle is 0 when the bus,
    /// which takes four drives in its lifetime, is full. Not from callbacks.
    DiscDrive(const Clock& clock, const Computer& computer, int driveId, const std::string& romC000File,
              const std::string& romE000File);
    ~DiscDrive() override;
    void Dispose();

    void startDiscDrive();
    void stopDiscDrive();
    void powerOn();
    void powerOff();

    /// Gives 0, the error number, or -1 without a drive.
    int saveDiscG64(const std::string& g64FilePath);
    void setWriteProtection(bool on);
    /// Not from callbacks.
    void insertEmptyDisc();
    void ejectDisk();
    /// The name of the inserted image, "Empty" for a blank disc and "-" for none.
    std::string currentDiskFile() const;

private:
    uint64_t computer_;
};

/// One image at a time: a program (PRG), a tape (T64), a disc (D64, G64) or a cartridge (CRT). Discs and cartridges are
/// not for callbacks.
class ZELK_API Disc : public EmulationSystem {
public:
    explicit Disc(const Clock& clock) : EmulationSystem(clock) {}
    ~Disc() override;
    void Dispose();

    /// Releases the image so far and opens another. A disc goes into the drive at once, and a cartridge needs the
    /// computer; otherwise each may be null. False when the file cannot be read or is of no known kind.
    bool mount(const Computer* computer, const DiscDrive* discDrive, const std::string& fileName);
    /// The names of the entries of the image mounted last.
    std::vector<std::string> getFiles() const;
    /// Copies the entry with that index into the computer's RAM, or plugs a cartridge in.
    void injectFile(Computer& computer, int fileIndex);
    /// A cartridge is unplugged; a disc stays in its drive.
    void unmount();

private:
    std::atomic<uint64_t> image_ = 0;
    std::vector<std::string> files_;
};

/// Plays a computer's SID through its registers. Each member is the function of flat.h with the same name.
class ZELK_API AudioSID {
public:
    explicit AudioSID(const Computer& computer) : computer_(computer.getSystemHandle()) {}

    int RegisterRead(int offset) { return ::audioRegisterRead(computer_, offset); }
    void RegisterWrite(int offset, int value) { ::audioRegisterWrite(computer_, offset, value); }

    void audioStart(int voice) { ::audioStart(computer_, voice); }
    void audioStop(int voice) { ::audioStop(computer_, voice); }
    void audioSetWaveForm(int voice, int waveform) { ::audioSetWaveForm(computer_, voice, waveform); }
    void audioSetPulseWidth(int voice, float percent) { ::audioSetPulseWidth(computer_, voice, percent); }
    void audioSetFrequenceIndex(int voice, int frequency) { ::audioSetFrequenceIndex(computer_, voice, frequency); }
    int audioGetFrequenceIndex(int voice) const { return ::audioGetFrequenceIndex(computer_, voice); }
    void audioSetADSR(int voice, int attack, int decay, int sustain, int release) {
        ::audioSetADSR(computer_, voice, attack, decay, sustain, release);
    }
    void audioSetRing(int voice, bool on) { ::audioSetRing(computer_, voice, on); }
    void audioSetSync(int voice, bool on) { ::audioSetSync(computer_, voice, on); }

    void audioSetVolume(int volume) { ::audioSetVolume(computer_, volume); }
    int audioGetVolume() const { return ::audioGetVolume(computer_); }
    void audioSetCutoffFrequenceIndex(int cutoff) { ::audioSetCutoffFrequenceIndex(computer_, cutoff); }
    int audioGetCutoffFrequenceIndex() const { return ::audioGetCutoffFrequenceIndex(computer_); }
    void audioSetResonance(int resonance) { ::audioSetResonance(computer_, resonance); }
    void audioSetFilterType(enumSidFilterType type) { ::audioSetFilterType(computer_, type); }
    enumSidFilterType audioGetFilterType() const { return ::audioGetFilterType(computer_); }
    void audioSetFilterState(enumSidFilterOsc voices) { ::audioSetFilterState(computer_, voices); }
    enumSidFilterOsc audioGetFilterState() const { return ::audioGetFilterState(computer_); }

    /// The oscilloscope's ring of 2000 samples.
    std::vector<int16_t> getOscilatorBuffer() const;

    static int audioGetAttackTime(int value) { return ::audioGetAttackTime(value); }
    static int audioGetDecayTime(int value) { return ::audioGetDecayTime(value); }
    static int audioGetReleaseTime(int value) { return ::audioGetReleaseTime(value); }
    static int audioDataToFrequence(int frequency) { return ::audioDataToFrequence(frequency); }
    static int audioDataToCutoffFrequence(int cutoff) { return ::audioDataToCutoffFrequence(cutoff); }
    static float audioDataToPulseWidth(int value) { return ::audioDataToPulseWidth(value); }

private:
    uint64_t computer_;
};

// ---- Configurations -------------------------------------------------------------------------------------------------

/// A tree of values in a text file, or a context inside one: settings, or saved machines.
class ZELK_API Configuration {
public:
    /// Reads the file; a missing one gives an empty tree. The tree and its contexts live as long as this object.
    explicit Configuration(const std::string& configurationFile);
    /// Wraps a tree or a context that belongs to someone else.
    explicit Configuration(uint64_t handle) : handle_(handle) {}
    Configuration(Configuration&& other) noexcept : handle_(other.handle_.exchange(0)), ownsTree_(other.ownsTree_) {}
    Configuration& operator=(Configuration&& other) noexcept;
    /// Saves, unless the file was there and could not be loaded.
    ~Configuration();
    void Dispose();

    /// Writes the file. False when that fails, and for a context.
    bool save();
    uint64_t getSystemHandle() const { return handle_; }

    // A reader gives nothing for a missing key.
    void writeString(const std::string& key, const std::string& value);
    /// At most 1023 bytes.
    std::optional<std::string> readString(const std::string& key) const;
    void writeInt(const std::string& key, int value);
    /// This and readFloat throw std::invalid_argument or std::out_of_range for a text that is no such number.
    std::optional<int> readInt(const std::string& key) const;
    void writeFloat(const std::string& key, double value);
    std::optional<double> readFloat(const std::string& key) const;
    void writeBool(const std::string& key, bool value);
    std::optional<bool> readBool(const std::string& key) const;
    void writeData(const std::string& key, const std::vector<uint8_t>& data);
    std::optional<std::vector<uint8_t>> readData(const std::string& key) const;

    std::optional<Configuration> getContext(const std::string& key) const;
    /// A new, empty context in place of whatever the key held.
    Configuration createContext(const std::string& key);

private:
    std::atomic<uint64_t> handle_;
    bool ownsTree_ = false;
};

// ---- The disassembler -----------------------------------------------------------------------------------------------

/// A row of a listing.
class ZELK_API MOS6502Disassembly {
public:
    MOS6502Disassembly(uint64_t system, int address, int jumpToAddress, std::string label, std::string commandLine,
                       std::string description, std::string comment);

    int Address() const { return address_; }
    int JumpToAddress() const { return jumpToAddress_; }
    const std::string& Label() const { return label_; }
    const std::string& CommandLine() const { return commandLine_; }
    const std::string& Description() const { return description_; }
    const std::string& Comment() const { return comment_; }
    /// The system's breakpoint at this address, as it is now.
    bool Breakpoint() const;
    void setBreakpoint(bool on) const;

private:
    uint64_t system_;
    int address_;
    int jumpToAddress_;
    std::string label_;
    std::string commandLine_;
    std::string description_;
    std::string comment_;
};

/// Lists a system's memory as code and data. It remembers the code that it has found from one listing to the next.
class ZELK_API MOS6502Disassembler : NonCopyable {
public:
    enum State { CLEAR, START, ENTRY, DONE };
    using DisassemblyEventHandler = std::function<void(MOS6502Disassembler&, int, const MOS6502Disassembly&)>;

    explicit MOS6502Disassembler(const EmulationSystem& system);
    ~MOS6502Disassembler();
    void Dispose();

    /// Raises OnStart, OnEntry for each row and OnDone on this thread, as callbacks, and writes the listing to
    /// the file if one is named.
    void disassemble(int startAddress, int endAddress, const std::string& outputFileName = {});
    /// Raises the event of that state. `row` is needed for ENTRY.
    void onDisassemble(int index, State state, const MOS6502Disassembly* row = nullptr);

    /// No listing raises this one: each repeats all that has been found so far, and begins anew with OnStart.
    Event<MOS6502Disassembler&> OnClear;
    Event<MOS6502Disassembler&> OnStart;
    Event<MOS6502Disassembler&, int, const MOS6502Disassembly&> OnEntry;
    Event<MOS6502Disassembler&> OnDone;

private:
    std::atomic<uint64_t> handle_;
};

// ---- Remote control -------------------------------------------------------------------------------------------------

/// Lets TCP clients watch, hear and control a computer. The stream is scrambled but not encrypted, so keep the port on
/// loopback or inside a tunnel.
class ZELK_API RemoteServer : NonCopyable {
public:
    /// Either drive may be null.
    RemoteServer(const Computer& computer, const Clock& clock, const DiscDrive* discDrive1,
                 const DiscDrive* discDrive2);
    ~RemoteServer();
    void Dispose() { close(); }

    /// Listens on that dotted IPv4 address, or for an empty one on any, in place of wherever it listened before. With
    /// `autoPause` the computer is paused while no client is connected. A `tcpBuffer` of 0 leaves the size of the send
    /// buffers to the system. False, with a line in the computer's log, when it cannot listen.
    bool open(int tcpPort, const std::string& tcpInterface, const std::string& password, bool autoPause, int tcpBuffer,
              bool noDelay);
    /// Ends every connection. Not from callbacks.
    void close();

private:
    uint64_t computer_;
    uint64_t clock_;
    std::array<uint64_t, 2> drives_;
    std::atomic<uint64_t> server_ = 0;
};

/// A tree of folders from which remote clients load images. It is called under the machine lock.
class IFileLibrary {
public:
    /// Enters the folder with that index, or for a negative one goes up.
    virtual bool changeDirectory(int index) = 0;
    /// Mounts the file with that index in drive 8 or 9, and injects its first entry. True when that gave the machine
    /// something it can use.
    virtual bool loadFile(uint8_t drive, int index) = 0;
    virtual std::vector<std::string> getFiles() = 0;
    virtual std::vector<std::string> getDirectories() = 0;

protected:
    ~IFileLibrary() = default;
};

/// The images in and below a folder of the host, for `Computer::setFileLibrary`.
class ZELK_API FileLibraryWrapper : NonCopyable {
public:
    /// Either drive may be null.
    FileLibraryWrapper(const Computer& computer, const DiscDrive* diskDrive8, const DiscDrive* diskDrive9,
                       const std::string& baseDirectory);
    /// Takes the library from every computer that has it. The last disc or cartridge stays where it is.
    ~FileLibraryWrapper();
    void Dispose();

    void changeBaseDirectory(const std::string& baseDirectory);
    IFileLibrary* getFileLibrary() const { return library_; }

private:
    std::shared_ptr<IFileLibrary> owned_;  ///< shared with a load that is under way
    std::atomic<IFileLibrary*> library_;
};

// ---- For those who build sinks --------------------------------------------------------------------------------------
//
// A sink takes sound, frames or MIDI bytes from a running machine; libzelk_host builds its own on what follows.
//
// One lock for the whole process guards the machines. Every function takes it, and callbacks run with it held. It is
// the outermost lock: never call into the library while holding a lock that one of your callbacks takes, unless you
// took a MachineGuard first.

/// Holds the machine lock, so that no machine moves and no callback starts. It does nothing on a thread that holds the
/// lock already. Do not sleep or join a thread under it.
class ZELK_API MachineGuard : NonCopyable {
public:
    MachineGuard();
    ~MachineGuard();

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

/// Lets go of the machine lock inside a callback that has to wait, as for a full queue. Make it before taking any lock
/// for the wait. What the callback was given stays valid, and whoever withdraws the sink waits for it to return.
class ZELK_API MachineRelease : NonCopyable {
public:
    MachineRelease();
    ~MachineRelease();

    /// Whether this thread's clock is being stopped. Look every few milliseconds, and then give up the wait.
    static bool cancelled();

private:
    struct Released;
    std::unique_ptr<Released> released_;
};

/// Gets the frames of every computer on which `Computer::setRenderer` was called, on the emulation thread.
class IFrameSink {
public:
    /// First the four layer planes of colour indices, as a ZelkFrameEndFunction gets them.
    virtual void FrameEnd(int width, int lines, int stride, const uint8_t* planes) = 0;
    /// Then, if the computer has a receiver, the cropped picture of packed ARGB rows that the receiver got.
    virtual void FrameEnd(int width, int lines, const uint32_t* pixels) = 0;

protected:
    ~IFrameSink() = default;
};

/// Makes this the one frame sink of the process. It stays yours.
ZELK_API void setFrameSink(IFrameSink* sink);

// Each of these removes a sink if it is still the one installed, and leaves a successor alone. On return no call is
// under way in it and none will come, so it may be destroyed; first end any wait that it is in. They work from inside
// callbacks too, but cannot then wait for a call under way.
ZELK_API void withdrawFrameSink(const IFrameSink* sink);
ZELK_API void withdrawSampleCallback(uint64_t computer, const IAudioSampleCallback* callback);
ZELK_API void withdrawMidiTransmitCallback(uint64_t device, const void* context);
ZELK_API void withdrawFileLibrary(const IFileLibrary* library);

/// Writes an error line to a system's log, or to standard error when there is no such system. It takes the machine
/// lock.
ZELK_API void logError(uint64_t system, const std::string& message);

/// Writes a debug line to a module of a system's log, if that module logs them. It takes the machine lock.
ZELK_API void logDebug(uint64_t system, int module, const std::string& message);

/// The sixteen colours as 0xAARRGGBB.
ZELK_API const std::array<uint32_t, 16>& palette();

}  // namespace ZelkRuntime
