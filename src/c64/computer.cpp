/*
 * Puts the machine together and runs it. The constructor joins memories and chips by pointers and
 * callbacks, then writes the processor port so that the memory map follows it. After that clock()
 * and clockTurn() drive clockCycle(), which steps the chips in a fixed order, while pin changes
 * come back to the board through the callbacks set here. The flags in extras_ decide whether a
 * cycle also steps the keyboard and the expansion port. A hard reset and a loaded state depend on
 * the order of their steps too.
 */
#include "c64/computer.hpp"

#include <algorithm>

#include "c64/source_masks.hpp"
#include "cpu/assembler.hpp"

namespace zelk {
namespace {

// The processor port as the Kernal sets it: BASIC, the Kernal and I/O show.
constexpr uint8_t kPortDirection = 0x2F;
constexpr uint8_t kPortData = 0x37;

/// The Kernal's flag: 1 for PAL, 0 for NTSC.
constexpr uint16_t kPalFlagAddress = 0x02A6;

// The SID's class has a mask of its own; the build fails if it drifts from the board's table.
static_assert(SID6581::kSourceMask == source::kSid);

constexpr uint32_t kOpaqueBlack = 0xFF000000;

/// In the order of Module.
constexpr std::array kModuleNames = {"Global", "CPU",      "Memory",   "VIC",       "CIA",
                                     "ASM",    "Keyboard", "Computer", "Interface", "SID",
                                     "Serial", "Sprite",   "MIDI-SID", "MIDI-EXT",  "CARTRIDGE"};

}  // namespace

// Members are built in the order of their declaration, whatever the order here. The memory map
// takes pointers to the memories and chips, and the processor takes the map's bus, so those two
// must stay declared last among the parts.
Computer::Computer(std::span<const uint8_t> kernal, std::span<const uint8_t> characters, std::span<const uint8_t> basic,
                   std::string_view traceDirectory)
    : System("C64", traceDirectory),
      blank_(trace()),
      cpuPort_("CPU-IO", kPortDirection, kPortData, trace()),
      ram_(true, "RAM", 0x0000, 0xFFFF, {}, trace()),
      colour_(true, "Color", 0xD800, 0xDBFF, {}, trace()),
      colourView_(&colour_, nullptr),
      kernal_(false, "Kernal", 0xE000, 0xFFFF, kernal, trace()),
      basic_(false, "Basic", 0xA000, 0xBFFF, basic, trace()),
      characters_(false, "Char", 0xD000, 0xDFFF, characters, trace()),
      characters1000_(false, "Char1000", 0x1000, 0x1FFF, characters, trace()),
      characters9000_(false, "Char9000", 0x9000, 0x9FFF, characters, trace()),
      expansionPort_(*this, trace()),
      cia1_("CIA1", 0xDC00, 0xDCFF, source::kCia1, trace()),
      cia2_("CIA2", 0xDD00, 0xDDFF, source::kCia2, trace()),
      keyboard_(trace()),
      joystick1_("Joystick 1", source::kJoystick1, trace()),
      joystick2_("Joystick 2", source::kJoystick2, trace()),
      serialBus_(trace()),
      sid_("SID", trace()),
      midiSid_(trace(), &sid_),
      vic_("VIC2", 0xD000, 0xD3FF, source::kVic, trace()),
      memoryMap_({&blank_, &cpuPort_, &ram_, &kernal_, &basic_, &characters_, &characters1000_, &characters9000_,
                  &expansionPort_.romLow(), &expansionPort_.romHigh(), &expansionPort_.romUltimax(), &vic_, &sid_,
                  &colour_, &cia1_, &cia2_, getPortWindow(1), getPortWindow(2)},
                 getTraceContext()),
      cpu_(this, &memoryMap_.processorBus(), trace()) {
    addTraceModules();
    addRoutineNames();
    addAddressComments();
    expandGlyphs();

    cpuPort_.setWriteCallback(this);
    using Devices = std::initializer_list<NativeDevice*>;
    for (auto* device :
         Devices{getPortWindow(1), getPortWindow(2), &vic_, &cia1_, &cia2_, &keyboard_, &joystick1_, &joystick2_}) {
        device->setDeviceCallback(this);
    }
    // The CIAs report to the board, where setIRQ() and setNMI() choose the processor's line. The
    // port windows and the VIC reach the processor directly.
    for (auto* device : Devices{&cia1_, &cia2_}) device->setInterruptLines(this);
    for (auto* device : Devices{getPortWindow(1), getPortWindow(2), &vic_}) device->setInterruptLines(&cpu_);

    // clockCycle() clocks CIA 1 alone, so CIA 2 depends on this link to advance.
    cia2_.shareCountdown(cia1_);
    cia2_.answerPortAWith(&Computer::cia2PortA, this);
    serialBus_.setCycleSource(&cpu_.core().cycle);
    // Must follow setWriteCallback(): the write to the port's data register sets up the memory map
    // through onWrite().
    initialiseCpuPort();
    vic_.setVideoDataBus(getVideoDatabus(), &ram_, &colourView_, &characters_);
    vic_.setCPU(&cpu_);
}

void Computer::addTraceModules() {
    for (size_t number = 0; number < kModuleNames.size(); ++number) {
        const auto module = static_cast<Module>(number);
        trace()->addModule(module, kModuleNames[number], module == Module::Global || module == Module::Cartridge);
    }
}

void Computer::expandGlyphs() {
    const std::span<const uint8_t> rom = characters_.cells();
    for (size_t pixel = 0; pixel < kGlyphs * kGlyphPixels; ++pixel) {
        // The leftmost pixel is the top bit. Pixel 75 is bit 0x10 of byte 9, and becomes pixel 11
        // of glyph 1: row 1, column 3. The 512 glyphs of 64 pixels take 4096 bytes of ROM.
        const bool set = rom[pixel / 8] & 0x80 >> pixel % 8;
        glyphs_[pixel / kGlyphPixels][pixel % kGlyphPixels] = set ? kOpaqueBlack : 0;
    }
}

void Computer::initialiseCpuPort() {
    // The direction goes first because onWrite() rebuilds the memory map on a data write alone,
    // and the port is then complete.
    getDatabus()->write(CPUIOPort::kDirection, kPortDirection);
    getDatabus()->write(CPUIOPort::kData, kPortData);
}

void Computer::start() {
    vic_.installDefaultScreen();
    cycleCount_ = 0;
    cpu_.powerOn();
}

// The VIC is clocked twice in a cycle on either path, before the processor and after the sound
// chip. With extras the keyboard comes ahead of the second VIC clock and the expansion port after
// it. One extra is enough for both: with a device plugged in and nothing typed, extras_ is 2 and
// the keyboard is clocked too.
template <bool tested>
void Computer::clockCycle(uint32_t cycle) {
    cia1_.clock();  // and CIA 2 with it
    vic_.clock();
    cpu_.clock(cycle);
    const bool turnGiven = sid_.clock(cycle);
    // The typing queue and the expansion port cost a single test while they are empty, or none (see clockTurn).
    if (tested ? extras_ != 0 : turnGiven) [[unlikely]] {
        keyboard_.clock();
        vic_.clock();
        expansionPort_.clock();
        return;
    }
    vic_.clock();
}

void Computer::clock(uint32_t cycle) {
    // A single cycle looks at extras_ itself, so it does not matter whether the sound chip gives
    // turns.
    clockCycle<true>(cycle);
}

[[gnu::flatten]] void Computer::clockTurn(ClockTurn& turn) {
    // A turn that begins without extras leaves out their test: should any come in it, the sound chip gives the board
    // a turn after its own part of each cycle from then on, which is where the test would have found them. The next
    // turn tests again, since nothing of this computer is touched after the loop.
    untestedTurn_ = extras_ == 0;
    // Takes back the turns that setExtra() may have asked for since the last turn began. If extras
    // are still there, this turn tests for them and needs none.
    sid_.giveTurns(false);
    if (untestedTurn_) {
        clockRound(turn, [this](uint32_t cycle) { clockCycle<false>(cycle); });
    } else {
        clockRound(turn, [this](uint32_t cycle) { clockCycle<true>(cycle); });
    }
}

void Computer::reset(bool hard) {
    if (hard) {
        // Both lines count as released when true. They are set before the port is written, so that
        // the map rebuilt by that write already sees no cartridge.
        memoryMap_.setCartridgeLines(true, true);
        std::ranges::fill(ram_.cells(), 0);
        initialiseCpuPort();
        keyboard_.reset();
        cia1_.reset();
        cia2_.reset();
        vic_.reset();
    }
    // The processor comes last, so after a hard reset it meets cleared RAM and the restored memory
    // map.
    cpu_.reset(hard);
}

void Computer::setNTSC(bool ntsc) {
    ntsc_ = ntsc;
    applyVideoStandard();
    // Written straight into the RAM cell, past the processor's bus: true is stored as 1 for PAL.
    ram_.cell(kPalFlagAddress) = !ntsc;
}

// Leaves the Kernal's flag alone, since a loaded state brings that with its RAM.
void Computer::applyVideoStandard() {
    cia1_.setNTSC(ntsc_);
    cia2_.setNTSC(ntsc_);
    vic_.setNTSC(ntsc_);
    sid_.setNTSC(ntsc_);
    midiSid_.setNTSC(ntsc_);
}

void Computer::setInfoSink(IInfoCallback* sink) {
    System::setInfoSink(sink);
    cpu_.setInfoSink(sink);
    midiSid_.setInfoSink(sink);
}

void Computer::setKeyboardMask(bool pressed, uint32_t keyCode) {
    constexpr const char* kRestore = "Restore";
    if (keyCode == kRestoreKeyCode) {
        // Restore is no key of the matrix but pulls the NMI line. Its own source mask keeps it
        // apart from CIA 2, which uses the same line.
        pressed ? cpu_.setNMI(source::kKeyboard, kRestore) : cpu_.clearNMI(source::kKeyboard, kRestore);
    } else {
        pressed ? keyboard_.pressKeys(keyCode >> 8, keyCode) : keyboard_.releaseKeys(keyCode >> 8, keyCode);
    }
}

bool Computer::assemble(std::string_view text, uint32_t start) {
    // The text is assembled into RAM itself and not through the bus, so a start of 0xE000 fills
    // the RAM beneath the Kernal.
    return MOS6510Assembler(trace()).assemble(&ram_, start, text);
}

void Computer::insertPortDevice(int port, NativeDevice& device) {
    expansionPort_.setDevice(port, &device);
    // routeOutput() reports the bus when the VIC's signal arrives, so a device plugged in between
    // must be told the present state here.
    device.setBusAvailable(!vicHoldsBus_);
}

void Computer::describeState(StateArchive& state) {
    // The chips switch before they load, so that their own keys have the last word.
    if (state.field("NTSC", ntsc_) && state.isLoading()) applyVideoStandard();
    state.field("DMA-IO", deviceHoldsBus_);
    state.field("DMA-VIC", vicHoldsBus_);
    state.field("CycleCount", cycleCount_);
    state.field("SerialPin", serialPin_);
    memoryMap_.describeState(state);
    // The map is rebuilt from the port's data, so the map's own state and the port must both be
    // read before the update below.
    state.child("CPU-IO", cpuPort_);
    if (state.isLoading()) updateMemoryConfiguration();  // also for a state without the port

    state.child("RAM", ram_);
    state.child("CIA1", cia1_);
    state.child("CIA2", cia2_);
    state.child("Color", colour_);
    state.child("SID", sid_);
    state.child("VIC2", vic_);
    state.child("Keyboard", keyboard_);
    state.child("SerialBus", serialBus_);
    state.child("Joystick1", joystick1_);
    state.child("Joystick2", joystick2_);
    state.child("MOS6502", cpu_);
    // Uses vicHoldsBus_, which has to be read from the state before this call.
    expansionPort_.describeState(state, !vicHoldsBus_);
}

}  // namespace zelk
