#pragma once

#include "cpu/cpu_core.hpp"

// What each instruction computes, apart from when it uses the bus.
namespace zelk::operations {

using Register = uint8_t CpuCore::*;
using Flag = bool CpuCore::*;

inline constexpr Register kA = &CpuCore::a;
inline constexpr Register kX = &CpuCore::x;
inline constexpr Register kY = &CpuCore::y;
inline constexpr Register kS = &CpuCore::s;

// Operations that take a byte.

using Consumer = void (*)(CpuCore&, uint8_t);

inline void ignore(CpuCore&, uint8_t) {}

template <Register Target>
void load(CpuCore& c, uint8_t m) {
    c.*Target = c.withNZ(m);
}

inline void ora(CpuCore& c, uint8_t m) {
    c.a = c.withNZ(c.a | m);
}

inline void andA(CpuCore& c, uint8_t m) {
    c.a = c.withNZ(c.a & m);
}

inline void eor(CpuCore& c, uint8_t m) {
    c.a = c.withNZ(c.a ^ m);
}

/// Sets the flags of a comparison and gives the difference.
inline uint8_t difference(CpuCore& c, uint8_t from, uint8_t m) {
    c.flagC = from >= m;
    return c.withNZ(from - m);
}

template <Register Source>
void compare(CpuCore& c, uint8_t m) {
    difference(c, c.*Source, m);
}

inline void bit(CpuCore& c, uint8_t m) {
    c.flagZ = (c.a & m) == 0;
    c.flagV = m & kStatusOverflow;
    c.flagN = m & kStatusNegative;
}

/// In decimal mode Z is that of the binary sum, and N and V are taken before the upper digit is corrected.
inline void adc(CpuCore& c, uint8_t m) {
    unsigned sum = c.a + m + c.flagC;
    c.flagZ = (sum & 0xFF) == 0;
    if (c.flagD) {
        unsigned digit = (c.a & 0x0F) + (m & 0x0F) + c.flagC;
        if (digit > 9) digit += 6;
        sum = (c.a & 0xF0) + (m & 0xF0) + (digit > 0x0F ? 0x10 : 0) + (digit & 0x0F);
    }
    c.flagN = sum & 0x80;
    c.flagV = (c.a ^ sum) & ~(c.a ^ m) & 0x80;
    if (c.flagD && (sum & 0x1F0) > 0x90) sum += 0x60;
    c.flagC = sum > 0xFF;
    c.a = sum;
}

/// The flags are those of the binary difference in both modes.
inline void sbc(CpuCore& c, uint8_t m) {
    const unsigned borrow = !c.flagC;
    unsigned result = c.a - m - borrow;
    c.flagC = result < 0x100;
    c.flagV = (c.a ^ result) & (c.a ^ m) & 0x80;
    c.withNZ(result);
    if (c.flagD) {
        const unsigned digit = (c.a & 0x0F) - (m & 0x0F) - borrow;
        const unsigned tens = (c.a & 0xF0) - (m & 0xF0);
        result = digit & 0x10 ? (tens - 0x10) | ((digit - 6) & 0x0F) : tens | (digit & 0x0F);
        if (result & 0x100) result -= 0x60;
    }
    c.a = result;
}

// Operations that turn a byte into another.

using Modifier = uint8_t (*)(CpuCore&, uint8_t);

inline uint8_t asl(CpuCore& c, uint8_t m) {
    c.flagC = m & 0x80;
    return c.withNZ(m << 1);
}

inline uint8_t lsr(CpuCore& c, uint8_t m) {
    c.flagC = m & 1;
    return c.withNZ(m >> 1);
}

inline uint8_t rol(CpuCore& c, uint8_t m) {
    return c.withNZ(m << 1 | std::exchange(c.flagC, m & 0x80));
}

inline uint8_t ror(CpuCore& c, uint8_t m) {
    return c.withNZ(m >> 1 | std::exchange(c.flagC, m & 1) << 7);
}

inline uint8_t inc(CpuCore& c, uint8_t m) {
    return c.withNZ(m + 1);
}

inline uint8_t dec(CpuCore& c, uint8_t m) {
    return c.withNZ(m - 1);
}

/// The undocumented read-modify-write instructions hand the new byte to a second operation.
template <Modifier First, Consumer Second>
uint8_t chain(CpuCore& c, uint8_t m) {
    const uint8_t result = First(c, m);
    Second(c, result);
    return result;
}

inline constexpr Modifier slo = chain<asl, ora>;
inline constexpr Modifier rla = chain<rol, andA>;
inline constexpr Modifier sre = chain<lsr, eor>;
inline constexpr Modifier rra = chain<ror, adc>;
inline constexpr Modifier dcp = chain<dec, compare<kA>>;
inline constexpr Modifier isb = chain<inc, sbc>;

// Undocumented operations that take a byte.

inline void lax(CpuCore& c, uint8_t m) {
    c.a = c.x = c.withNZ(m);
}

inline void anc(CpuCore& c, uint8_t m) {
    andA(c, m);
    c.flagC = c.flagN;
}

inline void asr(CpuCore& c, uint8_t m) {
    c.a = lsr(c, c.a & m);
}

inline void arr(CpuCore& c, uint8_t m) {
    c.a = ror(c, c.a & m);
}

inline void ane(CpuCore& c, uint8_t m) {
    c.a = c.x & m;
}

inline void lxa(CpuCore& c, uint8_t m) {
    constexpr uint8_t kFloatingBits = 0xEE;
    lax(c, (c.a | kFloatingBits) & m);
    c.operand = c.a;
}

inline void sbx(CpuCore& c, uint8_t m) {
    c.operand = m;
    c.x = difference(c, c.a & c.x, m);
}

inline void las(CpuCore& c, uint8_t m) {
    lax(c, c.s & m);
    c.s = c.a;
    c.bus->write(c.effectiveAddress, c.a);
}

// Operations that give a byte to be written.

using Producer = uint8_t (*)(CpuCore&);

template <Register Source>
uint8_t valueOf(CpuCore& c) {
    return c.*Source;
}

inline uint8_t sax(CpuCore& c) {
    return c.a & c.x;
}

/// SHA, SHX, SHY and SHS mask their value with the number of the page after the one they write to.
template <Producer Value>
uint8_t masked(CpuCore& c) {
    return Value(c) & ((c.effectiveAddress >> 8) + 1);
}

inline uint8_t sha(CpuCore& c) {
    return c.operand = masked<sax>(c);
}

inline uint8_t shs(CpuCore& c) {
    return c.s = masked<sax>(c);
}

template <uint8_t ExtraBits>
uint8_t statusWith(CpuCore& c) {
    return c.status() | ExtraBits;
}

inline void loadStatus(CpuCore& c, uint8_t m) {
    c.setStatus(m);
}

// Operations on the registers alone.

using Implied = void (*)(CpuCore&);

inline void nop(CpuCore&) {}

template <Register From, Register To>
void transfer(CpuCore& c) {
    load<To>(c, c.*From);
}

inline void txs(CpuCore& c) {
    c.s = c.x;
}

template <Register Target, Modifier Modify>
void modify(CpuCore& c) {
    c.*Target = Modify(c, c.*Target);
}

template <Flag Target, bool Value>
void setFlag(CpuCore& c) {
    c.*Target = Value;
}

}  // namespace zelk::operations
