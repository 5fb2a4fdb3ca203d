/*
 * Keeps a table with one record per half-cycle of a frame and fills it while the trace is on. The
 * adders find their record through currentRecord(), which asks the log for the raster line and
 * half-cycle, so the log must be up to date before they are called. startWatchedLine() empties a
 * line's records before the new frame refills them, and onFrameEnd() dumps the result.
 */
#include "framework/screen_trace.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zelk {

namespace {

// Writes no terminator of its own: it relies on the record having been zeroed, and leaves the last
// element alone. A field of 5 thus takes 4 letters, and further ones are dropped.
template <size_t Size>
void appendColour(char (&letters)[Size], uint8_t colour) {
    const size_t length = std::strlen(letters);
    if (length + 1 < Size) letters[length] = kColourLetters[colour & 15];
}

}  // namespace

tagScreenBufferTrace* ScreenTrace::getScreenRecords() {
    records_.resize(size_t{kLines} * kHalfCycles);
    return records_.data();
}

void ScreenTrace::setScreenTrace(bool on) {
    // Clears on the change from off to on, so a repeated call with true keeps what is recorded.
    if (on && !on_) std::fill_n(getScreenRecords(), kLines * kHalfCycles, tagScreenBufferTrace{});
    on_ = on;
    runControl_.setBoundaryWatch(RunControl::kScreenWatch, on);
    if (on && watcher_) watcher_->onScreenTraceOn();
}

tagScreenBufferTrace* ScreenTrace::currentRecord() {
    const int line = log_.rasterLine();
    const int halfCycle = log_.halfCycle();
    if (line < 0 || line >= kLines || halfCycle < 0 || halfCycle >= kHalfCycles) return nullptr;
    return &getScreenRecords()[line * kHalfCycles + halfCycle];
}

void ScreenTrace::setOperationText(const char* text) {
    if (auto* record = currentRecord()) {
        std::snprintf(record->cpuText, sizeof record->cpuText, "$%04X %s", log_.pc(), text);
    }
}

void ScreenTrace::addFlags(uint32_t events) {
    if (auto* record = currentRecord()) record->events |= events;
}

void ScreenTrace::addAccess(uint32_t events, uint32_t address) {
    if (auto* record = currentRecord()) {
        record->events |= events;
        // When the address list is full the event bits are still kept, and the address is dropped.
        if (record->addressCount < std::ssize(record->addresses)) record->addresses[record->addressCount++] = address;
    }
}

void ScreenTrace::addPixel(uint8_t colour) {
    if (auto* record = currentRecord()) appendColour(record->pixels, colour);
}

void ScreenTrace::addSpritePixel(uint8_t colour, uint32_t spriteBit) {
    if (auto* record = currentRecord()) {
        appendColour(record->spritePixels, colour);
        record->spriteMask = spriteBit;
    }
}

void ScreenTrace::startWatchedLine(int line) {
    if (line < 0 || line >= kLines) return;
    if (on_) std::fill_n(&getScreenRecords()[line * kHalfCycles], kHalfCycles, tagScreenBufferTrace{});
    // The trace alone also leads here, so the line's own break has to be tested.
    if (lineBreaks_[line]) runControl_.setPaused(true, "Rasterline");
}

void ScreenTrace::onFrameEnd(const uint8_t* plane, int width, int height) {
    if (on_) {
        writeScreenTraceCsv();
        writeFrameBitmap(nullptr, plane, width, height);
    } else if (nextFramePath_) {
        writeFrameBitmap(nextFramePath_->c_str(), plane, width, height);
        nextFramePath_.reset();
    }
}

void ScreenTrace::setLineBreak(uint32_t line, bool on) {
    if (line >= kLines) return;
    lineBreaks_[line] = on;
    // Recomputed from the whole set, because other lines may still have breaks when this one is
    // cleared.
    anyLineBreak_ = lineBreaks_.any();
}

void ScreenTrace::clearLineBreaks() {
    lineBreaks_.reset();
    anyLineBreak_ = false;
}

}  // namespace zelk
