#ifndef ZELK_SCREEN_TRACE_RECORD_H
#define ZELK_SCREEN_TRACE_RECORD_H

#include <stdint.h>

/// The letters that stand for the colours 0 to 15.
#define ZELK_COLOUR_LETTERS "#-RCPGBYo~r*+gb%"

/// What happened in one half-cycle of one raster line. The texts are always terminated.
typedef struct tagScreenBufferTrace {
    char pixels[25];        ///< a colour letter for each graphics pixel
    char spritePixels[25];  ///< a colour letter for each sprite pixel that won
    uint32_t spriteMask;    ///< the sprite that won last
    uint32_t events;        ///< a bit for each event of the video chip
    uint32_t addresses[8];  ///< what the chip fetched
    int32_t addressCount;
    char cpuText[48];  ///< the processor's instruction
} tagScreenBufferTrace;

#endif
