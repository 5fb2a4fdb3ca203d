#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zelk {

namespace midi {

constexpr uint8_t kFirstStatus = 0x80;
constexpr uint8_t kSystemExclusive = 0xF0;
constexpr uint8_t kEndOfExclusive = 0xF7;
constexpr uint8_t kFirstRealTime = 0xF8;

/// The length of a whole message with this first byte: 0 for one that starts none, -1 for system exclusive.
int getMessageLength(uint8_t status);

}  // namespace midi

/// Gathers the bytes of a MIDI line into whole messages, each with its status byte.
class MidiParser {
public:
    static constexpr size_t kLongestMessage = 65536;

    class Listener {
    public:
        virtual void onMessage(std::span<const uint8_t> message) = 0;

        /// A system-exclusive message has outgrown the limit, and is being dropped.
        virtual void onOverflow() = 0;

    protected:
        ~Listener() = default;
    };

    void parse(uint8_t byte, Listener& listener);

private:
    bool inExclusive() const { return !message_.empty() && message_.front() == midi::kSystemExclusive; }
    void parseStatus(uint8_t status, Listener& listener);
    void parseData(uint8_t data, Listener& listener);

    std::vector<uint8_t> message_;  // so far
    uint8_t runningStatus_ = 0;     // 0 for none
    bool overflowed_ = false;
};

}  // namespace zelk
