#pragma once

#include <cstdint>

namespace zelk {

/// The numbers are the same in every system; each names those that it has.
enum class Module : uint8_t {
    Global,
    Cpu,
    Memory,
    Vic,
    Cia,
    Via = Cia,
    Asm,
    Keyboard,
    Computer,
    Interface,
    Sid,
    Serial,
    Sprite,
    MidiSid,
    MidiExt,
    Cartridge,
};

}  // namespace zelk
