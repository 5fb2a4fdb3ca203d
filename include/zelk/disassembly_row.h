#ifndef ZELK_DISASSEMBLY_ROW_H
#define ZELK_DISASSEMBLY_ROW_H

#include <stdint.h>

/// A row of a listing. Each text may be null, and is valid only during the call that hands it out.
typedef struct tagDisassembleData {
    int32_t address;
    int32_t jumpToAddress;  ///< always -1
    const char* label;
    const char* commandLine;
    const char* description;
    const char* comment;
} tagDisassembleData;

#endif
