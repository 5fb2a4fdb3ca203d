/*
 * Turns bytes from memory into pixels and pushes them into the delay line. Matrix accesses fill
 * matrixLine_, and graphics fetches read it back, paint eight pixels and step the packed counters
 * behind vc() and vmli(). The fetch routine is a function pointer that chooseFetch() picks by
 * mode, state and whether plain reads will do, so a change to any of these must be followed by
 * another choice. On text lines whose characters cannot change, the fetches may wait, and settle()
 * paints them in one go. It has to run before anything those fetches depend on is changed.
 */
#include "vic/graphics_unit.hpp"

#include <cstring>
#include <tuple>
#include <utility>

namespace zelk::vic {

namespace {

constexpr int kCellBytes = 8;
constexpr int kCodes = 256;
constexpr int kCharacterBytes = kCodes * kCellBytes;
constexpr uint16_t kIdleOffset = kBankSize - 1;

// The fields of the memory pointers register, and what a step of each is worth.
constexpr int kScreenBits = 0xF0;
// The register bits are multiplied where they stand, without being shifted down. A register of
// 0x15 gives the screen 0x10 * 64 = 1024 and the characters 0x04 * 1024 = 4096, each added to the
// bank.
constexpr int kScreenUnit = 64;
constexpr int kCharacterBits = 0x0E;
constexpr int kBitmapBit = 0x08;
constexpr int kGraphicsUnit = 1024;

}  // namespace

void GraphicsUnit::setMemory(Databus* video, NativeMemory* colourRam) {
    video_ = video;
    colourRam_ = colourRam;
    // A memory keeps its read base for life, and its range.
    const bool coversColours =
        colourRam && colourRam->hasCell(kColourRamBase) && colourRam->hasCell(kColourRamBase + kVcMask);
    // The base is added to the full bus address, not to an offset in the colour RAM. Zero means
    // that colours are read through colourRam_->read(). It has to be set before chooseFetch(),
    // which derives quickCAccess_ from it.
    colourBase_ = coversColours ? colourRam->plainReadBase() : 0;
    chooseFetch();
    fixedCharactersKnown_ = false;
}

void GraphicsUnit::reset() {
    defers_ = false;
    // Cleared before applyMode(), which works out the idle address from the bank by way of
    // chooseFetch().
    bases_ = {};
    selectedMode_ = GraphicsMode::Text;
    applyMode();
}

// An index beyond the last bank wraps round. Only the idle address follows at once; the screen,
// character and bitmap bases keep the old bank until updateMemoryBases() runs.
void GraphicsUnit::setBank(uint32_t index) {
    bases_.bankIndex = static_cast<int>(index % kBanks);
    bases_.bank = bases_.bankIndex * kBankSize;
    followIdleAddress();
}

/// Of the bases only that of the characters is read by the accesses that wait.
void GraphicsUnit::updateMemoryBases(int halfCycle) {
    // An unchanged address returns early, so it neither ends the waiting nor leaves a record. For
    // the characters, stopDeferring() comes before the assignment, because settleIn() reads
    // bases_.characters and the columns already passed belong to the old address.
    const auto move = [this, halfCycle](uint16_t& base, int offset, Event event) {
        const uint16_t address = bases_.bank + offset;
        if (base == address) return;
        if (&base == &bases_.characters) {
            stopDeferring(halfCycle);
            fixedCharactersKnown_ = false;
        }
        base = address;
        record(trace_, event, address);
    };
    const uint8_t pointers = registers_.memoryPointers;
    move(bases_.screen, (pointers & kScreenBits) * kScreenUnit, Event::ScreenBaseChanged);
    move(bases_.characters, (pointers & kCharacterBits) * kGraphicsUnit, Event::CharBaseChanged);
    move(bases_.bitmap, (pointers & kBitmapBit) * kGraphicsUnit, Event::BitmapBaseChanged);
}

void GraphicsUnit::findFixedCharacters() {
    // Set before the search, so that a failure is remembered too and the search is not repeated on
    // every line. A zero in fixedCharacters_ then keeps deferFetches() from waiting.
    fixedCharactersKnown_ = true;
    fixedCharacters_ = 0;
    const NativeMemory* memory = video_ ? video_->getReadMemory(bases_.characters) : nullptr;
    // Fetches that wait read their bytes later than their own cycle. From writable memory they
    // could pick up a byte written in between.
    if (!memory || memory->isWritable() || !memory->readsPlainly()) return;
    // All 256 * 8 = 2048 addresses must come from the same memory, since settleIn() reaches them
    // from a single base.
    for (int offset = 1; offset < kCharacterBytes; ++offset) {
        if (video_->getReadMemory(bases_.characters + offset) != memory) return;
    }
    fixedCharacters_ = memory->plainReadBase();
}

/// Only the text modes read through the character base alone, and only a display line without the bad line
/// condition keeps its matrix line; plain accesses are chosen only while nothing records them.
bool GraphicsUnit::deferFetches(bool badLine) {
    if (!fixedCharactersKnown_) findFixedCharacters();
    const bool defers =
        !badLine && displaying_ && plainChosen_ && !fetches_.bitmap && fixedCharacters_ && !busWatched();
    // Tells whether the decision has changed, not what it is; the decision itself is left in
    // defers_.
    return std::exchange(defers_, defers) != defers;
}

// Paints the columns from vmli() up to, but not including, `columns`. The mode is resolved once
// here, so that the loops in settleIn() work with constant masks.
void GraphicsUnit::settle(int columns) {
    switch (mode_) {
        case GraphicsMode::Text: return settleIn<GraphicsMode::Text>(columns);
        case GraphicsMode::ExtendedText: return settleIn<GraphicsMode::ExtendedText>(columns);
        case GraphicsMode::MultiColorText: return settleIn<GraphicsMode::MultiColorText>(columns);
        case GraphicsMode::InvalidText: return settleIn<GraphicsMode::InvalidText>(columns);
        default: break;  // the bitmap modes never wait
    }
}

/// The same as the fetches of the display state one by one: the index steps through the matrix line, and never
/// carries into the video counter.
template <GraphicsMode mode>
void GraphicsUnit::settleIn(int columns) {
    constexpr ModeFetches kFetches = fetchesOf(mode);
    // The counters have not moved for the fetches that wait, so vmli() is the first column still
    // to be painted. With none left the call must end here, before pushRoom() could move the input
    // backwards.
    const int first = vmli();
    if (first >= columns) return;
    // The byte for code 0 on this line of the row. With characters at 4096 and rc_ at 3 that is
    // 4099, and code 255 lies at 4099 + 2040 = 6139.
    const int row = bases_.characters + rc_;
    const uintptr_t characters = fixedCharacters_;
    // This moves the delay line's input past all the columns at once, so every byte of the room
    // has to be written below.
    uint8_t* pixels = delayLine_.pushRoom(columns - first);
    // A base on its usual boundary keeps every cell of the row below the end of the bus, so that no address wraps and
    // the row's bytes lie at one place; any other base goes the general way, which wraps.
    if (mode == GraphicsMode::Text && row + (kCodes - 1) * kCellBytes < Databus::kSize) {
        // Every line of a row paints its cells in the same colours, which the matrix line keeps.
        if (!textColoursKnown_) {
            // Fills the whole line and not just the columns asked for, because the one flag speaks
            // for all of them and a later call may start at another column. Writes to matrixLine_
            // have to clear the flag.
            for (int column = 0; column < kColumns; ++column) {
                textColours_[column] = painting::textColours(matrixLine_[column].colour);
            }
            textColoursKnown_ = true;
        }
        const auto* glyphs = reinterpret_cast<const uint8_t*>(characters + row);
        const MatrixCell* cells = &matrixLine_[first];
        const EightPixels* colours = &textColours_[first];
        for (size_t index = 0, count = columns - first; index < count; ++index) {
            const EightPixels painted = painting::text(glyphs[size_t{cells[index].video} * kCellBytes], colours[index]);
            std::memcpy(pixels + index * sizeof painted, &painted, sizeof painted);
        }
        // One addition stands for the steps that deliver() takes column by column, so vc() and
        // vmli() end where single fetches would have left them.
        counters_ = (counters_ + static_cast<uint32_t>(columns - first) * kCounterStep) & kCounterMask;
        return;
    }
    // In InvalidText the code mask drops the two high bits: a code of 0xC1 becomes 1 and reads the
    // same character as 0x01.
    for (int column = first; column < columns; ++column, pixels += sizeof(EightPixels)) {
        const MatrixCell cell = matrixLine_[column];
        const auto address =
            static_cast<uint16_t>((row + (cell.video & kFetches.codeMask) * kCellBytes) & kFetches.addressMask);
        const EightPixels painted = paint(mode, *reinterpret_cast<const uint8_t*>(characters + address), cell);
        std::memcpy(pixels, &painted, sizeof painted);
    }
    counters_ = (counters_ + static_cast<uint32_t>(columns - first) * kCounterStep) & kCounterMask;
}

void GraphicsUnit::updateGraphicsMode() {
    // Comes before the early return and does not wait for applyMode(): the idle address depends on
    // the extended colour bit as it stands in the register.
    followIdleAddress();
    const GraphicsMode mode = selectedMode(registers_);
    if (std::exchange(selectedMode_, mode) == mode) return;
    ZELK_INFO(trace_, Module::Vic, "Set Mode[%s]", fetchesOf(mode).name);
    record(trace_, Event::ModeChanged, static_cast<uint32_t>(mode));
}

// Puts the selected mode into force. Until this runs, fetches go on in mode_ even though
// selectedMode_ has moved on. chooseFetch() reads both mode_ and fetches_, so it comes after them.
void GraphicsUnit::applyMode() {
    mode_ = selectedMode_;
    fetches_ = fetchesOf(mode_);
    chooseFetch();
    // The table of idle pixels depends on the mode alone, so its 256 entries are painted again
    // only when the mode differs from the one they were made for.
    if (std::exchange(idlePixelsMode_, static_cast<int>(mode_)) == static_cast<int>(mode_)) return;
    for (size_t data = 0; data < idlePixels_.size(); ++data) {
        idlePixels_[data] = paint(mode_, static_cast<uint8_t>(data), MatrixCell{});
    }
}

void GraphicsUnit::setDisplaying(bool displaying) {
    displaying_ = displaying;
    chooseFetch();
}

void GraphicsUnit::startRow(int line, bool badLine) {
    // Every line of a character row starts from the same matrix position, with the column index at
    // 0. Only checkRowEnd() moves vcBase_ on, after the row's last line.
    setCounters(vcBase_, 0);
    if (!badLine) return;
    rc_ = 0;
    ZELK_VERBOSE(trace_, Module::Vic, "Rasterline[%d] Cycle[14] Reset RC, because badline condition in cycle 14", line);
    record(trace_, Event::RowCounterReset);
}

void GraphicsUnit::checkRowEnd(int line, bool badLine) {
    // The waiting fetches must be painted first: the steps below read vc() and change rc_, and
    // both have to be as if the line had been fetched in full.
    if (defers_) {
        settle(kColumns);
        defers_ = false;
    }
    if (rc_ == kLastRow) {
        // A displayed line of 40 fetches takes the counter from 0 to 40, and the next row starts
        // there. In the idle state the fetches leave the counter alone, so the same value is
        // stored again.
        vcBase_ = vc();
        ZELK_DEBUG(trace_, Module::Vic, "RC==7 (BadLineCondition[%s])", badLine ? "Y" : "N");
        if (!badLine && displaying_) {
            setDisplaying(false);
            ZELK_DEBUG(trace_, Module::Vic, "Rasterline[%d] Cycle[58]: State Idle", line);
            record(trace_, Event::IdleState);
        }
    }
    // Tested after the switch to idle, so a bad line ends in the display state whichever state it
    // came from.
    if (badLine && !displaying_) {
        ZELK_DEBUG(trace_, Module::Vic, "Rasterline[%d] Cycle[58]: State Display", line);
        enterDisplayState();
    }
    // Uses the state just decided. From 7, a line that stays in display wraps to 0, while one that
    // has gone idle keeps 7.
    if (displaying_) rc_ = (rc_ + 1) & kLastRow;
}

void GraphicsUnit::enterDisplayState() {
    if (displaying_) return;
    setDisplaying(true);
    record(trace_, Event::DisplayState);
}

inline uint8_t GraphicsUnit::read(uint16_t address, Event access) {
    record(trace_, access, address);
    return video_ ? video_->read(address) : kUnmappedByte;
}

template <bool plain>
inline uint8_t GraphicsUnit::readMatrix() {
    // The plain form has no test for a missing bus. It relies on cAccessChosen() to pick it only
    // when plainChosen_ is set, which requires video_.
    if constexpr (plain) return video_->read(bases_.screen + vc());
    return read(bases_.screen + vc(), Event::MatrixAccess);
}

template <bool plain>
inline uint8_t GraphicsUnit::readColourRam() {
    const uint16_t address = kColourRamBase + vc();
    if constexpr (plain) return *reinterpret_cast<const uint8_t*>(colourBase_ + address);
    record(trace_, Event::MatrixAccess, address);
    return colourRam_ ? colourRam_->read(address) : kUnmappedByte;
}

/// While the accesses are chosen plain, nothing records them, and a colour RAM whose cells are all it reads is read
/// straight from them.
void GraphicsUnit::cAccessChosen() {
    if (plainChosen_ && colourBase_) return cAccessIn<true>();
    cAccessIn<false>();
}

template <bool plain>
inline void GraphicsUnit::cAccessIn() {
    // Must come before the graphics fetch of the same column, since deliver() steps vmli() on.
    MatrixCell& cell = matrixLine_[vmli()];
    textColoursKnown_ = false;
    if (mode_ == GraphicsMode::ExtendedText) {
        // The two high bits of the code choose the background, and travel with the colour.
        const uint8_t video = readMatrix<plain>();
        // A code of 0xC5 is stored as character 5, and its 0xC0 goes into the colour byte, where
        // paint() shifts it down by 6 to get background 3.
        cell.video = video & kExtendedColorCodeMask;
        cell.colour = (readColourRam<plain>() & kColourMask) | (video & ~kExtendedColorCodeMask);
        return;
    }
    // Bitmap and InvalidBitmap leave the old colour in the cell. They do not paint with it, but a
    // mode that does will find it there if the cell is not read again first.
    if (fetches_.readsColourRam) cell.colour = readColourRam<plain>();
    cell.video = readMatrix<plain>();
}

// Reads no memory: the code becomes kUnmappedByte and the colour is the low half of `data`, which
// the caller supplies. The address serves only the trace.
void GraphicsUnit::earlyCAccess(uint16_t address, uint8_t data) {
    matrixLine_[vmli()] = {kUnmappedByte, static_cast<uint8_t>(data & kColourMask)};
    textColoursKnown_ = false;
    record(trace_, Event::EarlyMatrixAccess, address);
}

template <GraphicsMode mode, bool displaying>
inline uint16_t GraphicsUnit::fetchAddress() const {
    if constexpr (displaying) {
        constexpr ModeFetches kFetches = fetchesOf(mode);
        const int first = kFetches.bitmap
                              ? bases_.bitmap + vc() * kCellBytes
                              : bases_.characters + (matrixLine_[vmli()].video & kFetches.codeMask) * kCellBytes;
        // In InvalidBitmap the mask folds the bitmap onto parts of itself: with the bitmap at 0,
        // vc() at 100 and rc_ at 0, address 800 loses its 512 and becomes 288.
        return (first + rc_) & kFetches.addressMask;
    } else {
        return idleAddress_;
    }
}

/// Paints the byte that was read and moves on to the next column.
template <GraphicsMode mode, bool displaying>
inline EightPixels GraphicsUnit::deliver(uint8_t data) {
    MatrixCell cell;  // the idle state paints as if the matrix held zeros
    if constexpr (displaying) {
        // Read before the counters step, as vmli() names the next column afterwards.
        cell = matrixLine_[vmli()];
        counters_ = (counters_ + kCounterStep) & kCounterMask;
    }
    const EightPixels pixels = paint(mode, data, cell);
    delayLine_.push(pixels);
    return pixels;
}

/// While nothing watches the bus, a plain memory is read straight from its cell, and nothing is recorded. All else
/// goes the watched way.
template <GraphicsMode mode, bool displaying, bool plain>
inline bool GraphicsUnit::fetch(GraphicsUnit& unit) {
    const uint16_t address = unit.fetchAddress<mode, displaying>();
    // The bus is used without a test, because chooseFetch() takes the plain routines only when
    // there is one. A base of zero sends this single fetch the watched way, and false tells the
    // caller so.
    const uintptr_t base = plain ? unit.video_->plainReadBase(address) : 0;
    if (!base) [[unlikely]] {
        unit.fetchWatched<mode, displaying>(address);
        return false;
    }
    unit.deliver<mode, displaying>(*reinterpret_cast<const uint8_t*>(base + address));
    return true;
}

/// The watched way leaves in a call of its own, so that the plain way keeps nothing for after it.
template <GraphicsMode mode, bool displaying, bool plain>
void GraphicsUnit::fetchEnding(GraphicsUnit& unit) {
    const uint16_t address = unit.fetchAddress<mode, displaying>();
    const uintptr_t base = plain ? unit.video_->plainReadBase(address) : 0;
    if (!base) [[unlikely]] {
        return unit.fetchWatchedEnding<mode, displaying>(address);
    }
    unit.deliver<mode, displaying>(*reinterpret_cast<const uint8_t*>(base + address));
    // The plain way ends the half-cycle by counting it here; the watched way calls endHalfCycle()
    // on the owner instead. The caller must not end it a second time.
    ++*unit.halfCycle_;
}

template <GraphicsMode mode, bool displaying>
[[gnu::noinline]] void GraphicsUnit::fetchWatchedEnding(uint16_t address) {
    fetchWatched<mode, displaying>(address);
    owner_->endHalfCycle();
}

template <GraphicsMode mode, bool displaying>
[[gnu::noinline]] void GraphicsUnit::fetchWatched(uint16_t address) {
    const EightPixels pixels =
        deliver<mode, displaying>(read(address, displaying ? Event::GraphicsAccess : Event::IdleAccess));
    if (trace_.isScreenTraceOn()) [[unlikely]] {
        recordPixels(pixels);
    }
}

void GraphicsUnit::followIdleAddress() {
    idleAddress_ = bases_.bank + (registers_.extendedColorMode ? kIdleOffset & kExtendedColorAddressMask : kIdleOffset);
    // idleCell_ points straight at the idle byte, and is null when the memory does not read
    // plainly. It goes stale when the bus, the bank or the extended colour bit changes, so each of
    // those has to lead back here.
    const NativeMemory* memory = video_ ? video_->getReadMemory(idleAddress_) : nullptr;
    idleCell_ = memory && memory->readsPlainly()
                    ? reinterpret_cast<const uint8_t*>(memory->plainReadBase() + idleAddress_)
                    : nullptr;
}

void GraphicsUnit::chooseFetch() {
    followIdleAddress();
    // Indexed by plain, displaying and mode, which makes 2 * 2 * 8 pairs. Each pair holds the two
    // forms of the same fetch, so fetch_ and fetchEnding_ cannot disagree.
    static constexpr auto kFetchTables = []<size_t... index>(std::index_sequence<index...>) {
        const auto rows = [](auto plain) {
            using Row = std::array<std::pair<Fetch, FetchEnding>, sizeof...(index)>;
            constexpr bool kPlain = plain();
            return std::array{Row{std::pair{&fetch<static_cast<GraphicsMode>(index), false, kPlain>,
                                            &fetchEnding<static_cast<GraphicsMode>(index), false, kPlain>}...},
                              Row{std::pair{&fetch<static_cast<GraphicsMode>(index), true, kPlain>,
                                            &fetchEnding<static_cast<GraphicsMode>(index), true, kPlain>}...}};
        };
        return std::array{rows(std::false_type{}), rows(std::true_type{})};
    }
    (std::make_index_sequence<kModeFetches.size()>());
    // The trace switch is sampled here and not at each fetch. After it is turned on, plain fetches
    // go on unrecorded until the choice is made again.
    plainChosen_ = video_ && !trace_.isScreenTraceOn();
    // ExtendedText is left out because its code has to be split between the two halves of the
    // cell, as cAccessIn() does.
    quickCAccess_ = plainChosen_ && colourBase_ && fetches_.readsColourRam && mode_ != GraphicsMode::ExtendedText;
    std::tie(fetch_, fetchEnding_) = kFetchTables[plainChosen_][displaying_][static_cast<size_t>(mode_)];
}

[[gnu::noinline]] void GraphicsUnit::recordPixels(EightPixels pixels) {
    // The cast gives the bytes in memory order, which is left to right on any host, as kBitMasks
    // is built through the same cast.
    for (const uint8_t pixel : std::bit_cast<std::array<uint8_t, sizeof pixels>>(pixels)) {
        // A background number is looked up with the registers as they are at the fetch, so the
        // trace can differ from the output, which looks it up when the pixel leaves.
        trace_.addPixel(colourOf(pixel, registers_.backgroundColors));
    }
}

void GraphicsUnit::describeState(StateArchive& state) {
    state.field("VCBase", vcBase_, {0, kVcMask});
    // The two counters are packed in one word, so each goes through a local and setCounters() puts
    // them back. When saving, that restores the same values.
    int vc = this->vc();
    state.field("VC", vc, {0, kVcMask});
    state.field("RC", rc_, {0, kLastRow});
    int vmli = this->vmli();
    state.field("VMLI", vmli, {0, kVmliMask});
    setCounters(vc, vmli);
    int displayState = displaying_;
    state.field("State", displayState, {0, 1});
    setDisplaying(displayState != 0);
    state.field("GraphicsMode", selectedMode_, {0, std::ssize(kModeFetches) - 1});
    // Only a load brings the stored mode into force. Doing so while saving would apply a selected
    // mode before its time.
    if (state.isLoading()) {
        defers_ = false;
        applyMode();
    }
    describeMatrixLine(state);
    describeBases(state);
    // Follows describeBases(), since a load may have changed the bank. The characters are searched
    // for again for the same reason.
    followIdleAddress();
    fixedCharactersKnown_ = false;
}

void GraphicsUnit::describeMatrixLine(StateArchive& state) {
    // Each entry is stored as a little-endian 32-bit word.
    const auto describe = [&](const char* key, uint8_t MatrixCell::*half) {
        std::array<uint8_t, kColumns * sizeof(uint32_t)> words{};
        // Only the lowest byte of each word is used, so column 3 is at byte 12. The other three
        // are saved as zero and ignored on loading.
        for (size_t i = 0; i < kColumns; ++i) words[i * sizeof(uint32_t)] = matrixLine_[i].*half;
        state.bytes(key, words);
        for (size_t i = 0; i < kColumns; ++i) matrixLine_[i].*half = words[i * sizeof(uint32_t)];
        textColoursKnown_ = false;
    };
    describe("BufferColorMatrix", &MatrixCell::colour);
    describe("BufferVideoMatrix", &MatrixCell::video);
}

void GraphicsUnit::describeBases(StateArchive& state) {
    constexpr StateArchive::Range kAddress = {0, Databus::kSize - 1};
    // The colour RAM does not move, so the field has a range of one value and what is read back is
    // not kept.
    uint16_t colourBase = kColourRamBase;
    state.field("BaseAddressColorMemory", colourBase, {kColourRamBase, kColourRamBase});
    state.field("BaseAddressScreenMemory", bases_.screen, kAddress);
    state.field("BaseAddressCharMemory", bases_.characters, kAddress);
    state.field("BaseAddressBitmap", bases_.bitmap, kAddress);
    state.field("VICBankIndex", bases_.bankIndex, {0, kBanks - 1});
    state.field("VICBankAddress", bases_.bank, {0, Databus::kSize - kBankSize});
}

}  // namespace zelk::vic
