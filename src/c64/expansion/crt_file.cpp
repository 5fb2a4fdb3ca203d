/*
 * Reads a file in the CRT format into a name, a hardware type, two line levels and a list of chip
 * packets. parse checks the header first, because the packet walk relies on its length field. A
 * bad header or too many packets refuse the whole file, while a packet that can't be followed
 * merely ends the list. The packets refer to the caller's bytes, which must outlive the result.
 */
#include "c64/expansion/crt_file.hpp"

#include <array>
#include <string_view>

#include "framework/byte_reader.hpp"

namespace zelk {
namespace {

// The header. All numbers in the file are big-endian.
constexpr std::string_view kSignature = "C64 CARTRIDGE   ";
constexpr size_t kHeaderLengthAt = 16;
constexpr size_t kVersionAt = 20;
constexpr size_t kTypeAt = 22;
constexpr size_t kExromAt = 24;
constexpr size_t kGameAt = 25;
constexpr size_t kNameAt = 32;
constexpr size_t kHeaderSize = 64;

// A packet.
constexpr std::string_view kPacketSignature = "CHIP";
constexpr size_t kPacketLengthAt = 4;
constexpr size_t kChipTypeAt = 8;
constexpr size_t kBankAt = 10;
constexpr size_t kAddressAt = 12;
constexpr size_t kSizeAt = 14;
constexpr size_t kPacketHeaderSize = 16;
constexpr uint16_t kRamChip = 1;

/// Sixteen bytes of file can claim a chip of 64 KB. No cartridge can switch between nearly this many.
constexpr size_t kMostPackets = 1024;

// clang-format off
constexpr std::array kTypeNames = {
    "Normal cartridge", "Action Replay", "KCS Power Cartridge", "Final Cartridge III",
    "Simons Basic", "Ocean type 1", "Expert Cartridge", "Fun Play, Power Play",
    "Super Games", "Atomic Power", "Epyx Fastload", "Westermann Learning",
    "Rex Utility", "Final Cartridge I", "Magic Formel", "C64 Game System, System 3",
    "WarpSpeed", "Dinamic", "Zaxxon, Super Zaxxon", "Magic Desk, Domark, HES",
    "Super Snapshot 5", "Comal - 80", "Structured Basic", "Ross",
    "Dela EP64", "Dela EP7x8", "Dela EP256", "Rex EP256",
};
// clang-format on

bool hasText(const ByteReader& file, uint64_t offset, std::string_view text) {
    // Text that is cut off by the end of the file has another length and so compares unequal.
    return std::ranges::equal(file.bytes(offset, text.size()), text);
}

/// Null when there is nothing wrong with the header.
const char* reasonToRefuse(const ByteReader& file) {
    // The size is tested first, because the later tests read fields at fixed places in the header.
    if (!file.has(0, kHeaderSize)) return "it is shorter than a header";
    if (!hasText(file, 0, kSignature)) return "it lacks the signature";
    if (file.u8(kVersionAt) != 1 && file.u8(kVersionAt + 1) != 0) return "its version is unknown";
    // This also keeps the subtraction in readPackets from going below zero.
    if (file.u32be(kHeaderLengthAt) > file.size()) return "its header is longer than the file";
    return nullptr;
}

std::vector<CrtFile::Packet> readPackets(const ByteReader& file) {
    // Many files understate the header's length. The packets begin at the same place whatever it says.
    const uint64_t end = std::min<uint64_t>(file.size(), kHeaderSize + file.size() - file.u32be(kHeaderLengthAt));
    std::vector<CrtFile::Packet> packets;
    uint64_t at = kHeaderSize;
    // The limit lets one packet too many through, which is how parse can tell an overfull file
    // from one that is just full.
    while (at + kPacketHeaderSize <= end && hasText(file, at, kPacketSignature) && packets.size() <= kMostPackets) {
        const uint16_t size = file.u16be(at + kSizeAt);
        packets.push_back({.ram = file.u16be(at + kChipTypeAt) == kRamChip,
                           .bank = file.u16be(at + kBankAt),
                           .address = file.u16be(at + kAddressAt),
                           .size = size,
                           .image = file.bytes(at + kPacketHeaderSize, size)});
        const uint32_t length = file.u32be(at + kPacketLengthAt);
        // A length shorter than the packet's own header can't lead to the next one, and zero would
        // read the same packet again and again. The packet just read is kept.
        if (length < kPacketHeaderSize) break;
        at += length;
    }
    return packets;
}

}  // namespace

const char* getCartridgeTypeName(CartridgeType type) {
    const auto number = static_cast<size_t>(type);
    // The type's number is the index, so the order of the names matters. parse casts any 16-bit
    // number to the type, hence the bounds test.
    return number < kTypeNames.size() ? kTypeNames[number] : "Unknown";
}

std::optional<CrtFile> CrtFile::parse(std::span<const uint8_t> bytes, const std::string& fileName, TraceLog& log) {
    const auto refuse = [&](const char* reason) {
        ZELK_ERROR(log, Module::Cartridge, "Cartridge[%s] is refused: %s", fileName.c_str(), reason);
        return std::nullopt;
    };
    const ByteReader file(bytes);
    if (const char* reason = reasonToRefuse(file)) return refuse(reason);
    std::vector<Packet> chips = readPackets(file);
    if (chips.size() > kMostPackets) return refuse("it has too many chips");

    const auto nameField = file.bytes(kNameAt, kHeaderSize - kNameAt);
    // The name ends at the first zero byte, or takes all 32 bytes of the field if there is none.
    return CrtFile{.name = std::string(nameField.begin(), std::ranges::find(nameField, 0)),
                   .type = static_cast<CartridgeType>(file.u16be(kTypeAt)),
                   .exrom = file.u8(kExromAt) != 0,
                   .game = file.u8(kGameAt) != 0,
                   .packets = std::move(chips)};
}

}  // namespace zelk
