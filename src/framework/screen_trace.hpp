#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/run_control.hpp"
#include "zelk/screen_trace_record.h"

namespace zelk {

using ::tagScreenBufferTrace;

/// The letter of each colour index in a record.
inline constexpr std::string_view kColourLetters = ZELK_COLOUR_LETTERS;

/// What is told when the screen trace is switched on: the video chip, which from then on ends every half-cycle
/// with what the trace records.
class IScreenTraceWatcher {
public:
    virtual void onScreenTraceOn() = 0;

protected:
    ~IScreenTraceWatcher() = default;
};

/// The video debugger: a record for every half-cycle of a frame, breaks at raster lines, and dumps to files.
class ScreenTrace {
public:
    static constexpr int kHalfCycles = 130;
    static constexpr int kLines = 312;

    /// Switching it on clears the records.
    void setScreenTrace(bool on);
    bool isScreenTraceOn() const { return on_; }
    /// One at most, or none with null.
    void setScreenTraceWatcher(IScreenTraceWatcher* watcher) { watcher_ = watcher; }

    /// kLines rows of kHalfCycles records. They take 6 MB, so they are made on first use, and then never move.
    tagScreenBufferTrace* getScreenRecords();

    // These fill the record of the log's raster line and half-cycle, if it lies in the table. Callers test first
    // whether they should record at all.
    void setOperationText(const char* text);
    void addFlags(uint32_t events);
    void addAccess(uint32_t events, uint32_t address);
    void addPixel(uint8_t colour);
    void addSpritePixel(uint8_t colour, uint32_t spriteBit);

    /// Called by the video chip after it has set the log's raster line.
    void onRasterlineStart(int line) {
        if (on_ || anyLineBreak_) [[unlikely]] {
            startWatchedLine(line);
        }
    }
    /// Called by the video chip with its composite plane.
    void onFrameEnd(const uint8_t* plane, int width, int height);

    void setLineBreak(uint32_t line, bool on);
    bool getLineBreak(uint32_t line) const { return line < kLines && lineBreaks_[line]; }
    void clearLineBreaks();

    /// Asks for a bitmap of the next frame that ends while the trace is off.
    /// Without a path, here and below, it is VIC.bmp in the trace directory.
    void saveNextFrame(const char* path) { nextFramePath_ = path ? path : ""; }
    void writeFrameBitmap(const char* path, const uint8_t* plane, int width, int height) const;
    /// Writes VIC.csv in the trace directory.
    void writeScreenTraceCsv();

protected:
    ScreenTrace(TraceLog& log, RunControl& runControl) : log_(log), runControl_(runControl) {}
    ~ScreenTrace() = default;

private:
    tagScreenBufferTrace* currentRecord();
    void startWatchedLine(int line);

    bool on_ = false;
    bool anyLineBreak_ = false;
    IScreenTraceWatcher* watcher_ = nullptr;
    TraceLog& log_;
    RunControl& runControl_;
    std::bitset<kLines> lineBreaks_;
    std::optional<std::string> nextFramePath_;
    std::vector<tagScreenBufferTrace> records_;
};

}  // namespace zelk
