#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "framework/databus.hpp"
#include "framework/device.hpp"
#include "vic/graphics_unit.hpp"
#include "vic/interrupts.hpp"
#include "vic/overlays.hpp"
#include "vic/pixel_output.hpp"
#include "vic/render_screen.hpp"
#include "vic/schedule.hpp"

namespace zelk {

class MOS6502;

/// The VIC-II video chip. It keeps the raster, the bad lines and the bus, and has a unit for each of the rest.
///
/// Fetches, bus claims and interrupts happen in their own half-cycle. Pixels are drawn when something could tell the
/// difference (see vic::PixelOutput), which for most lines is once, at the end.
class VIC2 final : public NativeDevice, IScreenTraceWatcher, vic::IHalfCycles {
public:
    /// The pin group of the output "BA", which is 1 while the chip holds the bus.
    static constexpr uint32_t kBusAvailableGroup = 1;

    VIC2(std::string_view name, uint32_t start, uint32_t end, uint32_t sourceMask, TraceContext* trace);
    ~VIC2();

    /// Attaches the memories, and writes the power-on test picture through `video`.
    void setVideoDataBus(Databus* video, NativeMemory* ram, NativeMemory* colourRam, NativeMemory* charRom);
    /// The processor whose address the chip sees when it reads before it has the bus.
    void setCPU(const MOS6502* processor) { processor_ = processor; }

    /// One half-cycle: call it before the processor's cycle, and again after. Its handler moves the raster on.
    /// The log reads the half-cycle from the raster, and the screen trace asks for attention when it is switched
    /// on, so that neither needs anything here.
    void clock() override { handlers_[raster_.halfCycle](*this); }

    void reset();
    void setNTSC(bool ntsc) override;
    bool isNTSC() const { return raster_.geometry.ntsc; }

    /// Which 16 KB the chip sees, 0 to 3.
    void setBank(uint32_t index);
    /// Call it where the memories that the video bus shows have changed. What has been fetched from a memory that no
    /// write reaches reads the same after.
    void followVideoBus() {
        stopDeferring();
        graphics_.followVideoBus();
        chooseHandlers();
    }
    uint32_t getBank() const { return graphics_.bases().bankIndex; }

    uint8_t read(uint32_t address) override { return readRegister(registerAt(address)); }
    void write(uint32_t address, uint8_t value) override;
    const char* getAddressDescription(uint32_t address, bool forWrite) const override;

    /// The video standard is part of the state.
    void describeState(StateArchive& state) override;

    const vic::Raster& getRaster() const { return raster_; }
    /// All that has been drawn into a plane so far.
    std::span<const uint8_t, kPlaneSize> getPlane(vic::Plane plane);

    /// In the stereo mode the four layer planes are drawn as well.
    void setRenderMode(bool stereo);

    /// Installs a screen, which stays the caller's, or none with null, and calls its frameStart.
    void setRenderScreen(IRenderScreen* screen);
    /// Installs the chip's own DummyRenderScreen.
    void installDefaultScreen() { setRenderScreen(&defaultScreen_); }
    /// Puts a screen in front of the installed one, or takes it away with null. It gets all calls, and forwards
    /// them to whatever is installed at the time. This calls no frameStart.
    void setFrontRenderScreen(IRenderScreen* screen) { frontScreen_ = screen; }
    // Neither is ever null.
    IRenderScreen* getInstalledRenderScreen() const { return installedScreen_; }
    IRenderScreen* getRenderScreen() const { return frontScreen_ ? frontScreen_ : installedScreen_; }

    /// Up to 80 characters over the picture, from column `x` of raster line `y`. A key in use changes nothing.
    void addOverlay(int key, int x, int y, uint8_t colour, int count, const uint32_t* codes) {
        overlays_.add(key, x, y, colour, count, codes);
    }
    /// Without codes only the colour changes.
    void setOverlayText(int key, uint8_t colour, int count, const uint32_t* codes) {
        overlays_.setText(key, colour, count, codes);
    }
    void setOverlayPosition(int key, int x, int y) { overlays_.setPosition(key, x, y); }
    void remOverlay(int key) { overlays_.remove(key); }

private:
    using Handler = void (*)(VIC2&);
    using Handlers = std::array<Handler, vic::kMaxHalfCycles>;
    /// What a set of handlers takes for granted, as bits. The plain handlers look for attention only where the line
    /// ends or their work could have asked for it, the attentive ones after every half-cycle. The others come for
    /// lines with the bad line condition, and for sprites that neither hold DMA nor show.
    /// The g-accesses of a line may wait (see vic::GraphicsUnit::deferFetches), and then their own half-cycles
    /// have nothing to do.
    /// Or they all read the idle cell.
    enum Variant { kAttentive = 1, kBadLine = 2, kSpritesIdle = 4, kDeferred = 8, kIdleFetches = 16, kVariants = 32 };
    using HandlerTables = std::array<Handlers, kVariants>;

    // vic2.cpp
    void useStandard(bool ntsc);
    void updateMemoryBases();
    /// Draws the half-cycles that have passed.
    void catchUp() { catchUpTo(raster_.halfCycle); }
    void catchUpTo(int halfCycle);
    void latchCollisions();
    /// Has the running half-cycle, or else the next, end in finishHalfCycle.
    void askAttention() { attendAt(0); }
    /// Whatever sets the half-cycle that ends in finishHalfCycle chooses the handlers with it: only the plain ones
    /// leave out the test, so they stand for the end of the line.
    void attendAt(int halfCycle) {
        nextAttention_ = halfCycle;
        chooseHandlers();
    }
    /// Follows the attention asked for, the bad line condition and the sprites, and so is called wherever one of them
    /// changes.
    void chooseHandlers() {
        const int variant = (nextAttention_ < raster_.geometry.halfCycles ? kAttentive : 0) |
                            (badLine_ ? kBadLine : 0) | (spritesIdle() ? kSpritesIdle : 0) |
                            (graphics_.defers() ? kDeferred : 0) | (graphics_.fetchesIdly() ? kIdleFetches : 0);
        handlers_ = (*handlerTables_)[variant].data();
    }
    bool spritesIdle() const { return !sprites_.withDma() && !sprites_.visible(); }
    /// The end of every half-cycle whose work could have asked for attention.
    void endHalfCycle() override {
        if (++raster_.halfCycle >= nextAttention_) [[unlikely]]
            finishHalfCycle();
    }
    bool needsEveryPixel() const;
    /// The g-accesses that wait are made, and the rest of the line makes its own.
    void stopDeferring() {
        graphics_.stopDeferring(raster_.halfCycle);
        chooseHandlers();
    }
    void onScreenTraceOn() override {
        stopDeferring();
        graphics_.followScreenTrace();
        askAttention();
    }
    void finishHalfCycle();
    void drawPassedHalfCycle();
    void endLine();
    void endFrame();

    // vic2_schedule.cpp
    static const HandlerTables& handlersFor(bool ntsc);
    template <const vic::Schedule& schedule, int halfCycles, size_t... variant>
    static constexpr HandlerTables makeTables(std::index_sequence<variant...>);
    template <const vic::Schedule& schedule, int halfCycles, int variant, size_t... index>
    static constexpr Handlers makeHandlers(std::index_sequence<index...>);
    template <vic::Slot slot, int variant>
    static void run(VIC2& chip);
    template <vic::Slot slot>
    static void runChangingBA(VIC2& chip, bool claimed);
    template <vic::Slot slot>
    bool claims(bool badLine) const;
    template <vic::Slot slot>
    bool access();
    bool gAccess();
    void fetchWatchedFromNow();
    template <vic::Duty duty>
    void perform();
    void startLine();
    void startFrame();
    void announceLine();
    void compareRasterLine();
    void latchDisplayEnable();
    void evaluateBadLine();
    void startSprites();
    void checkRowEnd();
    void checkBorderLine();
    void setBA(bool claimed);
    void changeBA(bool claimed);
    /// The count is 0 wherever BA is high: every change of BA counts its own slot, and a state loads it so. A slot
    /// that leaves BA high therefore has nothing to clear, and one that leaves it low adds one.
    void countClaimedCycle(bool claimed) { claimedCycles_ = claimed ? claimedCycles_ + 1 : 0; }
    void countUnchangedClaim(bool claimed) {
        if (claimed) ++claimedCycles_;
    }
    void readMatrix();
    void readMatrixSlowly();
    void cAccess();
    void earlyCAccess();
    template <bool idle>
    bool fetchSpriteData(int index, int byte);

    // vic2_registers.cpp
    int registerAt(uint32_t address) const { return static_cast<int>((address - getStart()) % vic::kRegisters); }
    uint8_t readRegister(int index);
    uint8_t readCollisions(uint8_t vic::Collisions::*set);
    void writeRegister(int index, uint8_t value);
    void writeSpritePosition(int index, uint8_t value);
    void updateSpriteX(int index);
    void writeSpriteBits(vic::Register which, uint8_t value);
    void writeSpriteExpandY(uint8_t value);
    void writeColor(vic::Register which, uint8_t value);
    void writeControl1(uint8_t value);
    void writeControl2(uint8_t value);
    bool updateCompareLine();

    // vic2_state.cpp
    void describeRaster(StateArchive& state);

    const HandlerTables* handlerTables_ = nullptr;  // of the standard
    const Handler* handlers_ = nullptr;             // one for each half-cycle
    int nextAttention_ = 0;                         // the end of the line, unless something is to be done before
    vic::Raster raster_;

    bool badLine_ = false;
    bool lastBadLine_ = false;         // only carried through saved states
    bool displayEnabledIn30_ = false;  // without which the frame has no bad line
    bool busClaimed_ = false;
    int claimedCycles_ = 0;

    vic::Registers registers_;
    vic::Border border_;
    vic::Interrupts interrupts_;
    vic::GraphicsUnit graphics_;
    vic::SpriteUnit sprites_;
    vic::PixelOutput output_;
    vic::Overlays overlays_;

    const MOS6502* processor_ = nullptr;
    NativeMemory* ram_ = nullptr;
    NullRender nullRender_;
    DummyRenderScreen defaultScreen_;
    IRenderScreen* installedScreen_ = &nullRender_;
    IRenderScreen* frontScreen_ = nullptr;
};

}  // namespace zelk
