#include "vic/vic2.hpp"

#include <algorithm>

#include "vic/test_picture.hpp"

namespace zelk {

using namespace vic;

VIC2::VIC2(std::string_view name, uint32_t start, uint32_t end, uint32_t sourceMask, TraceContext* trace)
    : NativeDevice(name, start, end, sourceMask, trace),
      interrupts_(*trace, *this),
      graphics_(*trace, registers_),
      sprites_(*trace, registers_),
      output_(*trace, raster_, registers_, border_, graphics_.delayLine(), sprites_) {
    trace->showHalfCycleOf(&raster_.halfCycle);
    graphics_.endHalfCyclesIn(&raster_.halfCycle, this);
    trace->setScreenTraceWatcher(this);
    useStandard(false);
    reset();
}

VIC2::~VIC2() {
    trace().showHalfCycleOf(nullptr);
    trace().setScreenTraceWatcher(nullptr);
}

void VIC2::setVideoDataBus(Databus* video, NativeMemory* ram, NativeMemory* colourRam, NativeMemory* charRom) {
    stopDeferring();
    ram_ = ram;
    graphics_.setMemory(video, colourRam);
    chooseHandlers();
    for (Sprite& sprite : sprites_) sprite.setMemory(ram);
    overlays_.setCharacterRom(charRom);
    if (!video) return;

    try {
        writeTestPicture(*video, graphics_.bases());
        catchUp();
        registers_.backgroundColors = {registers_.backgroundColors[0], 1, 2, 3};
    } catch (...) {
        ZELK_ERROR(trace(), Module::Vic, "Failed to set video databus");
    }
}

void VIC2::reset() {
    catchUp();
    raster_ = {.geometry = raster_.geometry};
    lastBadLine_ = false;
    registers_.reset();
    border_ = {};
    interrupts_.reset();
    graphics_.reset();
    graphics_.delayLine().reset();
    output_.startLine();
    output_.collisions() = {};
    sprites_.reset();
    askAttention();
}

void VIC2::setNTSC(bool ntsc) {
    catchUp();
    useStandard(ntsc);
    raster_.line = std::min(raster_.line, raster_.geometry.lines);
}

void VIC2::useStandard(bool ntsc) {
    raster_.geometry = ntsc ? kNtsc : kPal;
    handlerTables_ = &handlersFor(ntsc);
    askAttention();
}

void VIC2::setBank(uint32_t index) {
    graphics_.setBank(index);
    updateMemoryBases();
}

void VIC2::updateMemoryBases() {
    graphics_.updateMemoryBases(raster_.halfCycle);
    chooseHandlers();
    const MemoryBases& bases = graphics_.bases();
    for (Sprite& sprite : sprites_) sprite.setBases(bases.bank, bases.screen);
    ZELK_VERBOSE(trace(), Module::Vic, "Memory: Screen[0x%04x] Char[0x%04x] Bitmap[0x%04x] YOffset[%d]", bases.screen,
                 bases.characters, bases.bitmap, registers_.yScroll);
}

std::span<const uint8_t, kPlaneSize> VIC2::getPlane(Plane plane) {
    catchUp();
    return output_.plane(plane);
}

void VIC2::setRenderMode(bool stereo) {
    catchUp();
    output_.setLayered(stereo);
}

void VIC2::setRenderScreen(IRenderScreen* screen) {
    installedScreen_ = screen ? screen : &nullRender_;
    const CallbackScope callback;
    installedScreen_->frameStart();
}

void VIC2::catchUpTo(int halfCycle) {
    graphics_.settleFetches(halfCycle);
    if (!output_.isBehind(halfCycle)) return;
    output_.outputPixels(halfCycle);
    latchCollisions();
}

/// Holds at the end of every half-cycle, so an acknowledged request comes back until its register has been read.
void VIC2::latchCollisions() {
    const auto latch = [this](uint8_t collided, uint8_t source) {
        if (collided && !interrupts_.isRequested(source)) interrupts_.request(source);
    };
    latch(output_.collisions().sprite, kSpriteCollisionIrq);
    latch(output_.collisions().background, kBackgroundCollisionIrq);
}

/// Whether a pixel could interrupt the processor, be logged or be recorded by the screen trace, and so cannot wait.
bool VIC2::needsEveryPixel() const {
    return trace().isScreenTraceOn() ||
           (sprites_.visible() && (interrupts_.anyEnabled(kSpriteCollisionIrq | kBackgroundCollisionIrq) ||
                                   trace().isOn(Module::Sprite, TraceLevel::Verbose)));
}

/// The whole end of a half-cycle. clock() leaves it out while nothing in it would show.
void VIC2::finishHalfCycle() {
    drawPassedHalfCycle();
    if (badLine_) graphics_.enterDisplayState();

    // Set before the render screen is called, which may ask for attention again. The end of a line chooses the
    // handlers itself, after all else it changes, and until then none runs.
    nextAttention_ = needsEveryPixel() ? 0 : raster_.geometry.halfCycles;
    if (raster_.halfCycle >= raster_.geometry.halfCycles) {
        endLine();
    } else {
        chooseHandlers();
    }
    latchCollisions();
}

/// Until the half-cycle that has passed is drawn, the log still shows it, as it does while that half-cycle runs.
void VIC2::drawPassedHalfCycle() {
    const int passed = raster_.halfCycle - 1;
    const TraceLog::ShownHalfCycle shown(trace(), passed);
    graphics_.settleFetches(raster_.halfCycle);
    if (trace().isScreenTraceOn() || trace().isOn(Module::Sprite, TraceLevel::Verbose)) {
        catchUpTo(passed);
        output_.outputWatchedPixels(raster_.halfCycle);
    } else if (sprites_.visible()) {
        catchUpTo(passed);
        output_.outputPixels(raster_.halfCycle);
    } else {
        // Without a sprite that shows no pixel finds a collision, so the passed half-cycle is drawn in the same go
        // as those before it, and the collisions are latched where they were, as if it had not been drawn yet.
        const bool behind = output_.isBehind(passed);
        output_.outputPixels(raster_.halfCycle);
        if (behind) latchCollisions();
    }
}

void VIC2::endLine() {
    const auto row = output_.row();
    overlays_.draw(raster_.line, row);
    getRenderScreen()->frameLine(raster_.line, raster_.geometry.width, row.data());

    raster_.halfCycle = 0;
    output_.startLine();
    if (raster_.line >= raster_.geometry.lines - 1) endFrame();
    graphics_.applyModeAtLineEnd();
    chooseHandlers();
}

void VIC2::endFrame() {
    raster_.frameDone = true;
    const Geometry geometry = raster_.geometry;
    getRenderScreen()->frameEnd(geometry.width, geometry.lines, kPlaneStride, output_.plane(Plane::Background).data());
    trace().onFrameEnd(output_.plane(Plane::Composite).data(), geometry.width, geometry.lines);
    output_.clearSpriteLayers();
    ZELK_VERBOSE(trace(), Module::Vic, "FrameCount[%u]", raster_.frameCount);
    ++raster_.frameCount;
    getRenderScreen()->frameStart();
}

}  // namespace zelk
