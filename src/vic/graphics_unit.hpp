#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "framework/databus.hpp"
#include "vic/events.hpp"
#include "vic/graphics_modes.hpp"

namespace zelk::vic {

inline constexpr uint16_t kColourRamBase = 0xD800;
inline constexpr int kBanks = 4;
inline constexpr int kBankSize = 0x4000;

/// Where the chip fetches from, with the values that a reset gives.
struct MemoryBases {
    int bankIndex = 0;
    uint16_t bank = 0;
    uint16_t screen = 0x0400;
    uint16_t characters = 0x1000;
    uint16_t bitmap = 0x2000;
};

/// Whoever runs the half-cycles, for the accesses that end theirs.
class IHalfCycles {
public:
    /// Moves the raster on, and looks whether the half-cycle that has passed asked for attention.
    virtual void endHalfCycle() = 0;

protected:
    ~IHalfCycles() = default;
};

/// Fetches text and bitmaps: the video counters, the line of the video matrix that a bad line reads, and the
/// accesses that fill the delay line.
class GraphicsUnit : Pinned {
public:
    GraphicsUnit(TraceContext& trace, const Registers& registers) : trace_(trace), registers_(registers) {
        trace_.attachBusWatch(&busWatched_);
        chooseFetch();
    }
    ~GraphicsUnit() { trace_.detachBusWatch(&busWatched_); }

    void setMemory(Databus* video, NativeMemory* colourRam);
    void reset();

    /// The fetches fill it, so it lives here, where they reach it without a pointer.
    DelayLine& delayLine() { return delayLine_; }

    const MemoryBases& bases() const { return bases_; }
    void setBank(uint32_t index);
    /// Where the character base moves, the accesses that wait before `halfCycle` are made first, and the rest of
    /// the line makes its own.
    void updateMemoryBases(int halfCycle);

    /// Follows the registers. The accesses keep their mode until applyMode.
    void updateGraphicsMode();
    void applyMode();
    /// The same where a line ends. Where neither the mode nor the need to watch could have changed the accesses
    /// chosen, they stay: a plain choice stays plain while the screen trace is off, and whatever turns it on
    /// chooses again.
    void applyModeAtLineEnd() {
        if (selectedMode_ != mode_ || !plainChosen_) applyMode();
    }

    void startFrame() { vcBase_ = 0; }
    void startRow(int line, bool badLine);
    void checkRowEnd(int line, bool badLine);
    bool isDisplaying() const { return displaying_; }
    void enterDisplayState();

    /// Reads the video matrix and the colour RAM for the next column. Plain accesses of a mode that reads both as
    /// they are, from a colour RAM of plain cells, read it straight, and the matrix through the bus's plain way.
    void cAccess() {
        if (!quickCAccess()) [[unlikely]] {
            cAccessChosen();
        }
    }
    /// The same where it is quick, that is where the matrix's cell is plain too; gives whether it was, and else
    /// leaves everything as it was.
    bool quickCAccess() {
        const int vc = this->vc();
        const auto address = static_cast<uint16_t>(bases_.screen + vc);
        const uintptr_t matrix = quickCAccess_ ? video_->plainReadBase(address) : 0;
        if (!matrix) [[unlikely]] {
            return false;
        }
        MatrixCell& cell = matrixLine_[vmli()];
        cell.colour = *reinterpret_cast<const uint8_t*>(colourBase_ + kColourRamBase + vc);
        cell.video = *reinterpret_cast<const uint8_t*>(matrix + address);
        textColoursKnown_ = false;
        return true;
    }
    /// The same while the processor still drives the bus, with `data` at `address`.
    void earlyCAccess(uint16_t address, uint8_t data);
    /// Reads a byte of graphics, or the idle byte, and pushes its pixels. Gives whether it read a plain memory
    /// straight from its cell, which records nothing and calls nothing outside the chip.
    bool gAccess() { return fetch_(*this); }
    /// The same, and then the end of a half-cycle in which nothing else could have asked for attention: after a
    /// plain read the raster's half-cycle only moves on, after any other the owner ends it.
    void gAccessEndingHalfCycle() { fetchEnding_(*this); }
    void endHalfCyclesIn(int* halfCycle, IHalfCycles* owner) {
        halfCycle_ = halfCycle;
        owner_ = owner;
    }
    /// Has the accesses record what the screen trace wants from now on. Once it is off again the next choice of
    /// access leaves that out: until then each goes the watched way, which reads the same.
    void followScreenTrace() { chooseFetch(); }

    /// The g-accesses of a display line may wait until something could tell: while they read a memory that no
    /// write reaches, from a matrix line that no c-access of this line changes, nothing that they read can change
    /// but through the chip's owner, which settles them first. Starts that where a row starts, if it can, and gives
    /// whether that changed whether they wait.
    bool deferFetches(bool badLine);
    bool defers() const { return defers_; }
    /// Makes those of the accesses that wait and come before `halfCycle`, as each would have been made in its own
    /// half-cycle. Whatever draws pixels, reads the counters or saves the state calls it first.
    void settleFetches(int halfCycle) {
        if (defers_) [[unlikely]] {
            settle(fetchesBefore(halfCycle));
        }
    }
    /// The same, and the rest of the line fetches in its own half-cycles again. Whatever changes what an access
    /// reads or how (the bases, the bank, the memory map, a c-access, the need to watch) calls it first.
    void stopDeferring(int halfCycle) {
        settleFetches(halfCycle);
        defers_ = false;
    }
    /// Whether an access that waits should have been watched: the bus is watched from the half-cycle that sees it.
    bool busWatched() const { return busWatched_; }
    /// Where the memory map may have changed what the bus shows.
    void followVideoBus() {
        fixedCharactersKnown_ = false;
        followIdleAddress();
    }

    /// Whether the plain accesses are chosen in the idle state, where each reads the same cell, whose pixels
    /// depend on nothing else while the mode stays.
    bool fetchesIdly() const { return !displaying_ && plainChosen_ && idleCell_; }
    /// The idle g-access of that choice: false where it has to go the usual way, as the cell is not plain or the bus
    /// is watched.
    bool idleFetch() {
        const uint8_t* cell = idleCell_;
        if (!cell || busWatched_) [[unlikely]] {
            return false;
        }
        delayLine_.push(idlePixels_[*cell]);
        return true;
    }

    void describeState(StateArchive& state);

private:
    static constexpr int kColumns = 40;
    static constexpr int kVcMask = 0x3FF;
    static constexpr int kVmliMask = 0x3F;
    static constexpr int kLastRow = 7;
    static constexpr int kVcShift = 8;
    static constexpr uint32_t kVmliByte = 0xFF;
    static constexpr uint32_t kCounterStep = 1 << kVcShift | 1;
    static constexpr uint32_t kCounterMask = kVcMask << kVcShift | kVmliMask;

    using Fetch = bool (*)(GraphicsUnit&);
    using FetchEnding = void (*)(GraphicsUnit&);

    /// A g-access made for one mode and state, which only applyMode, a change of state, setMemory and
    /// followScreenTrace choose. Without a bus, or with the screen trace on when it was chosen, it always goes the
    /// watched way.
    template <GraphicsMode mode, bool displaying, bool plain>
    static bool fetch(GraphicsUnit& unit);
    template <GraphicsMode mode, bool displaying, bool plain>
    static void fetchEnding(GraphicsUnit& unit);
    /// The same where the screen trace is on or the bus could be watched, with all that each step records.
    template <GraphicsMode mode, bool displaying>
    void fetchWatched(uint16_t address);
    template <GraphicsMode mode, bool displaying>
    void fetchWatchedEnding(uint16_t address);
    template <GraphicsMode mode, bool displaying>
    uint16_t fetchAddress() const;
    template <GraphicsMode mode, bool displaying>
    EightPixels deliver(uint8_t data);
    void chooseFetch();
    /// The idle address follows the bank and the extended colour bit, each of which comes through setBank,
    /// updateGraphicsMode, a reset or a load, so the idle fetch need not work it out each time.
    void followIdleAddress();
    void setDisplaying(bool displaying);
    /// The g-access of column n comes in the first half of cycle 16 + n.
    static int fetchesBefore(int halfCycle) {
        constexpr int kFirstFetchHalfCycle = 30;
        return std::clamp((halfCycle - kFirstFetchHalfCycle + 1) / 2, 0, kColumns);
    }
    void settle(int columns);
    template <GraphicsMode mode>
    void settleIn(int columns);
    /// The plain read base of the one memory that no write reaches and that the bus shows at every address the
    /// character fetches can read, or 0. It is looked for again only where a line could wait, after the bases, the
    /// bank or the bus have changed.
    void findFixedCharacters();
    int vc() const { return static_cast<int>(counters_ >> kVcShift); }
    int vmli() const { return static_cast<int>(counters_ & kVmliByte); }
    void setCounters(int vc, int vmli) { counters_ = static_cast<uint32_t>(vc << kVcShift | vmli); }

    uint8_t read(uint16_t address, Event access);
    void cAccessChosen();
    template <bool plain>
    void cAccessIn();
    template <bool plain>
    uint8_t readMatrix();
    template <bool plain>
    uint8_t readColourRam();
    void recordPixels(EightPixels pixels);
    void describeMatrixLine(StateArchive& state);
    void describeBases(StateArchive& state);

    TraceContext& trace_;
    const Registers& registers_;
    Databus* video_ = nullptr;
    NativeMemory* colourRam_ = nullptr;
    uintptr_t colourBase_ = 0;  // its plain read base where it covers all that is read, else 0

    MemoryBases bases_;
    GraphicsMode selectedMode_ = GraphicsMode::Text;
    GraphicsMode mode_ = GraphicsMode::Text;
    ModeFetches fetches_ = fetchesOf(mode_);
    Fetch fetch_ = nullptr;
    FetchEnding fetchEnding_ = nullptr;
    bool plainChosen_ = false;
    bool quickCAccess_ = false;  // chosen with the accesses
    int* halfCycle_ = nullptr;
    IHalfCycles* owner_ = nullptr;
    uint16_t idleAddress_ = 0;
    uintptr_t fixedCharacters_ = 0;
    const uint8_t* idleCell_ = nullptr;          // the plain cell at the idle address, if there is one
    std::array<EightPixels, 256> idlePixels_{};  // what the mode paints of each idle byte
    int idlePixelsMode_ = -1;
    bool fixedCharactersKnown_ = false;
    bool busWatched_ = false;  // the trace context keeps it as it keeps a bus's
    bool defers_ = false;

    bool displaying_ = false;  // else idle
    int vcBase_ = 0;           // its value at the start of the row
    int rc_ = 0;               // row counter: the line of the cell
    // The video counter (the cell of the screen) and the index into the matrix line step together at every fetch
    // of the display state, so they share a word: the index in the low byte, the counter above it. One add and one
    // mask step both, and each wraps on its own, as the index never carries out of its byte.
    uint32_t counters_ = 0;
    // Only a damaged state gets past kColumns, but the index has six bits.
    std::array<MatrixCell, kVmliMask + 1> matrixLine_{};
    std::array<EightPixels, kColumns> textColours_{};  // textColours() of each cell, while known
    bool textColoursKnown_ = false;
    DelayLine delayLine_;
};

}  // namespace zelk::vic
