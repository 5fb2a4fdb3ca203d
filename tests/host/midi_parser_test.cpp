/*
 * Feeds raw MIDI bytes to the parser one at a time and compares the messages it reports. Parsed
 * runs a whole line through a new parser in its constructor and keeps what the parser calls back
 * with, so no state passes from one case to the next.
 */
#include "host/midi/midi_parser.hpp"

#include <gtest/gtest.h>

namespace zelk {
namespace {

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

struct Parsed : MidiParser::Listener {
    explicit Parsed(const Bytes& line) {
        MidiParser parser;
        for (const uint8_t byte : line) parser.parse(byte, *this);
    }

    // Copies the bytes, as a span does not own what it shows.
    void onMessage(std::span<const uint8_t> message) override { messages.emplace_back(message.begin(), message.end()); }
    void onOverflow() override { ++overflows; }

    Messages messages;
    int overflows = 0;
};

TEST(MidiParser, GathersMessages) {
    // A real-time byte comes out at once, ahead of the message it interrupts, and does not disturb
    // it. System exclusive that is broken off by another status byte is closed with an added 0xF7.
    // Running status outlives system messages: after 0xF3 and its data byte, 62 and 64 are again a
    // note for 0x90.
    const struct {
        const char* what;
        Bytes line;
        Messages messages;
    } cases[] = {
        {"running status", {0x91, 60, 64, 62, 64, 0xC2, 5, 6}, {{0x91, 60, 64}, {0x91, 62, 64}, {0xC2, 5}, {0xC2, 6}}},
        {"system exclusive", {0xF0, 0x43, 0x10, 0xF7}, {{0xF0, 0x43, 0x10, 0xF7}}},
        {"real time in a message",
         {0x90, 60, 0xF8, 64, 0xFE, 62, 64},
         {{0xF8}, {0x90, 60, 64}, {0xFE}, {0x90, 62, 64}}},
        {"real time in system exclusive", {0xF0, 1, 0xF8, 2, 0xF7}, {{0xF8}, {0xF0, 1, 2, 0xF7}}},
        {"stray bytes", {60, 64, 0xF7, 1, 0xD0, 7}, {{0xD0, 7}}},
        {"a message cut short", {0x90, 60, 0xE0, 0, 64}, {{0xE0, 0, 64}}},
        {"system exclusive without its end", {0xF0, 1, 0xF6}, {{0xF0, 1, 0xF7}, {0xF6}}},
        {"running status after system messages",
         {0x90, 60, 64, 0xF3, 1, 62, 64, 0xF2, 1, 2, 0xF0, 0xF7, 64, 0},
         {{0x90, 60, 64}, {0xF3, 1}, {0x90, 62, 64}, {0xF2, 1, 2}, {0xF0, 0xF7}, {0x90, 64, 0}}},
    };
    for (const auto& [what, line, messages] : cases) EXPECT_EQ(Parsed(line).messages, messages) << what;
}

TEST(MidiParser, DropsSystemExclusiveBeyondTheLimit) {
    // Exactly as long as allowed, with the start and end bytes counted in.
    Bytes line(MidiParser::kLongestMessage, 1);
    line.front() = 0xF0;
    line.back() = 0xF7;
    EXPECT_EQ(Parsed(line).messages, Messages{line});

    // Now three bytes too long, which still makes one overflow and not three. The short message
    // behind it shows that the parser recovers.
    line.insert(line.begin() + 1, 3, 1);
    line.insert(line.end(), {0xF0, 2, 0xF7});
    const Parsed parsed(line);
    EXPECT_EQ(parsed.messages, (Messages{{0xF0, 2, 0xF7}}));
    EXPECT_EQ(parsed.overflows, 1);
}

}  // namespace
}  // namespace zelk
