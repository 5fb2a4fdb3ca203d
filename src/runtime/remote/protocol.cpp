/*
 * Builds messages with big-endian numbers, and derives the login bytes and the scrambling key from
 * the password and the UTC time. Both change with the hour, so the two ends must agree on it. An
 * encoder keeps the key of the moment it was built.
 */
#include "runtime/remote/protocol.hpp"

#include <algorithm>

namespace zelk {

namespace {

constexpr uint8_t kPasswordMask = 0xA7;

struct Calendar {
    explicit Calendar(UtcTime time) {
        using namespace std::chrono;
        const sys_days today = floor<days>(time);
        const year_month_day date(today);
        fullYear = static_cast<int>(date.year());
        dayOfYear = static_cast<unsigned>((today - sys_days(date.year() / January / 1)).count() + 1);
        dayOfMonth = static_cast<unsigned>(date.day());
        dayOfWeek = weekday(today).c_encoding();
        hour = static_cast<unsigned>(floor<hours>(time - today).count());
    }

    unsigned fullYear;
    unsigned dayOfYear;  // 1 January is 1
    unsigned dayOfMonth;
    unsigned dayOfWeek;  // Sunday is 0
    unsigned hour;
};

// Takes the highest bit first and starts from 0, so an empty text gives 0 and the letter A gives
// $58E5.
uint16_t crc16Xmodem(std::string_view text) {
    constexpr uint16_t kPolynomial = 0x1021;
    uint16_t crc = 0;
    for (const char character : text) {
        crc ^= static_cast<uint8_t>(character) << 8;
        for (int bit = 0; bit < 8; ++bit) crc = crc << 1 ^ (crc & 0x8000 ? kPolynomial : 0);
    }
    return crc;
}

}  // namespace

// The highest byte goes first: $1234 in two bytes is $12, $34. A value too large for the size
// loses its upper bytes.
Message& Message::number(uint64_t value, int size) {
    while (size-- > 0) bytes_.push_back(static_cast<uint8_t>(value >> 8 * size));
    return *this;
}

Message& Message::bytes(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

Message& Message::text(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return zeros(1);
}

Message& Message::zeros(size_t count) {
    bytes_.resize(bytes_.size() + count);
    return *this;
}

std::array<uint8_t, 2> loginBytes(std::string_view password, UtcTime time) {
    // The login passes through only six bytes of the password in the key; the checksum brings in the rest.
    const uint16_t checksum = crc16Xmodem(password);
    // At 14 hours on a Tuesday the first byte is 14 * 8 + 2 = 114 before the checksum goes in. Day
    // and year are added and cut to 8 bits: 5 + 2000 becomes $D5.
    const Calendar now(time);
    return {static_cast<uint8_t>((now.hour * 8 + now.dayOfWeek) ^ checksum >> 8),
            static_cast<uint8_t>((now.dayOfMonth + now.fullYear) ^ checksum)};
}

// The key is repeated whole, so that the position can wrap without a jump: a password of eight
// gives ten bytes, taken 26 times for 260.
SimpleEncoder::SimpleEncoder(std::string_view password, UtcTime time) {
    const Calendar now(time);
    std::vector key = {static_cast<uint8_t>(now.dayOfWeek * 32 + now.hour), static_cast<uint8_t>(now.dayOfYear)};
    for (const char character : password) key.push_back(static_cast<uint8_t>(character) ^ kPasswordMask);

    // The key repeated is the same key, and long stretches of it are applied many bytes at a time.
    constexpr size_t kStretch = 256;
    while (key_.size() < kStretch) key_.insert(key_.end(), key.begin(), key.end());
}

// XOR undoes itself, so the same call from the same position unscrambles. The position carries
// over between calls and must start below the key's length; each pass runs at most to the key's
// end.
void SimpleEncoder::scramble(std::span<const uint8_t> source, uint8_t* destination, size_t& position) const {
    while (!source.empty()) {
        const size_t count = std::min(source.size(), key_.size() - position);
        const uint8_t* key = &key_[position];
        for (size_t i = 0; i < count; ++i) destination[i] = source[i] ^ key[i];
        source = source.subspan(count);
        destination += count;
        position = (position + count) % key_.size();
    }
}

}  // namespace zelk
