/*
 * Names each chip event as a bit of one 32-bit word and hands it to the trace. Both forms of
 * record() test isScreenTraceOn() first, so with the screen trace off a call costs one test and
 * leaves the trace unchanged.
 */
#pragma once

#include <cstdint>

#include "framework/trace_context.hpp"

namespace zelk::vic {

/// What the chip notes in the half-cycle records of the screen trace.
enum class Event : uint32_t {
    ModeChanged = 0x00000001,
    VerticalBorderOn = 0x00000002,
    VerticalBorderOff = 0x00000004,
    RasterIrqOn = 0x00000008,
    DisplayEnabled = 0x00000010,
    DisplayDisabled = 0x00000020,
    BadLineOn = 0x00000040,
    BadLineOff = 0x00000080,
    CompareLineChanged = 0x00000100,
    ScreenBaseChanged = 0x00000200,
    BitmapBaseChanged = 0x00000400,
    CharBaseChanged = 0x00000800,
    MainBorderOn = 0x00001000,
    MainBorderOff = 0x00002000,
    GraphicsAccess = 0x00004000,
    MatrixAccess = 0x00008000,
    IdleAccess = 0x00010000,
    BusClaimed = 0x00020000,
    BusReleased = 0x00040000,
    RowCounterReset = 0x00080000,
    // Shares bit 0x00080000 with RowCounterReset, so the flag alone does not tell the two apart.
    // This one is recorded with an address, the other without.
    EarlyMatrixAccess = RowCounterReset,
    RasterIrqOff = 0x00200000,
    BackgroundCollisionIrqOn = 0x00400000,
    BackgroundCollisionIrqOff = 0x00800000,
    SpriteCollisionIrqOn = 0x01000000,
    SpriteCollisionIrqOff = 0x02000000,
    SpritePointerAccess = 0x04000000,
    SpriteDataAccess = 0x08000000,
    SpriteDmaOn = 0x10000000,
    SpriteDmaOff = 0x20000000,
    DisplayState = 0x40000000,
    IdleState = 0x80000000,
};

inline void record(TraceContext& trace, Event event) {
    if (trace.isScreenTraceOn()) [[unlikely]] {
        trace.addFlags(static_cast<uint32_t>(event));
    }
}

// `address` need not be a bus address: a mode change passes the number of the mode here.
inline void record(TraceContext& trace, Event event, uint32_t address) {
    if (trace.isScreenTraceOn()) [[unlikely]] {
        trace.addAccess(static_cast<uint32_t>(event), address);
    }
}

}  // namespace zelk::vic
