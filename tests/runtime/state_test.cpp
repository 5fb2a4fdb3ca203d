/*
 * Checks that a saved machine state has all its expected keys and that damaged values in it are
 * refused. A fixture runs a computer with its devices, stops the clock and saves the state. The
 * first test reads the file back with a small parser that does not depend on Configuration and
 * compares the names with a table. The second overwrites one value at a time in the Configuration,
 * loads it, expects one error and saves again to see that the machine kept its old value. Both
 * need the clock to stand, since a running machine would change what is compared.
 */
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "runtime/rig.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;
using testing::ElementsAre;
using testing::StartsWith;

using Keys = std::set<std::string>;

/// A context of a saved file as its text shows it.
struct Context {
    // Names alone are kept, without their values, because the values depend on how far the machine
    // has run.
    Keys attributes;
    std::map<std::string, Context> children;

    Keys childNames() const {
        Keys names;
        for (const auto& child : children) names.insert(child.first);
        return names;
    }
};

// Reads the lines of one context and calls itself for the contexts inside it, all on the same
// stream, so that after a call the stream stands behind the line that closed the child. Take the
// lines ">Clock", "Speed=100" and "<": the first opens the child Clock and recurses, the second
// adds the key Speed to it, the third returns to the parent. The end of the text closes whatever
// is still open, so a file cut short gives a partial tree and no error.
void readContext(std::istream& text, Context& context) {
    for (std::string line; std::getline(text, line);) {
        // The file is read in binary mode, so the carriage return of a CRLF line end is still
        // there and would become part of a context's name.
        if (line.ends_with('\r')) line.pop_back();
        line.erase(0, line.find_first_not_of(' '));
        // A line of nothing but spaces ends the context as well: find_first_not_of gives npos for
        // it and erase empties the line. At the top level this ends the reading, and any text
        // behind it is not seen.
        if (line.empty() || line.front() == '<') return;
        if (line.front() == '>') {
            // Contexts of the same name under one parent are merged, since operator[] returns an
            // entry that already exists.
            readContext(text, context.children[line.substr(1)]);
        } else {
            context.attributes.insert(line.substr(0, line.find('=')));
        }
    }
}

Context readFile(const std::string& path) {
    // A file that cannot be opened gives an empty root without an error here; the first row of the
    // table then fails, because it expects children.
    std::ifstream text(path, std::ios::binary);
    Context root;
    readContext(text, root);
    return root;
}

/// "A/B/C" within the tree; an empty path is the root.
const Context* find(const Context& root, const std::string& path) {
    // The result points into the tree, so it must not be used after root is gone. A name missing
    // at any level gives null.
    const Context* context = &root;
    std::istringstream names(path);
    for (std::string name; std::getline(names, name, '/');) {
        const auto child = context->children.find(name);
        if (child == context->children.end()) return nullptr;
        context = &child->second;
    }
    return context;
}

// The same walk over a live Configuration. The first name is taken before the loop, so an empty
// path asks for a context with an empty name and does not give the root. In "C64/IO2/IODevice" the
// slash at 3 is followed by one at 7, which makes substr(4, 3), "IO2". Behind the slash at 7 there
// is no other; npos - 7 - 1 is still a huge count, and substr stops at the end of "IODevice". A
// missing context ends the loop with an empty optional before it is dereferenced.
std::optional<Configuration> find(const Configuration& root, const std::string& path) {
    std::optional<Configuration> context = root.getContext(path.substr(0, path.find('/')));
    for (size_t slash = path.find('/'); context && slash != std::string::npos; slash = path.find('/', slash + 1)) {
        context = context->getContext(path.substr(slash + 1, path.find('/', slash + 1) - slash - 1));
    }
    return context;
}

// Makes the keys prefix0 to prefix(count - 1). The format has to take exactly one int, and it sets
// the padding: "%02d" with a count of 84 gives Track00 to Track83. snprintf cuts a number that is
// too long for the buffer.
Keys numbered(const std::string& prefix, int count, const char* format = "%d") {
    Keys keys;
    for (int i = 0; i < count; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, format, i);
        keys.insert(prefix + number);
    }
    return keys;
}

// The left set is taken by value, so adding to a shared constant such as kMemory leaves the
// constant as it is.
Keys operator+(Keys keys, const Keys& more) {
    keys.insert(more.begin(), more.end());
    return keys;
}

/// A computer with a drive, a RAM expansion unit and a MIDI interface, all of them having run.
class SavedMachine : public Rig {
protected:
    // The devices are attached before the clock starts, so they take part in the run. The clock is
    // stopped again at the end, which lets the tests save, load and read the events without the
    // machine lock. The check is an EXPECT because an ASSERT returns from its function in a way
    // that a constructor does not allow.
    SavedMachine() {
        computer.setREU(128);
        computer.setMIDI6850(true, 0, 0, 1, 1, 0, 0);
        drive->setCallback(&events);
        computer.setJoystick(2, JoystickFire);
        clock.startSystemClock();
        EXPECT_TRUE(runsOn(clock));
        clock.stopSystemClock();
    }

    void save(Configuration& state) { Zelk::saveState(state, computer, clock, {drive.get()}); }

    // Initialised after the Rig base, whose clock and computer addDrive needs, and before the
    // constructor body, which uses the drive. It is also destroyed before both of them.
    const std::unique_ptr<DiscDrive> drive = addDrive(8);
};

TEST_F(SavedMachine, KeepsTheKeysOfEveryComponent) {
    {
        // The block ends the life of the configuration before the file is read, so nothing that it
        // might still hold back can be missing from the text.
        Configuration state(folder.file("state"));
        save(state);
    }
    const Context root = readFile(folder.file("state"));

    // Key sets that several contexts share are named once and extended with +. Names have to match
    // the file letter by letter, odd spellings included: correcting one here alone makes the test
    // fail.
    const Keys kMemory = {"Data", "Start", "End"};
    const Keys kWindow = kMemory + Keys{"IODeviceType"};
    const Keys kCia = {"NTSCCount",
                       "IsNTSC",
                       "StopClock",
                       "CyclesCountForTensSec",
                       "TimerA",
                       "TimerB",
                       "TimerAChanged",
                       "TimerBChanged",
                       "TimerALatch",
                       "TimerAOn",
                       "TimerBLatch",
                       "TimerBOn",
                       "IRQLine",
                       "IRQEnableMask",
                       "IRQSetMask",
                       "SPPinLevel",
                       "CountPinLevel",
                       "SerialData",
                       "PortADirections",
                       "PortBDirections",
                       "PortALatch",
                       "PortBLatch",
                       "AlarmTensSec",
                       "ClockTensSec",
                       "ClockSec",
                       "LatchSec",
                       "AlarmSec",
                       "ClockMinutes",
                       "LatchMinutes",
                       "AlarmMinutes",
                       "ClockHours",
                       "LatchHours",
                       "AlarmHours",
                       "ClockPM",
                       "AlarmPM",
                       "LatchPM",
                       "IndicateTimerAUnderflowPinB6",
                       "IndicateTimerBUnderflowPinB7",
                       "TimerAOverflowPinInvert",
                       "TimerAUnderflowStop",
                       "TimerBOverflowPinInvert",
                       "TimerBUnderflowStop",
                       "TimerACountsCNTPin",
                       "ShiftRegisterDirectionOutut",
                       "Clock50Hz",
                       "WriteTensOfSecRegSetsAlarm",
                       "TimerBCounts",
                       "TimerAControl",
                       "TimerBControl"};
    const Keys kVoice = {"ControlRegister",
                         "AttackTimeIndex",
                         "DecayTimeIndex",
                         "SustainLevel",
                         "ReleaseTimeIndex",
                         "Frequence",
                         "PulseWidth",
                         "WaveForm",
                         "Gate",
                         "Sync",
                         "RingMod",
                         "Test",
                         "LastTest",
                         "CurrentEnvelope",
                         "EnvelopeCycle",
                         "EnvelopeCycleCount",
                         "ExpEnvelopeCycle",
                         "ExpEnvelopeCycleCount",
                         "EnvelopePhase"};
    const Keys kVia = {"IER",  "IFR", "PCR", "ACR",  "IRB",  "ORB",      "IRA",      "ORA",
                       "DDB",  "DDA", "SR",  "T1CH", "T1LL", "T1LH",     "T2LL",     "T2CL",
                       "T2CH", "CA1", "CB1", "CA2",  "CB2",  "Counter1", "Counter2", "PB7state"};
    // Checked in full for Sprite7 alone; for the other sprites the table asks only that their
    // contexts exist as children of VIC2.
    const Keys kSprite = {"MonochromColor",
                          "MultiColor0",
                          "MultiColor1",
                          "MultiColor2",
                          "MultiColor3",
                          "CurrentBitmapMaskShift",
                          "xExpandFlipFlop",
                          "yExpandFlipFlop",
                          "MultiColorFlipFlop",
                          "MultiColor",
                          "ProcessThisLine",
                          "xExpand",
                          "xPosition",
                          "yPosition",
                          "HasData",
                          "SpriteLine0",
                          "SpriteLine1",
                          "SpriteLine2",
                          "CurrentByte",
                          "CurrentBitmapMask",
                          "VICBankAddress",
                          "SpriteDataPointerAddress",
                          "SpriteDataBaseAddress",
                          "LastSpriteDataBaseAddress",
                          "MC",
                          "MCBase",
                          "DMA",
                          "YExpandClearedIn15",
                          "Visible"};
    const Keys kVic = Keys{"FrameDone",
                           "VCBase",
                           "VC",
                           "RC",
                           "VMLI",
                           "DENSetIn30",
                           "State",
                           "LastBadLineCondition",
                           "ScreenBuffer",
                           "BufferColorMatrix",
                           "BufferVideoMatrix",
                           "xResolution",
                           "yResolution",
                           "RasterHalfCyclesPerLine",
                           "IsNTSC",
                           "MaxXCoord",
                           "FirstXCoord",
                           "XCoord",
                           "Rasterline",
                           "RasterCycle",
                           "VerticalBorderFlipFlop",
                           "MainBorderFlipFlop",
                           "GraphicsMode",
                           "BA",
                           "IsBadLineCondition",
                           "SpriteBACount",
                           "CurrentTopBorder",
                           "CurrentBottomBorder",
                           "CurrentLeftBorder",
                           "CurrentRightBorder",
                           "VICBankIndex",
                           "FrameCount",
                           "ControlRegister11",
                           "ControlRegister12",
                           "InterruptEnabledMask",
                           "InterruptRegister",
                           "ColorBorder",
                           "ColorBackground0",
                           "ColorBackground1",
                           "ColorBackground2",
                           "ColorBackground3",
                           "DisplayEnabled",
                           "Lines25",
                           "FirstLineOffset",
                           "ExtendedColorMode",
                           "BitmapMode",
                           "ControlRegister16",
                           "MultiColorMode",
                           "Columns40",
                           "FirstColumnOffset",
                           "SpriteVisibleMask",
                           "SpriteSpriteCollisionMask",
                           "SpriteBackgroundCollisionMask",
                           "ControlRegister18",
                           "BaseAddressColorMemory",
                           "BaseAddressScreenMemory",
                           "BaseAddressCharMemory",
                           "BaseAddressBitmap",
                           "VICBankAddress",
                           "SpritesMultiColor",
                           "SpritePriorityMask",
                           "SpriteMultiColor0",
                           "SpriteMultiColor1",
                           "ControlRegister10",
                           "ControlRegister17",
                           "ControlRegister1D",
                           "RasterLineInterruptEnabled",
                           "SpriteBackgroundColInterruptEnabled",
                           "SpriteSpriteColInterruptEnabled",
                           "LightpenInterruptEnabled",
                           "RasterLineInterruptRegister",
                           "FirstLineOffsetLast",
                           "PixelDataInput",
                           "PixelDataOutput"} +
                      numbered("SpritePositionX", 8) + numbered("SpritePositionY", 8);
    // The bus has a connection for the computer and one for the drive.
    const Keys kLine = {"Connections", "S0", "C0", "S1", "C1"};

    // One row for each context that is checked in full, with the path from the root and the exact
    // sets of keys and child contexts. A new field in the saved state fails the test just as a
    // lost one does, so its key has to be added here. Contexts without a row, such as C64/MOS6502,
    // are covered only by their name in the parent's row. Of numbered series the last member has a
    // row: Sprite7 and Pixeldata27.
    const struct {
        std::string path;
        Keys attributes;
        Keys children;
    } kContexts[] = {
        {"", {}, {"Clock", "C64", "DiscDrives"}},
        {"Clock", {"Cycles", "Speed", "IsNTSC", "CorrectionCycleCount"}, {}},
        {"C64",
         {"NTSC", "DMA-IO", "DMA-VIC", "CycleCount", "LastMemConfig", "SerialPin", "ExromPin", "GamePin",
          "UltimaxActive"},
         {"CPU-IO", "RAM", "IO1", "IO2", "CIA1", "CIA2", "Color", "SID", "VIC2", "Keyboard", "SerialBus", "Joystick1",
          "Joystick2", "ROM-LOW", "ROM-HIGH", "ROM-ULTIMAX", "MOS6502"}},
        {"C64/CPU-IO", {"PortDirection", "PortData"}, {}},
        {"C64/RAM", kMemory, {}},
        {"C64/Color", kMemory, {}},
        {"C64/CIA1", kCia, {}},
        {"C64/CIA2", kCia, {}},
        {"C64/Keyboard", Keys{"RowInLevel", "ColInLevel"} + numbered("MatrixRow", 8), {}},
        {"C64/Joystick1", {"Contacts"}, {}},
        {"C64/Joystick2", {"Contacts"}, {}},
        {"C64/SerialBus", {}, {"ATN", "Data", "Clock", "Heard"}},
        {"C64/SerialBus/Heard", {"Atn", "Clock", "Data", "ChangeCycle"}, {}},
        {"C64/SerialBus/ATN", kLine, {}},
        {"C64/SerialBus/Data", kLine, {}},
        {"C64/SerialBus/Clock", kLine, {}},
        {"C64/IO1", kWindow, {"IODevice"}},
        {"C64/IO1/IODevice",
         kMemory + Keys{"Ready",
                        "IrqSet",
                        "ClearToSend",
                        "CarrierDetected",
                        "TxReady",
                        "RxReady",
                        "ReceiverOverrun",
                        "EnableTransmitInterrupt",
                        "EnableReceiveInterrupt",
                        "Transmitting",
                        "IrqLine",
                        "Frequ",
                        "ControlRegister",
                        "StatusRegister",
                        "TransmitDataRegister",
                        "ReceiveDataRegister",
                        "ReceiveDelay",
                        "TransmitDelay",
                        "DelayCycles",
                        "ReceiveData",
                        "TransmitData",
                        "TransmitControl",
                        "TransmitType",
                        "CounterDivider"},
         {}},
        {"C64/IO2", kWindow, {"IODevice"}},
        {"C64/IO2/IODevice",
         kMemory + Keys{"MemorySize", "Memory", "TransferActive", "Ready", "AddressMask", "TransferReuAddress",
                        "TransferComputerAddress", "TransferCount", "SwapByte", "Status", "Command", "ComputerBase",
                        "ReuBase", "TransferLen", "IrqMask", "Control"},
         {}},
        {"C64/VIC2", kVic, numbered("Sprite", 8) + numbered("Pixeldata", 28)},
        {"C64/VIC2/Sprite7", kSprite, {}},
        {"C64/VIC2/Pixeldata27", {"Color", "Foreground", "Index"}, {}},
        {"C64/SID",
         {"PotX",       "PotY",        "OSC3Off",    "Volume",     "FilterCutoff",        "Resonance",
          "FilterType", "FilterLow",   "FilterHigh", "FilterBand", "FilterNotch",         "FilterF",
          "FilterQ",    "FilterScale", "A0",         "B1",         "CurrentSamplingRate", "Filter0",
          "Filter1",    "Filter2"},
         {"OSC0", "OSC1", "OSC2"}},
        {"C64/SID/OSC0", kVoice, {}},
        {"C64/SID/OSC2", kVoice, {}},
        {"DiscDrives", {}, {"Drive8"}},
        {"DiscDrives/Drive8",
         {"DeviceNumber", "IsNTSC", "DiscChange", "DiscChangeCycle", "PerformanceDelayTimeout", "PerformanceDelay",
          "PerformanceDelayCounter", "ConnectionId", "DiscImage", "CyclesCount"},
         {"Serial", "Mechanics", "MOS6502", "VIA1", "VIA2", "RAM"}},
        {"DiscDrives/Drive8/Serial", {"DataOut", "ClockOut", "DataIn", "ClockIn", "AtnIn", "AtnAckn"}, {}},
        {"DiscDrives/Drive8/VIA1", kVia, {}},
        {"DiscDrives/Drive8/VIA2", kVia, {}},
        {"DiscDrives/Drive8/RAM", kMemory, {}},
        {"DiscDrives/Drive8/Mechanics",
         {"BytesPerTracks",     "NumberOfTracks",
          "TrackPosBitOffset",  "TrackPosBitTime",
          "TrackPosByteOffset", "DeviceNumber",
          "DiscModified",       "CurrentTrack",
          "SpeedCorrection",    "ByteReadSet",
          "ByteReadEnabled",    "BitBufferCount",
          "Rotating",           "LED",
          "WriteProtection",    "IsReadingSync",
          "StepperValue",       "DataDensity",
          "LastReadByte",       "NextWriteByte",
          "WriteByte",          "HeadMode"},
         {"Tracks", "UD2", "DensityTimer", "UF4"}},
        {"DiscDrives/Drive8/Mechanics/Tracks", {}, numbered("Track", 84, "%02d")},
        {"DiscDrives/Drive8/Mechanics/UD2", {"Bit", "Data"}, {}},
        {"DiscDrives/Drive8/Mechanics/DensityTimer", {"Counter", "StartCounter"}, {}},
        {"DiscDrives/Drive8/Mechanics/UF4", {"Overflow", "ChangedQB", "Counter", "CounterLast"}, {}},
    };
    for (const auto& [path, attributes, children] : kContexts) {
        const Context* context = find(root, path);
        // A missing context ends the test, since the next lines dereference it. Differences in
        // names do not, so one run shows all of them up to that point.
        ASSERT_TRUE(context) << path;
        EXPECT_EQ(context->attributes, attributes) << path;
        EXPECT_EQ(context->childNames(), children) << path;
    }
}

TEST_F(SavedMachine, RefusesEachValueOutOfRangeAndKeepsThatField) {
    const struct {
        const char* context;
        const char* key;
        const char* value;
    } kDamages[] = {
        {"C64/Keyboard", "MatrixRow0", "99999"},
        {"C64/Keyboard", "MatrixRow7", "256"},
        {"C64/Keyboard", "RowInLevel", "-1"},
        {"C64/Keyboard", "ColInLevel", "256"},
        {"C64/Joystick2", "Contacts", "4294967296"},
        {"C64/IO2/IODevice", "SwapByte", "512"},
        {"C64/IO2/IODevice", "Status", "256"},
        {"C64/IO1/IODevice", "ControlRegister", "-1"},
        {"C64/IO1/IODevice", "StatusRegister", "16"},
        {"C64/IO1/IODevice", "TransmitDataRegister", "16"},
        {"C64/IO1/IODevice", "ReceiveDataRegister", "-1"},
        {"C64/IO1/IODevice", "ReceiveData", "256"},
        {"C64/VIC2", "InterruptRegister", "256"},
        {"C64/VIC2", "InterruptEnabledMask", "-1"},
        {"C64/VIC2", "RasterLineInterruptRegister", "512"},
        {"C64/VIC2", "RasterLineInterruptRegister", "-1"},
        {"C64/VIC2", "CurrentTopBorder", "9999"},
        {"C64/VIC2", "CurrentBottomBorder", "312"},
        {"C64/VIC2", "ControlRegister11", "256"},
        {"C64/VIC2/Pixeldata3", "Color", "255"},
        {"C64/VIC2/Pixeldata3", "Color", "16"},
        {"C64/VIC2/Pixeldata3", "Foreground", "2"},
        {"C64/VIC2/Sprite2", "MonochromColor", "16"},
        {"C64/VIC2/Sprite2", "MultiColor1", "255"},
        {"C64/CIA1", "PortALatch", "256"},
        {"C64/CIA2", "TimerAControl", "-1"},
        {"C64/SID/OSC1", "ControlRegister", "256"},
        {"C64/CPU-IO", "PortData", "256"},
        {"C64/MOS6502", "FetchOperand", "65536"},
        {"DiscDrives/Drive8/VIA2", "IER", "256"},
        {"DiscDrives/Drive8/Mechanics", "LastReadByte", "-1"},
        {"DiscDrives/Drive8/Mechanics/UD2", "Data", "-1"},
    };
    for (const auto& [path, key, value] : kDamages) {
        Configuration state(folder.file("state"));
        // Fills the state from the machine for each row, so that the damage of the row before is
        // overwritten and one bad value is left at a time.
        save(state);
        std::optional<Configuration> context = find(state, path);
        ASSERT_TRUE(context) << path;
        // The value before the damage is what the machine must still hold at the end. The check
        // below also catches a misspelt key, which would otherwise be written as a new entry and
        // test nothing.
        const std::optional<std::string> saved = context->readString(key);
        ASSERT_TRUE(saved) << path << " " << key;
        context->writeString(key, value);
        // Cleared after the save and right before the load, so the errors counted below come from
        // the load.
        events.errors.clear();

        // A bad value does not make the load fail as a whole: the result is still ZELK_LOAD_DONE,
        // and the refusal shows up only as a traced error.
        EXPECT_EQ(Zelk::loadState(state, computer, clock, {drive.get()}), ZELK_LOAD_DONE);
        const std::string where = path;
        // The message names the innermost context: "DiscDrives/Drive8/Mechanics/UD2" gives "UD2".
        // For a path without a slash rfind gives npos, npos + 1 is 0, and the whole path is the
        // name. ElementsAre with one matcher demands exactly one error, so a refusal of any other
        // field fails the row.
        const std::string name = where.substr(where.rfind('/') + 1);
        EXPECT_THAT(events.errors, ElementsAre(StartsWith("Bad state value[" + name + "/" + key + "]: ")))
            << path << " " << key << " " << value;

        // Saving again writes what the machine holds now over the damaged entry. If the load had
        // taken the bad value, cut it or reset the field to a default that differs, the comparison
        // with the value saved before would fail.
        save(state);
        EXPECT_EQ(find(state, path)->readString(key), saved) << path << " " << key << " " << value;
    }
}

}  // namespace
}  // namespace zelk::test
