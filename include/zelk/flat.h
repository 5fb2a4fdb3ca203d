#ifndef ZELK_FLAT_H
#define ZELK_FLAT_H

// The flat interface of libzelk, for C and for every language that can call C. C++ has classes on top of it in
// runtime.hpp.
//
// Handles. Every object is known by a 64-bit handle, and 0 is none. A function that is given 0, the handle of an object
// that is gone, or a handle of the wrong kind does nothing and gives 0 or null unless it says otherwise. Whoever
// creates an object deletes it, in any order. A "system" is a computer or a drive. Forget a system's handle when you
// delete it, since a later system may get the same one.
//
// Values. A flag is an int that is 0 or not. Success is 1 and failure 0. Text is UTF-8: what you pass is copied, and
// what you get stays the library's and is valid until its object changes or goes. No exception leaves a function.
//
// Threads. The clock runs the machines on a thread of its own, and every function may be called from any thread at any
// time. Callbacks come on the emulation thread or, when a call causes them, on the thread of that call. The machines
// stand still meanwhile, so a callback may call in, but must not wait for another thread that does. The texts and
// buffers it gets are valid during the call only.
//
// "Not from callbacks" marks the functions that wait for the end of the current cycle. Inside a callback they do
// nothing and log an error.
//
// The usual order is: setTraceFilePath, createSystemClock, createComputer, createDiscDrive1541, addSystemClock for the
// computer and then each drive, setNTSC, the callbacks, startComputer, startDiscDrive1541, setRenderer,
// startSystemClock.

#include <stddef.h>
#include <stdint.h>

#include "zelk/disassembly_row.h"
#include "zelk/screen_trace_record.h"

#if !defined(_WIN32)
#define ZELK_API __attribute__((visibility("default")))
#elif defined(BUILDING_ZELK)
#define ZELK_API __declspec(dllexport)
#else
#define ZELK_API __declspec(dllimport)
#endif

// Two C++ interfaces cross this header as pointers. runtime.hpp defines them.
#ifdef __cplusplus
namespace ZelkRuntime {
class IAudioSampleCallback;
class IFileLibrary;
}  // namespace ZelkRuntime
typedef ZelkRuntime::IAudioSampleCallback ZelkAudioSampleCallback;
typedef ZelkRuntime::IFileLibrary ZelkFileLibrary;
extern "C" {
#else
typedef struct ZelkAudioSampleCallback ZelkAudioSampleCallback;
typedef struct ZelkFileLibrary ZelkFileLibrary;
#endif

// ---- Files ----------------------------------------------------------------------------------------------------------

/// Sets the prefix of "log-<system>.log" and of the video dumps for the systems created from now on. It is empty at
/// first, which is the current directory; otherwise it ends with a separator.
ZELK_API void setTraceFilePath(const char* path);

/// The bytes of the file `directory` + `name`, where `directory` may be null. Release them with free(). Null, with
/// `size` untouched, when it cannot be read or the path is longer than 599 characters.
ZELK_API uint8_t* loadBinaryFile(const char* directory, const char* name, size_t* size);
/// The same for a text, which comes with "\n" for its line ends and a terminating zero.
ZELK_API char* loadTextFile(const char* path);

// ---- The clock ------------------------------------------------------------------------------------------------------

ZELK_API uint64_t createSystemClock(void);
/// Stops the clock if it runs. Its systems stay. Not from callbacks.
ZELK_API void deleteSystemClock(uint64_t clock);
/// Starts the emulation thread, counting from cycle 0.
ZELK_API void startSystemClock(uint64_t clock);
/// Ends the emulation thread, even when it stands in the debugger. Not from callbacks.
ZELK_API void stopSystemClock(uint64_t clock);
/// Gives the system the lowest free one of 16 slots, which are clocked in order. Ignored when it has one or none is
/// free.
ZELK_API void addSystemClock(uint64_t clock, uint64_t system);
ZELK_API void remSystemClock(uint64_t clock, uint64_t system);
ZELK_API uint32_t getCurrentCycle(uint64_t clock);
/// Pauses the system in the first slot, with the reason "Cycle", when the counter gets there.
ZELK_API void setBreakCycle(uint64_t clock, uint32_t cycle);
/// 1 is real time and 0 the top rate. Above 1 there is no sound.
ZELK_API void setSpeed(uint64_t clock, float factor);
/// Switches the clock and the computer, which are both needed, and `count` drives between PAL and NTSC.
ZELK_API void setNTSC(uint64_t clock, uint64_t computer, const uint64_t* drives, int count, int ntsc);
ZELK_API int isNTSC(uint64_t computer);

// ---- The computer ---------------------------------------------------------------------------------------------------

/// A ROM that cannot be read is logged as an error and left empty; the computer is made all the same.
ZELK_API uint64_t createComputer(const char* kernalRomFile, const char* basicRomFile, const char* charRomFile);
/// Takes it off its clock and unplugs its devices first. Those, its drives and its images stay yours to delete. Not
/// from callbacks.
ZELK_API void deleteComputer(uint64_t computer);
/// Powers the processor on, and drops the renderer: call setRenderer afterwards. Not from callbacks.
ZELK_API void startComputer(uint64_t computer);
/// Abandons the processor's current instruction.
ZELK_API void stopComputer(uint64_t computer);
/// Resets a computer or a drive between two cycles of its clock. Not from callbacks.
ZELK_API void resetComputer(uint64_t clock, uint64_t system, int hard);

// ---- Drives ---------------------------------------------------------------------------------------------------------

/// An empty 1541 on the computer's serial bus, from the two 8 KB halves of its ROM. A half that cannot be read is
/// logged as an error. Null without a computer, or when its bus, which takes four drives in its lifetime, is full. Not
/// from callbacks.
ZELK_API uint64_t createDiscDrive1541(uint64_t computer, uint8_t deviceNumber, const char* romC000File,
                                      const char* romE000File);
/// Takes the drive off its clock and its bus, whatever `computer` is, and deletes it. Not from callbacks.
ZELK_API void deleteDiscDrive1541(uint64_t computer, uint64_t drive);
/// Powers the drive's processor on.
ZELK_API void startDiscDrive1541(uint64_t drive);
/// Abandons the current instruction of the drive's processor.
ZELK_API void stopDiscDrive1541(uint64_t drive);
/// The drive's power switch.
ZELK_API void discDrive1541PowerOn(uint64_t drive);
ZELK_API void discDrive1541PowerOff(uint64_t drive);
/// The name of the inserted image, "Empty" for a blank disc and "-" for none.
ZELK_API const char* getCurrentDiskName(uint64_t drive);
ZELK_API void setDiscWriteProtected(uint64_t drive, int on);
/// Takes the disc out. Not from callbacks.
ZELK_API void clearDiscDrive(uint64_t drive);
/// Inserts a blank disc. Not from callbacks.
ZELK_API void insertEmptyDisc(uint64_t drive);
/// Writes the inserted disc as a G64 image. Gives 0, the error number, or -1 without a drive.
ZELK_API int saveDiscG64(uint64_t drive, const char* path);

// ---- Images ---------------------------------------------------------------------------------------------------------

/// Opens an image, of the first of the kinds .t64, .prg, .g64, .d64 and .crt that occurs in the file's own name, all in
/// lower or all in upper case. A disc goes into `drive` at once; a cartridge needs `computer`, and is plugged in by
/// injectFile. Null when the file cannot be read or is of no known kind.
///
/// For discs and cartridges this function, unmoutDisc, resetDiscEntry and injectFile are not for callbacks.
ZELK_API uint64_t mountDisc(const char* fileName, uint64_t drive, uint64_t computer);
/// Deletes the image. A cartridge is unplugged; a disc stays in its drive.
ZELK_API void unmoutDisc(uint64_t image);
/// The name of the next entry, or null at the end.
ZELK_API const char* nextDiscEntry(uint64_t image);
/// Starts the entries again. A disc is also put into its drive again.
ZELK_API void resetDiscEntry(uint64_t image);
/// Copies entry `index` into the computer's RAM and sets BASIC's end of program, or plugs a cartridge in. `start` and
/// `end` (exclusive) may be null.
ZELK_API void injectFile(uint64_t computer, uint64_t image, int index, int* start, int* end);

// ---- Keyboard, joysticks and mouse ----------------------------------------------------------------------------------

enum { ZELK_KEY_RESTORE = 0xFFFF };

/// A key code is the key's bit on port B of CIA 1 in the high byte and on port A in the low byte, or ZELK_KEY_RESTORE.
ZELK_API void setKeyboardMask(uint64_t computer, int pressed, uint32_t keyCode);
/// Types a short text, in place of any that is still being typed. Small letters are typed with Shift.
ZELK_API void sendASCIItoKeyboard(uint64_t computer, const char* text);
/// Closes or opens contacts of the joystick in port 1 or 2: up 1, down 2, left 4, right 8, fire 16.
ZELK_API void setJoystick(uint64_t computer, int port, int bits);
ZELK_API void releaseJoystick(uint64_t computer, int port, int bits);
/// Moves the proportional mouse. One movement counts for each time that the machine reads its position.
ZELK_API void setPotX(uint64_t computer, int value);
ZELK_API void setPotY(uint64_t computer, int value);
ZELK_API void setMouseSpeedFactor(uint64_t computer, float factor);

// ---- The expansion port and MIDI ------------------------------------------------------------------------------------

/// A RAM expansion of 1 to 16,384 KB for port 2 of that computer, not yet plugged in.
ZELK_API uint64_t createREU1750(uint64_t computer, int sizeKB);
/// Unplugs and deletes it. Not from callbacks.
ZELK_API void deleteREU1750(uint64_t device);
/// A MIDI interface for that computer, not yet plugged in. The settings are the offsets of its four registers, its
/// clock setting, and its interrupt line: 0 for IRQ and 1 for NMI.
ZELK_API uint64_t createMIDI6850(uint64_t computer, int baseAddress, int controlOffset, int statusOffset,
                                 int receiveOffset, int transmitOffset, int frequency, int irqLine);
/// Unplugs and deletes it. Not from callbacks.
ZELK_API void deleteMIDI6850(uint64_t device);
/// Changes the settings, and releases the interface's interrupt.
ZELK_API void setMIDI6850Register(uint64_t device, int controlOffset, int statusOffset, int receiveOffset,
                                  int transmitOffset, int frequency, int irqLine);
/// Plugs a device into port 1 ($DE00) or 2 ($DF00) of the computer it was made for. It stays yours. Not from callbacks.
ZELK_API void insertPortDevice(uint64_t computer, int port, uint64_t device);
/// Not from callbacks.
ZELK_API void removePortDevice(uint64_t computer, int port);

/// Queues bytes for the MIDI interface to receive.
ZELK_API void injectMidiData(uint64_t device, uint8_t byte);
ZELK_API void injectMidiBuffer(uint64_t device, const uint8_t* bytes, int count);

/// Gets each byte that a MIDI interface transmits, on the emulation thread. A result other than 0 is logged.
typedef int (*ZelkMidiTransmitFunction)(void* context, const uint8_t* bytes, int count);
/// Null removes it. Once this returns the old function is called no more.
ZELK_API void setMIDI6850OutCallback(uint64_t device, void* context, ZelkMidiTransmitFunction function);

/// Plays the SID directly. `channel` is 0 to 15 and `status` the upper four bits of the status byte, as 8 to 15.
ZELK_API void midiSIDMessage(uint64_t computer, int channel, int status, int data1, int data2);
/// The channels (1 to 16, or -1 for none) on which the SID takes control changes, and on which each voice takes notes
/// and programs, and each voice's transposition.
ZELK_API void setMidiConfiguration(uint64_t computer, int controlChannel, int noteChannel1, int noteChannel2,
                                   int noteChannel3, int programChannel1, int programChannel2, int programChannel3,
                                   int transpose1, int transpose2, int transpose3);

// ---- Pictures -------------------------------------------------------------------------------------------------------

// A renderer gets colour indices from 0 to 15, on the emulation thread. `planes` are the four layer planes, each 312
// rows of `stride` bytes, which hold a picture only in the stereo render mode; there 16 is no pixel.
typedef void (*ZelkLineFunction)(uint64_t computer, int line, int width, const uint8_t* row, uint64_t user);
typedef void (*ZelkFrameStartFunction)(uint64_t computer, uint64_t user);
typedef void (*ZelkFrameEndFunction)(uint64_t computer, int width, int height, int stride, const uint8_t* planes,
                                     uint64_t user);

/// Replaces the renderer, and calls `frameStart` once on this thread. Each function may be null. Not from callbacks.
ZELK_API void setRenderer(uint64_t computer, ZelkLineFunction line, ZelkFrameStartFunction frameStart,
                          ZelkFrameEndFunction frameEnd, uint64_t user);
/// Whether the layer planes are drawn as well.
ZELK_API void setRenderMode(uint64_t computer, int stereo);
/// The scan-line effect on a row of ARGB pixels: darkens `destination` and mixes `source` into it, in whole groups of
/// four pixels.
ZELK_API void fadeLine(int width, uint32_t* destination, const uint32_t* source);
/// Writes a bitmap of the next frame that ends while the screen trace is off; with no path, to VIC.bmp beside the logs.
ZELK_API void saveNextFrame(uint64_t computer, const char* path);

/// Glyph 0 to 511 of the character ROM as 8 x 8 ARGB pixels, which live as long as the computer.
ZELK_API const uint32_t* getCharBitmap(uint64_t computer, int index);
/// The glyph for an ASCII character; the blank where there is none.
ZELK_API uint32_t ascciToRomChar(signed char character);
/// Draws up to 80 glyphs over the picture, from column `x` of raster line `y`. Ignored when the id is in use.
ZELK_API void addOverlay(uint64_t computer, int id, int x, int y, uint8_t colour, int count, const uint32_t* glyphs);
ZELK_API void setOverlayText(uint64_t computer, int id, uint8_t colour, int count, const uint32_t* glyphs);
ZELK_API void setOverlayPosition(uint64_t computer, int id, int x, int y);
ZELK_API void remOverlay(uint64_t computer, int id);

// ---- Sound ----------------------------------------------------------------------------------------------------------

/// Replaces the receiver of the sound, which stays yours, and calls its setSampleRate on this thread. Null removes it.
/// Once this returns the old one is called no more. Not from callbacks.
ZELK_API void setAudioSampleCallback(uint64_t computer, ZelkAudioSampleCallback* callback);

/// Sums of these bits.
typedef int enumSidFilterType;
enum { ZELK_FILTER_LOW_PASS = 1, ZELK_FILTER_BAND_PASS = 2, ZELK_FILTER_HIGH_PASS = 4 };
typedef int enumSidFilterOsc;
enum { ZELK_FILTER_VOICE_1 = 1, ZELK_FILTER_VOICE_2 = 2, ZELK_FILTER_VOICE_3 = 4 };

// These reach the SID's registers as the processor would. `offset` is 0 to 31 and `voice` 0 to 2; others are ignored.
ZELK_API int audioRegisterRead(uint64_t computer, int offset);
ZELK_API void audioRegisterWrite(uint64_t computer, int offset, int value);
/// Opens or closes the gate, and clears the sync, ring and test bits.
ZELK_API void audioStart(uint64_t computer, int voice);
ZELK_API void audioStop(uint64_t computer, int voice);
/// A sum of triangle 1, sawtooth 2, pulse 4 and noise 8.
ZELK_API void audioSetWaveForm(uint64_t computer, int voice, int waveform);
/// The 16-bit frequency register. The getter gives what was last written.
ZELK_API void audioSetFrequenceIndex(uint64_t computer, int voice, int frequency);
ZELK_API int audioGetFrequenceIndex(uint64_t computer, int voice);
/// The envelope, each value from 0 to 15.
ZELK_API void audioSetADSR(uint64_t computer, int voice, int attack, int decay, int sustain, int release);
ZELK_API void audioSetPulseWidth(uint64_t computer, int voice, float percent);
ZELK_API void audioSetRing(uint64_t computer, int voice, int on);
ZELK_API void audioSetSync(uint64_t computer, int voice, int on);
/// 0 to 15.
ZELK_API void audioSetVolume(uint64_t computer, int volume);
ZELK_API int audioGetVolume(uint64_t computer);
/// The 11-bit cutoff register. The getter gives what was last written.
ZELK_API void audioSetCutoffFrequenceIndex(uint64_t computer, int cutoff);
ZELK_API int audioGetCutoffFrequenceIndex(uint64_t computer);
/// 0 to 15.
ZELK_API void audioSetResonance(uint64_t computer, int resonance);
/// The voices that go through the filter.
ZELK_API void audioSetFilterState(uint64_t computer, enumSidFilterOsc voices);
ZELK_API enumSidFilterOsc audioGetFilterState(uint64_t computer);
ZELK_API void audioSetFilterType(uint64_t computer, enumSidFilterType type);
ZELK_API enumSidFilterType audioGetFilterType(uint64_t computer);
/// Copies up to `count` of the 2000 samples in the oscilloscope's ring, and gives how many.
ZELK_API int audioGetOscilator(uint64_t computer, int16_t* samples, int count);

/// Register values in milliseconds.
ZELK_API int audioGetAttackTime(int value);
ZELK_API int audioGetDecayTime(int value);
ZELK_API int audioGetReleaseTime(int value);
/// Register values in hertz, at the PAL clock.
ZELK_API int audioDataToFrequence(int frequency);
ZELK_API int audioDataToCutoffFrequence(int cutoff);
/// A register value in per cent.
ZELK_API float audioDataToPulseWidth(int value);

// ---- The debugger ---------------------------------------------------------------------------------------------------

typedef int enumRunControl;
enum {
    ZELK_PAUSE = 0,       ///< stop before the next instruction; all systems of the clock stand still with it
    ZELK_RUN = 1,         ///< go on
    ZELK_RUN_TO_RTS = 2,  ///< when paused: go on until the next instruction is an RTS
    ZELK_STEP = 3         ///< when paused: execute one instruction
};

/// Returns at once. The debugger function tells when the processor has stopped.
ZELK_API void setRunControl(uint64_t system, enumRunControl mode);
/// Whether the system is paused.
ZELK_API int isSingleStep(uint64_t system);

enum { ZELK_DEBUGGER_BREAK = 0, ZELK_DEBUGGER_RUN = 1 };

/// Told on the emulation thread when a processor stops or goes on. The reason is "User", "Operation" (a breakpoint),
/// "MemoryRead", "MemoryWrite", "Rasterline" or "Cycle".
typedef void (*ZelkDebuggerFunction)(uint64_t system, int state, int address, int rasterLine, int rasterCycle,
                                     const char* reason, const char* message);
/// Null removes it.
ZELK_API void setDebuggerCallback(uint64_t system, ZelkDebuggerFunction function);

/// `pc` is the address of the instruction being executed; `status` has bit 5 set and B clear. Each may be null.
ZELK_API void getRegisters(uint64_t system, int* a, int* x, int* y, int* sp, int* pc, int* status);

typedef int ZelkResult;
enum { ZELK_NOT_DONE = 0, ZELK_DONE = 1 };

/// Real bus accesses: chips react, and memory breakpoints trip, as for the processor. Not done where nothing is mapped.
ZELK_API ZelkResult readMemory(uint64_t system, int address, int* value);
ZELK_API ZelkResult writeMemory(uint64_t system, int address, int value);

// Tables by address. One outside 0 to 65,535 is ignored and has nothing.
ZELK_API void setBreakpoint(uint64_t system, int address, int on);
ZELK_API int getBreakpoint(uint64_t system, int address);
ZELK_API void setMemoryReadBreakpoint(uint64_t system, int address, int on);
ZELK_API int getMemoryReadBreakpoint(uint64_t system, int address);
ZELK_API void setMemoryWriteBreakpoint(uint64_t system, int address, int on);
ZELK_API int getMemoryWriteBreakpoint(uint64_t system, int address);
/// Names and comments, for traces and listings. Null removes one, and is what you get where there is none.
ZELK_API void setOperationAddressName(uint64_t system, int address, const char* name);
ZELK_API const char* getOperationAddressName(uint64_t system, int address);
ZELK_API void setAddressComment(uint64_t system, int address, const char* comment);
ZELK_API const char* getAddressComment(uint64_t system, int address);

// ---- The disassembler and the assembler -----------------------------------------------------------------------------

enum { ZELK_LISTING_CLEAR = 0, ZELK_LISTING_START = 1, ZELK_LISTING_ENTRY = 2, ZELK_LISTING_DONE = 3 };

/// `row` is given with ZELK_LISTING_ENTRY only.
typedef void (*ZelkRowFunction)(uint64_t system, uint64_t context, int index, int state, const tagDisassembleData* row);

/// It remembers the code that it has found from one listing to the next.
ZELK_API uint64_t createDisassembler(uint64_t system);
/// Reports CLEAR to the row function of the last listing.
ZELK_API void freeDisassembler(uint64_t disassembler);
/// Follows the code from `start`, and lists up to `end`: to the file, if one is named, and on this thread to the row
/// function, if there is one, as START, an ENTRY for each row and DONE.
ZELK_API void disassemble(uint64_t disassembler, uint64_t context, int start, int end, const char* fileName,
                          ZelkRowFunction function);
/// Assembles a source file into the computer's RAM. Fails when it cannot be read or a line is wrong; the log says
/// which.
ZELK_API int assembleFile(uint64_t computer, const char* path, uint32_t startAddress);

// ---- The video debugger ---------------------------------------------------------------------------------------------

/// Records every half-cycle of each frame. Switching it on clears the records.
ZELK_API void logScreenEnable(uint64_t system, int on);
/// Pauses the system, with the reason "Rasterline", at the start of a line from 0 to 311.
ZELK_API void logScreenEnableLineBreak(uint64_t system, uint32_t line, int on);
ZELK_API int logGetScreenEnableLineBreak(uint64_t system, uint32_t line);
ZELK_API void logScreenDisableLineBreaks(uint64_t system);
/// The address of `height` (312) rows of `width` (130) tagScreenBufferTrace, which live as long as the system. They are
/// written while it runs, so read them in a callback or while it stands.
ZELK_API uint64_t getScreenBufferTrace(uint64_t system, int* width, int* height);

enum {
    ZELK_TRACE_PIXELS = 1,        ///< the address of the colour letters
    ZELK_TRACE_CPU_TEXT = 2,      ///< the address of the processor's text
    ZELK_TRACE_EVENTS = 3,        ///< the event bits
    ZELK_TRACE_ADDRESSES = 4,     ///< the address of up to eight 32-bit addresses
    ZELK_TRACE_ADDRESS_COUNT = 5  ///< how many of those there are
};

/// A field of the record of half-cycle `x` in line `y`, or 0 where there is none.
ZELK_API uint64_t getScreenBufferTraceInfo(uint64_t trace, int field, int x, int y);

// ---- Logs and events ------------------------------------------------------------------------------------------------

typedef int enumTraceLevel;
enum {
    ZELK_LEVEL_DEBUG = 1,
    ZELK_LEVEL_VERBOSE = 2,
    ZELK_LEVEL_INFO = 3,
    ZELK_LEVEL_WARNING = 4,
    ZELK_LEVEL_ERROR = 5
};

ZELK_API int getTraceModuleCount(uint64_t system);
ZELK_API const char* getTraceModuleName(uint64_t system, int index);
ZELK_API int isTracing(uint64_t system, int module, enumTraceLevel level);
/// Turns on a level and all above it. 0 acts as ZELK_LEVEL_ERROR, and any other number as ZELK_LEVEL_WARNING.
ZELK_API void setTraceLevel(uint64_t system, int module, enumTraceLevel level);

/// Gets every line of the log. `level` is one of the letters D, V, I, W and E.
typedef void (*ZelkTraceFunction)(uint64_t system, signed char level, const char* systemName, const char* moduleName,
                                  uint32_t cycle, int pc, const char* message);
/// Null removes it.
ZELK_API void setTraceCallback(uint64_t system, ZelkTraceFunction function);

enum {
    ZELK_INFO_HALF_TRACK = 0x20000001,
    ZELK_INFO_LED = 0x20000002,
    ZELK_INFO_MOTOR = 0x20000003,
    ZELK_INFO_DISC_MODIFIED = 0x20000004,
    ZELK_INFO_DISC_CHANGED = 0x20000005
};

/// Gets a drive's events. `data` is the new value itself, and points to nothing.
typedef void (*ZelkInfoFunction)(uint64_t system, int type, void* data);
/// Null removes it.
ZELK_API void setInfoCallback(uint64_t system, ZelkInfoFunction function);

// ---- Configurations and saved machines ------------------------------------------------------------------------------

/// Reads a tree of texts under keys from a file; a missing file gives an empty tree. The functions below take this
/// handle or that of a context inside the tree, which is valid until the context is replaced or the tree freed.
ZELK_API uint64_t readConfiguration(const char* path);
/// Writes the tree to its file. Fails for a context.
ZELK_API int writeConfiguration(uint64_t configuration);
/// Does nothing: the handle stays valid.
ZELK_API void closeConfiguration(uint64_t configuration);
/// Frees a tree without writing it. Does nothing for a context.
ZELK_API void freeConfiguration(uint64_t configuration);
/// A new, empty context in place of whatever the key held.
ZELK_API uint64_t createContext(uint64_t configuration, const char* key);
ZELK_API uint64_t getContext(uint64_t configuration, const char* key);

// A getter fails, and leaves the value alone, when the key holds no text.
ZELK_API int getConfigurationInt(uint64_t configuration, const char* key, int* value);
ZELK_API int setConfigurationInt(uint64_t configuration, const char* key, int value);
ZELK_API int getConfigurationFloat(uint64_t configuration, const char* key, float* value);
ZELK_API int setConfigurationFloat(uint64_t configuration, const char* key, float value);
ZELK_API int getConfigurationBool(uint64_t configuration, const char* key, int* value);
ZELK_API int setConfigurationBool(uint64_t configuration, const char* key, int value);
/// Copies at most `length` - 1 bytes and a terminating zero.
ZELK_API int getConfiguration(uint64_t configuration, const char* key, char* buffer, uint64_t length);
ZELK_API int setConfiguration(uint64_t configuration, const char* key, const char* value);
/// Copies at most `length` bytes, and adds their number to `count`, which may be null.
ZELK_API int getBinaryConfiguration(uint64_t configuration, const char* key, uint8_t* buffer, uint64_t length,
                                    uint64_t* count);
ZELK_API int getBinaryConfigurationLength(uint64_t configuration, const char* key, uint64_t* length);
/// No bytes leave the key as it is.
ZELK_API int setBinaryConfiguration(uint64_t configuration, const char* key, const uint8_t* bytes, uint64_t count);

/// Saves the clock, the computer if there is one, and the drives up to the first null one into the tree, between two
/// cycles. writeConfiguration makes a file of it. Not from callbacks.
ZELK_API void saveState(uint64_t configuration, uint64_t computer, uint64_t clock, const uint64_t* drives, int count);

enum {
    ZELK_LOAD_DONE = 0,
    ZELK_LOAD_NO_CLOCK = 1,
    ZELK_LOAD_NO_CLOCK_CONTEXT = 2,
    ZELK_LOAD_NO_COMPUTER_CONTEXT = 3,  ///< the clock has been loaded
    ZELK_LOAD_NO_CONFIGURATION = 5,
    ZELK_LOAD_FAILED = -1  ///< called from a callback, or out of memory
};

/// Loads what saveState saved, each drive from the state with its device number, and gives one of the codes above. Not
/// from callbacks.
ZELK_API int loadState(uint64_t configuration, uint64_t computer, uint64_t clock, const uint64_t* drives, int count);

// ---- Remote control -------------------------------------------------------------------------------------------------

/// Lets TCP clients watch, hear and control the computer, as docs/remote-protocol.md describes. The stream is scrambled
/// with the password but not encrypted, so keep the port on loopback or inside a tunnel.
///
/// Either drive may be 0. `adapter` is the dotted IPv4 address to listen on; null or empty is any. `sendBuffer` is the
/// size of each connection's send buffer, or 0 for the system's. Gives 0 without a computer or a clock, or when it
/// cannot listen, which is logged. The clients' commands, and the callbacks that they cause, run on the server's own
/// threads.
ZELK_API uint64_t openServer(uint64_t computer, uint64_t clock, uint64_t drive1, uint64_t drive2, int port,
                             const char* adapter, const char* password, int sendBuffer, int noDelay);
/// Ends every connection and deletes the server. Not from callbacks.
ZELK_API void closeServer(uint64_t server);
/// With this on the computer is paused while no client is connected. It is paused or released at once.
ZELK_API void serverAutopause(uint64_t server, int on);
/// The files that remote clients may load. The library stays yours; null removes it.
ZELK_API void setFileLibrary(uint64_t computer, ZelkFileLibrary* library);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
