// The chip's saved state. Its units keep their keys in the chip's own context.

#include <algorithm>

#include "vic/vic2.hpp"

namespace zelk {

using namespace vic;

// One description serves both saving and loading, so the order counts: on a load, a later step
// reads what an earlier field has just filled in.
void VIC2::describeState(StateArchive& state) {
    catchUp();
    describeRaster(state);
    state.field("DENSetIn30", displayEnabledIn30_);
    state.field("IsBadLineCondition", badLine_);
    state.field("LastBadLineCondition", lastBadLine_);
    state.field("BA", busClaimed_);
    state.field("SpriteBACount", claimedCycles_, {0, kMaxHalfCycles});
    if (state.isLoading() && !busClaimed_) claimedCycles_ = 0;  // it counts only while BA is low
    registers_.describeState(state);
    border_.describeState(state);
    interrupts_.describeState(state);
    graphics_.describeState(state);
    output_.describeState(state);
    sprites_.describeState(state);
    graphics_.delayLine().describeState(state);

    if (state.isLoading()) {
        latchDisplayEnable();
        askAttention();
    }
}

void VIC2::describeRaster(StateArchive& state) {
    bool ntsc = isNTSC();
    state.field("IsNTSC", ntsc);
    // The standard read from the state must be in use before the fixed values below, which are
    // compared with its geometry.
    useStandard(ntsc);

    // These follow from the standard, so a stored one can only agree or be wrong.
    const auto describeFixed = [&state](const char* key, int value) { state.field(key, value, {value, value}); };
    describeFixed("xResolution", raster_.geometry.width);
    describeFixed("yResolution", raster_.geometry.lines);
    describeFixed("RasterHalfCyclesPerLine", raster_.geometry.halfCycles);
    describeFixed("MaxXCoord", raster_.geometry.maxX);
    describeFixed("FirstXCoord", raster_.geometry.firstX);

    state.field("FrameCount", raster_.frameCount);
    state.field("FrameDone", raster_.frameDone);
    state.field("Rasterline", raster_.line, {Raster::kBeforeFirstLine, kPlaneLines - 1});
    // The handler tables hold kMaxHalfCycles entries, so a loaded half-cycle stays within them.
    state.field("RasterCycle", raster_.halfCycle, {0, kMaxHalfCycles - 1});
    if (!state.isLoading()) return;

    const bool aboutToStartLine = raster_.halfCycle == 0 && !raster_.frameDone;
    // A line before the first is right only where startLine comes next and adds 1 to it. Anywhere
    // else it would be used as it stands, so it is raised to 0.
    if (!aboutToStartLine) raster_.line = std::max(raster_.line, 0);
    output_.resumeAt(raster_.halfCycle);
    trace().setRasterLine(raster_.line);
}

}  // namespace zelk
