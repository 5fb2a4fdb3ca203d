/*
 * Checks the remote protocol at the level of bytes and decisions, without opening a connection:
 * login and key bytes, the code for runs in a frame, the share of frames that a lagging client
 * gets, and the muting of silence. The two streams keep state between calls, so the order of calls
 * in their tests matters.
 */
#include <gmock/gmock.h>

#include "runtime/remote/frame_stream.hpp"
#include "runtime/remote/remote_client.hpp"
#include "runtime/remote/sound_stream.hpp"

namespace zelk {
namespace {

using namespace std::chrono;
using test::Bytes;
using testing::ElementsAre;

// A null message gives the same empty result as an empty payload, so callers can compare with
// Bytes{} when they expect no message.
Bytes bytesOf(const Message* message) {
    return message ? Bytes(message->payload().begin(), message->payload().end()) : Bytes{};
}

TEST(RemoteProtocol, KeyAndLoginFollowTheDateAndTheWholePassword) {
    // Tuesday, 31 December 2024 is day 366, and $31C3 is the published check value of the CRC.
    const UtcTime time = sys_days(2024y / December / 31) + 23h + 59min;
    EXPECT_THAT(loginBytes("123456789", time), ElementsAre((23 * 8 + 2) ^ 0x31, ((31 + 2024) % 256) ^ 0xC3));

    Bytes zeros(1000);
    SimpleEncoder encoder("A", time);
    // 500 is not a multiple of 3, so the second call has to go on with key[2]; an encoder that
    // began again at key[0] would fail at index 500.
    encoder.decode(std::span(zeros).first(500));
    encoder.decode(std::span(zeros).last(500));
    const Bytes key = {2 * 32 + 23, 366 % 256, 'A' ^ 0xA7};
    for (size_t i = 0; i < zeros.size(); ++i) ASSERT_EQ(zeros[i], key[i % 3]) << i;
}

TEST(RemoteProtocol, RunsAreCodedByTheirLength) {
    const struct {
        Bytes values;
        bool delta;
        Bytes code;
    } cases[] = {
        {{3, 3, 3, 7}, false, {0x49, 0x8E}},
        {{0, 0, 0, 1}, true, {0x48, 0x00, 0x80}},
        {Bytes(9, 0xFF), true, {0x7F, 0xC0}},
        {Bytes(10, 5), false, {0x82, 0x14}},
        {Bytes(257, 1), false, {0xBF, 0xC4}},
        {Bytes(258, 1), false, {0xC1, 0x00, 0x10}},
        {Bytes(16386, 1), false, {0xFF, 0xFF, 0x10, 0x40}},
        {{1, 2, 1, 2}, false, {0x04, 0x20, 0x42, 0x00}},
        {{}, false, {}},
    };
    for (const auto& c : cases) {
        Message message(MessageType::Frame);
        encodeFrame(message, c.values, c.delta);
        // The first payload byte is left out of the comparison, so the empty frame, too, needs a
        // payload of at least one byte.
        EXPECT_THAT(message.payload().subspan(1), testing::ElementsAreArray(c.code)) << c.values.size();
    }
}

TEST(RemoteProtocol, LagThinsOutTheFrames) {
    const std::pair<uint32_t, int> sentOf120[] = {{1, 60}, {2, 39}, {3, 30}, {4, 19}, {5, 15}, {1000, 12}};
    for (const auto& [lag, expected] : sentOf120) {
        FrameStream frames;
        frames.restart();
        EXPECT_FALSE(frames.takeTurn()) << "a frame that was joined halfway";
        frames.addLine(0, Bytes(8));
        frames.setLag(lag);
        int sent = 0;
        for (int frame = 0; frame < 120; ++frame) sent += frames.takeTurn();
        EXPECT_EQ(sent, expected) << lag;
    }
}

TEST(RemoteProtocol, OnlyAnUnbrokenSilenceMutesAndIsAnnouncedOnce) {
    SoundStream sound;
    const auto play = [&](int count, uint16_t sample) {
        for (int i = 0; i < count; ++i) sound.addSample(sample);
        return bytesOf(sound.takeMessage());
    };
    sound.setSampleRate(22050);
    EXPECT_THAT(play(6, 0x8123), ElementsAre(5, 0, 0, 0, 7350 >> 8, 7350 & 0xFF, 0x81, 0x81));
    // The levels 1 to 19 share the high byte 0, so silence has to be judged on whole samples: by
    // their high bytes alone, these 17,100 samples would look like one long silence.
    for (uint16_t level = 1; level < 20; ++level) EXPECT_EQ(play(900, level).at(1), 0);
    EXPECT_EQ(play(6001, 0).at(1), 1);
    EXPECT_EQ(play(900, 0), Bytes{});
    EXPECT_EQ(play(3, 1).at(1), 0);
}

}  // namespace
}  // namespace zelk
