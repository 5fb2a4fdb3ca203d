/*
 * Turns the low three bits of the processor port and the two cartridge lines into a mode number
 * from 0 to 31, and shows that mode by rewriting memory slots. The buses get the addresses of
 * these slots once, in the constructor, so a bank switch changes what the slots hold and not the
 * mapping. update() does the switching: a change to or from Ultimax rewrites all slots of both
 * buses, while other changes touch just the processor's pages that depend on the mode.
 */
#include "c64/memory_map.hpp"

#include <initializer_list>
#include <span>

namespace zelk {
namespace {

using enum Chip;

// The bits of a mode.
constexpr int kPortBits = 0x07;  // LORAM, HIRAM and CHAREN
// Set while the line is pulled low, the reverse of exrom_ and game_, which are true when released.
constexpr int kExromLow = 0x08;
constexpr int kGameLow = 0x10;
constexpr int kModes = 32;

/// The video debugger shows this event as "MX".
constexpr uint32_t kModeChangeEvent = 0x00100000;

struct Access {
    Chip read;
    Chip write;
};

constexpr Access kRam{Ram, Ram};
constexpr Access kBlank{Blank, Blank};
// Reads find the RAM, writes go to Blank.
constexpr Access kReadOnlyRam{Ram, Blank};

// An inclusive address range and what it shows outside and inside Ultimax. A page's index in its
// table is also the index of its slot.
struct Page {
    uint16_t first;
    uint16_t last;
    Access normal;
    Access ultimax;
};

// For a range that Ultimax leaves as it is, with one chip for reads and writes.
constexpr Page fixed(uint16_t first, uint16_t last, Chip chip) {
    return {first, last, {chip, chip}, {chip, chip}};
}

/// "Normal" is what shows after a reset. Outside Ultimax, the mode then overrides $8000, $A000, $D000 and $E000.
constexpr std::array<Page, MemoryMap::kProcessorSlots> kProcessorPages = {{
    fixed(0x0000, 0x0001, CpuPort),
    fixed(0x0002, 0x0FFF, Ram),
    {0x1000, 0x7FFF, kRam, kBlank},
    {0x8000, 0x9FFF, kRam, {RomLow, RomLow}},
    {0xA000, 0xBFFF, {Basic, Ram}, kBlank},
    {0xC000, 0xCFFF, kRam, kBlank},
    fixed(0xD000, 0xD3FF, Vic),
    fixed(0xD400, 0xD7FF, Sid),
    fixed(0xD800, 0xDBFF, Colour),
    fixed(0xDC00, 0xDCFF, Cia1),
    fixed(0xDD00, 0xDDFF, Cia2),
    fixed(0xDE00, 0xDEFF, Io1),
    fixed(0xDF00, 0xDFFF, Io2),
    {0xE000, 0xFFFF, {Kernal, Ram}, {RomUltimax, RomUltimax}},
}};

/// An Ultimax cartridge copies its last 4 KB into the RAM at $3000, $7000 and $B000, where the real chip would see it.
constexpr std::array<Page, MemoryMap::kVideoSlots> kVideoPages = {{
    fixed(0x0000, 0x0FFF, Ram),
    {0x1000, 0x1FFF, {Char1000, Ram}, kBlank},
    {0x2000, 0x2FFF, kRam, kBlank},
    {0x3000, 0x3FFF, kRam, kReadOnlyRam},
    {0x4000, 0x6FFF, kRam, kBlank},
    {0x7000, 0x7FFF, kRam, kReadOnlyRam},
    fixed(0x8000, 0x8FFF, Ram),
    {0x9000, 0x9FFF, {Char9000, Ram}, kRam},
    {0xA000, 0xAFFF, kRam, kBlank},
    {0xB000, 0xBFFF, kRam, kReadOnlyRam},
    {0xC000, 0xCFFF, kRam, kBlank},
    fixed(0xD000, 0xEFFF, Ram),
    {0xF000, 0xFFFF, kRam, {RomUltimax, Blank}},
}};

// The address must be the first of a page: 0x8000 gives slot 3. With any other, the search runs
// off the table, which stops the build, since this is evaluated at compile time.
consteval size_t processorSlotAt(uint16_t address) {
    size_t slot = 0;
    while (kProcessorPages[slot].first != address) ++slot;
    return slot;
}

/// Stands for the seven devices between $D000 and $DFFF.
constexpr Chip kIo = Vic;

/// What is read where the mode decides. Writes go to the RAM beneath, unless a device is there.
struct Mode {
    Chip at8000;
    Chip atA000;
    Chip atD000;
    Chip atE000;
    const char* text;
};

// The rows together name each mode from 0 to 31 once. A mode left out would keep Blank everywhere
// and a null text, which update() hands to the trace.
constexpr auto kModeTable = [] {
    std::array<Mode, kModes> table{};
    const auto row = [&](std::initializer_list<int> modes, const Mode& mode) {
        for (const int number : modes) table[number] = mode;
    };
    // clang-format off
    row({0, 4, 8, 12, 24, 25, 28}, {Ram,    Ram,     Ram,  Ram,    "Basic[OFF] Kernal[OFF] Char[OFF] IO[OFF]"});
    row({1, 9},                    {Ram,    Ram,     Char, Ram,    "Basic[OFF] Kernal[OFF] Char[ON] IO[OFF]"});
    row({2, 10},                   {Ram,    Ram,     Char, Kernal, "Basic[OFF] Kernal[ON] Char[ON] IO[OFF]"});
    row({3},                       {Ram,    Basic,   Char, Kernal, "Basic[ON] Kernal[ON] Char[ON] IO[OFF]"});
    row({5, 13, 29},               {Ram,    Ram,     kIo,  Ram,    "Basic[OFF] Kernal[OFF] Char[OFF] IO[ON]"});
    row({6, 14},                   {Ram,    Ram,     kIo,  Kernal, "Basic[OFF] Kernal[ON] Char[OFF] IO[ON]"});
    row({7},                       {Ram,    Basic,   kIo,  Kernal, "Basic[ON] Kernal[ON] Char[OFF] IO[ON]"});
    row({11},                      {RomLow, Basic,   Char, Kernal, "Basic[ON] Kernal[ON] Char[ON] IO[OFF]"});
    row({26},                      {Ram,    RomHigh, Char, Kernal, "Basic[OFF] Kernal[ON] Char[ON] IO[OFF]"});
    row({27},                      {RomLow, RomHigh, Char, Kernal, "Basic[ON] Kernal[ON] Char[ON] IO[OFF]"});
    row({30},                      {Ram,    RomHigh, kIo,  Kernal, "Basic[OFF] Kernal[ON] Char[OFF] IO[ON]"});
    row({15}, {RomLow, Basic,   kIo, Kernal, "Basic[ON] Kernal[ON] Char[OFF] IO[ON] LowRom[ON] HiRom[OFF]"});
    row({31}, {RomLow, RomHigh, kIo, Kernal, "Basic[ON] Kernal[ON] Char[OFF] IO[ON] LowRom[ON] HiRom[ON]"});
    // These are the Ultimax modes: GAME low gives 16 and EXROM released adds no 8. update() skips
    // showMode() for them, so just the text of this row is used; the chips come from the page
    // tables.
    row({16, 17, 18, 19, 20, 21, 22, 23},
              {RomLow, Blank, kIo, RomUltimax, "Basic[OFF] Kernal[OFF] Char[OFF] IO[ON] Ultimax[ON]"});
    // clang-format on
    return table;
}();

}  // namespace

MemoryMap::MemoryMap(const Chips& chips, TraceContext& trace)
    : chips_(chips), trace_(trace), processorBus_(&trace), videoBus_(&trace) {
    // Fills the slots before the buses learn of them. ultimax_ is still false, so this shows the
    // normal column.
    showAllPages();
    for (size_t slot = 0; slot < kProcessorSlots; ++slot) {
        processorBus_.map(kProcessorPages[slot].first, kProcessorPages[slot].last, &processorSlots_[slot]);
    }
    for (size_t slot = 0; slot < kVideoSlots; ++slot) {
        videoBus_.map(kVideoPages[slot].first, kVideoPages[slot].last, &videoSlots_[slot]);
    }
}

// Both lines are stored before update() looks at them, so a change of both passes through no mode
// in between.
void MemoryMap::setCartridgeLines(bool exrom, bool game) {
    exrom_ = exrom;
    game_ = game;
}

void MemoryMap::update(uint8_t portData) {
    // Port data 0x37 with both lines released gives 7: BASIC, Kernal and I/O. Pulling EXROM low
    // makes it 15, which adds RomLow at $8000; pulling GAME low instead makes it 23, which is
    // Ultimax.
    const int mode = (portData & kPortBits) | (exrom_ ? 0 : kExromLow) | (game_ ? 0 : kGameLow);
    if (mode == mode_) return;
    if (trace_.isOn(Module::Vic, TraceLevel::Debug)) trace_.addAccess(kModeChangeEvent, mode);

    const bool ultimax = exrom_ && !game_;
    if (ultimax != ultimax_) ZELK_INFO(trace_, Module::Computer, "Ultimax mode %s", ultimax ? "on" : "off");
    // After loading, ultimax_ may already be right while the slots still show what was there
    // before, so kNoMode forces the rewrite too.
    if (ultimax != ultimax_ || mode_ == kNoMode) {
        ultimax_ = ultimax;
        // Reads ultimax_, so it comes after the assignment, and before showMode(), whose pages it
        // would otherwise overwrite.
        showAllPages();
    }
    // Between two modes outside Ultimax this is enough, because the remaining pages do not depend
    // on the mode.
    if (!ultimax) showMode(mode);
    mode_ = mode;
    ZELK_INFO(trace_, Module::Computer, "%s", kModeTable[mode].text);
}

void MemoryMap::showAllPages() {
    const auto show = [this](std::span<const Page> pages, std::span<MemorySlot> slots) {
        for (size_t slot = 0; slot < slots.size(); ++slot) {
            const Access access = ultimax_ ? pages[slot].ultimax : pages[slot].normal;
            slots[slot] = slotOf(access.read, access.write);
        }
    };
    show(kProcessorPages, processorSlots_);
    show(kVideoPages, videoSlots_);
}

// Expects a mode from 0 to 31 outside Ultimax. Each ROM set here has RAM as its write side, so a
// write under it lands in the RAM.
void MemoryMap::showMode(int mode) {
    const Mode& row = kModeTable[mode];
    processorSlots_[processorSlotAt(0x8000)] = slotOf(row.at8000, Ram);
    processorSlots_[processorSlotAt(0xA000)] = slotOf(row.atA000, Ram);
    processorSlots_[processorSlotAt(0xE000)] = slotOf(row.atE000, Ram);
    // Covers slots 6 to 12. With I/O on, each slot gets its own device back from the page table,
    // for reads and writes. Otherwise all seven show the same chip: in mode 3 that is Char, with
    // writes going to RAM.
    for (size_t slot = processorSlotAt(0xD000); slot < processorSlotAt(0xE000); ++slot) {
        const Chip device = kProcessorPages[slot].normal.read;
        processorSlots_[slot] = row.atD000 == kIo ? slotOf(device, device) : slotOf(row.atD000, Ram);
    }
}

void MemoryMap::describeState(StateArchive& state) {
    if (state.isLoading()) {
        // Loading starts from released lines and no Ultimax, whatever the map had before.
        exrom_ = game_ = true;
        ultimax_ = false;
    }
    state.field("LastMemConfig", mode_);
    state.field("ExromPin", exrom_);
    state.field("GamePin", game_);
    state.field("UltimaxActive", ultimax_);
    // The slots are not part of the state, so the mode just read is dropped. No computed mode
    // equals kNoMode, which keeps the next update() from returning early.
    if (state.isLoading()) mode_ = kNoMode;
}

}  // namespace zelk
