#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/trace_log.hpp"

namespace zelk {

/// The hardware types that are emulated. A file may name any other.
enum class CartridgeType : uint16_t {
    Normal = 0,
    SimonsBasic = 4,
    Ocean = 5,
    SuperGames = 8,
    GameSystem = 15,
    Zaxxon = 18,
    MagicDesk = 19,
};

const char* getCartridgeTypeName(CartridgeType type);

/// What a file in the CRT format says.
struct CrtFile {
    struct Packet {
        bool ram;
        uint16_t bank;
        uint16_t address;
        uint16_t size;
        std::span<const uint8_t> image;  ///< shorter than `size` where the file ends early
    };

    /// The packets point into `bytes`. A file that is no cartridge gives nothing, and an error line that says why.
    static std::optional<CrtFile> parse(std::span<const uint8_t> bytes, const std::string& fileName, TraceLog& log);

    std::string name;
    CartridgeType type = CartridgeType::Normal;
    bool exrom = true;  ///< true when released
    bool game = true;
    std::vector<Packet> packets;
};

}  // namespace zelk
