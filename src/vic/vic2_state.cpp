// The chip's saved state. The order of the keys is part of the file format.

#include <algorithm>

#include "vic/vic2.hpp"

namespace zelk {

using namespace vic;

namespace {

constexpr StateArchive::Range kColour = {0, kColourMask};
constexpr StateArchive::Range kScroll = {0, kScrollMask};
constexpr StateArchive::Range kNineBits = {0, 0x1FF};

/// The keys are `name` with each index after it.
void describeNumbered(StateArchive& state, const char* name, std::span<uint8_t> values, StateArchive::Range range) {
    for (size_t i = 0; i < values.size(); ++i) state.field(formatText("%s%zu", name, i).c_str(), values[i], range);
}

/// A value that follows from others: a stored one can only agree or be wrong.
void describeFixed(StateArchive& state, const char* key, int value) {
    state.field(key, value, {value, value});
}

}  // namespace

void VIC2::describeState(StateArchive& state) {
    catchUp();
    state.field("FrameDone", raster_.frameDone);
    graphics_.describeCounters(state);
    state.field("DENSetIn30", displayEnabledIn30_);
    graphics_.describeDisplayState(state);
    state.field("LastBadLineCondition", lastBadLine_);
    output_.describePicture(state);
    graphics_.describeMatrixLine(state);
    describeRaster(state);
    describeBorderAndBus(state);
    graphics_.describeBank(state);
    state.field("FrameCount", raster_.frameCount);
    describeControlRegisters(state);
    graphics_.describeBases(state);
    describeSpriteRegisters(state);
    interrupts_.describeEnableFlags(state);
    state.field("RasterLineInterruptRegister", registers_.compareLine, kNineBits);
    state.field("FirstLineOffsetLast", registers_.kept.lastYScroll, kScroll);
    sprites_.describeState(state);
    delayLine_.describeState(state);
    if (state.isLoading()) resumeAfterLoad();
}

void VIC2::describeRaster(StateArchive& state) {
    bool ntsc = isNTSC();
    if (state.isLoading() && state.field("IsNTSC", ntsc)) useStandard(ntsc);

    const Geometry& geometry = raster_.geometry;
    describeFixed(state, "xResolution", geometry.width);
    describeFixed(state, "yResolution", geometry.lines);
    describeFixed(state, "RasterHalfCyclesPerLine", geometry.halfCycles);
    state.field("IsNTSC", ntsc);
    describeFixed(state, "MaxXCoord", geometry.maxX);
    describeFixed(state, "FirstXCoord", geometry.firstX);
    output_.describeX(state);
    state.field("Rasterline", raster_.line, {Raster::kBeforeFirstLine, kPlaneLines - 1});
    state.field("RasterCycle", raster_.halfCycle, {0, kMaxHalfCycles - 1});
    // At once, so that a log reader who looks at the chip during the load does not make it draw.
    output_.resumeAt(raster_.halfCycle);
}

void VIC2::describeBorderAndBus(StateArchive& state) {
    state.field("VerticalBorderFlipFlop", border_.vertical);
    state.field("MainBorderFlipFlop", border_.main);
    graphics_.describeMode(state);
    state.field("BA", busClaimed_);
    state.field("IsBadLineCondition", badLine_);
    state.field("SpriteBACount", claimedCycles_, {0, kMaxHalfCycles});
    state.field("CurrentTopBorder", border_.lines.open, kNineBits);
    state.field("CurrentBottomBorder", border_.lines.close, kNineBits);
    state.field("CurrentLeftBorder", border_.columns.open, kNineBits);
    state.field("CurrentRightBorder", border_.columns.close, kNineBits);
}

void VIC2::describeControlRegisters(StateArchive& state) {
    state.field("ControlRegister11", registers_.control1);
    state.field("ControlRegister12", registers_.kept.compareLineLow);
    interrupts_.describeRegisters(state);
    state.field("ColorBorder", registers_.borderColor, kColour);
    describeNumbered(state, "ColorBackground", registers_.backgroundColors, kColour);
    state.field("DisplayEnabled", registers_.displayEnabled);
    state.field("Lines25", registers_.lines25);
    state.field("FirstLineOffset", registers_.yScroll, kScroll);
    state.field("ExtendedColorMode", registers_.extendedColorMode);
    state.field("BitmapMode", registers_.bitmapMode);
    state.field("ControlRegister16", registers_.control2);
    state.field("MultiColorMode", registers_.multiColorMode);
    state.field("Columns40", registers_.columns40);
    state.field("FirstColumnOffset", registers_.xScroll, kScroll);
    state.field("SpriteVisibleMask", registers_.spriteEnable);
    state.field("SpriteSpriteCollisionMask", output_.collisions().sprite);
    state.field("SpriteBackgroundCollisionMask", output_.collisions().background);
    state.field("ControlRegister18", registers_.memoryPointers);
}

void VIC2::describeSpriteRegisters(StateArchive& state) {
    describeNumbered(state, "SpritePositionX", registers_.kept.spriteX, {0, 0xFF});
    describeNumbered(state, "SpritePositionY", registers_.kept.spriteY, {0, 0xFF});
    state.field("SpritesMultiColor", registers_.spriteMultiColor);
    state.field("SpritePriorityMask", registers_.spritePriority);
    describeNumbered(state, "SpriteMultiColor", registers_.spriteSharedColors, kColour);
    state.field("ControlRegister10", registers_.spriteXHigh);
    state.field("ControlRegister17", registers_.spriteExpandY);
    state.field("ControlRegister1D", registers_.spriteExpandX);
}

void VIC2::resumeAfterLoad() {
    const bool aboutToStartLine = raster_.halfCycle == 0 && !raster_.frameDone;
    if (!aboutToStartLine) raster_.line = std::max(raster_.line, 0);
    trace().setRasterLine(raster_.line);
    trace().setHalfCycle(raster_.halfCycle);
    latchDisplayEnable();
    askAttention();
}

}  // namespace zelk
