#pragma once

// Byte shuffles look up sixteen or thirty-two small indices at once. Where the compiler can reach them, ZELK_SHUFFLES
// is defined, and each use asks at run time whether the processor has them; elsewhere the plain loops do all the work.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#include <immintrin.h>
#define ZELK_SHUFFLES 1

namespace zelk {

/// Sixteen bytes at a time.
inline bool hasShuffles() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

/// Thirty-two bytes at a time.
inline bool hasWideShuffles() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}  // namespace zelk
#endif
