/*
 * Takes single bytes and hands a message to the listener as soon as its length is reached. System
 * exclusive has no fixed length and ends with the next status byte below the real-time range. An
 * incomplete message of another kind is dropped when such a status arrives.
 */
#include "host/midi/midi_parser.hpp"

#include <array>

namespace zelk {

using namespace midi;

int midi::getMessageLength(uint8_t status) {
    static constexpr std::array<int, 7> kChannelMessages = {3, 3, 3, 3, 2, 2, 3};     // $8n to $En
    static constexpr std::array<int, 8> kSystemMessages = {-1, 2, 3, 2, 1, 1, 1, 0};  // $F0 to $F7
    if (status < kFirstStatus) return 0;
    // 0x93 less 0x80 is 0x13, shifted to 1: a note-on of three bytes.
    if (status < kSystemExclusive) return kChannelMessages[(status - kFirstStatus) >> 4];
    return status < kFirstRealTime ? kSystemMessages[status - kSystemExclusive] : 1;
}

void MidiParser::parse(uint8_t byte, Listener& listener) {
    if (byte >= kFirstRealTime) {  // these may stand anywhere, even inside another message
        listener.onMessage({&byte, 1});
        return;
    }
    if (byte >= kFirstStatus) {
        parseStatus(byte, listener);
    } else {
        parseData(byte, listener);
    }
    if (!message_.empty() && std::ssize(message_) == getMessageLength(message_.front())) {
        listener.onMessage(message_);
        message_.clear();
    }
}

void MidiParser::parseStatus(uint8_t status, Listener& listener) {
    if (inExclusive() && !overflowed_) {  // any status ends it, not only the proper one
        message_.push_back(kEndOfExclusive);
        listener.onMessage(message_);
    }
    overflowed_ = false;
    message_.clear();
    if (status != kEndOfExclusive) message_.push_back(status);
    if (status < kSystemExclusive) runningStatus_ = status;
}

void MidiParser::parseData(uint8_t data, Listener& listener) {
    if (message_.empty()) {
        if (runningStatus_ == 0) return;
        // Running status: after 90 3C 40, the bytes 3E 40 alone make a second message with 90 in
        // front.
        message_.push_back(runningStatus_);
    }
    // Leaves room for the closing 0xF7.
    if (message_.size() + 1 < kLongestMessage) {
        message_.push_back(data);
    } else if (!overflowed_) {
        overflowed_ = true;
        listener.onOverflow();
    }
}

}  // namespace zelk
