#pragma once

/// The addresses of tests/programs/runtime/idle_rom.s.
enum IdleRomAddress {
    kPasses = 0x10,
    kNmis = 0x11,
    kResets = 0x12,
    kLoop = 0xE005,
    kCount = 0xE00B,
    kIncrement = 0xE00D,
    kReturn = 0xE00F
};
