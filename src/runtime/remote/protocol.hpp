#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The fixed rules of the wire format, which docs/remote-protocol.md describes.
namespace zelk {

/// Every message goes as a big-endian length and a payload.
inline constexpr size_t kLengthBytes = 4;
inline constexpr size_t kConnectionBufferSize = 200000;
inline constexpr size_t kLongestPayload = kConnectionBufferSize - kLengthBytes;

/// The first byte of what the server sends.
enum class MessageType : uint8_t {
    Frame = 1,
    MemoryValue,
    FileNames,
    Directories,
    Sound,
    LoginAccepted,
    ClientNames,
    InputSlots,
    FileLoaded,
    DirectoryChanged,
    Info,
};

/// A payload of the server's in the making.
class Message {
public:
    explicit Message(MessageType type) { restart(type); }

    /// Keeps the storage, so that a message which is sent again and again allocates only once.
    Message& restart(MessageType type) {
        bytes_.assign(1, static_cast<uint8_t>(type));
        return *this;
    }

    Message& u8(uint64_t value) { return number(value, 1); }
    Message& u16(uint64_t value) { return number(value, 2); }
    Message& u32(uint64_t value) { return number(value, 4); }
    Message& u64(uint64_t value) { return number(value, 8); }
    Message& bytes(std::span<const uint8_t> bytes);
    /// The characters and a zero.
    Message& text(std::string_view text);
    Message& zeros(size_t count);

    std::span<const uint8_t> payload() const { return bytes_; }

private:
    Message& number(uint64_t value, int size);

    std::vector<uint8_t> bytes_;
};

using UtcTime = std::chrono::system_clock::time_point;

/// What a client has to begin its login with at that time.
std::array<uint8_t, 2> loginBytes(std::string_view password, UtcTime time);

/// Hides the two byte streams of a connection from a casual look. It is not encryption.
class SimpleEncoder {
public:
    /// The key changes with the hour, so both ends have to make it within the same one.
    SimpleEncoder(std::string_view password, UtcTime time);

    void encodeHeader(std::span<uint8_t, kLengthBytes> bytes) { encode(bytes, bytes.data()); }
    void encode(std::span<const uint8_t> source, uint8_t* destination) { scramble(source, destination, sendPosition_); }
    void decode(std::span<uint8_t> bytes) { scramble(bytes, bytes.data(), receivePosition_); }

private:
    void scramble(std::span<const uint8_t> source, uint8_t* destination, size_t& position) const;

    std::vector<uint8_t> key_;
    size_t sendPosition_ = 0;
    size_t receivePosition_ = 0;
};

}  // namespace zelk
