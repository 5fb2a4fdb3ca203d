/*
 * Drives a SoundQueue from a single thread, pushing two-byte blocks and reading them back byte by
 * byte, so that a string shows exactly what the device would get. Playing starts once two blocks
 * have come. Waits are measured in questions asked instead of time, so no second thread is needed.
 */
#include "host/audio/sound_queue.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zelk {
namespace {

using namespace std::string_literals;

class SoundQueueTest : public testing::Test {
protected:
    bool push(std::string_view block) {
        return queue_.push({reinterpret_cast<const uint8_t*>(block.data()), block.size()});
    }

    /// What the device gets after one more sample has come.
    std::string play(size_t bytes) {
        queue_.followPreRoll();
        // A '?' in the result would be a byte that play() left unwritten.
        std::string output(bytes, '?');
        queue_.play({reinterpret_cast<uint8_t*>(output.data()), bytes});
        return output;
    }

    void fill() {
        while (queue_.queued() < SoundQueue::kBlocks) push("xx");
    }

    /// How often a wait asks whether to go on; `meanwhile` runs on the third time and may cancel it.
    int stepsOfWait(const std::function<bool()>& meanwhile) {
        int steps = 0;
        queue_.waitForRoom([&] { return ++steps == 3 && meanwhile(); });
        return steps;
    }

    SoundQueue queue_{2};
};

TEST_F(SoundQueueTest, WaitsForTwoBlocksAtFirstAndAfterRunningDry) {
    push("ab");
    EXPECT_EQ(play(1), "\0"s);
    push("cd");
    EXPECT_EQ(play(3), "abc");
    push("ef");
    // Only d, e and f are left, so silence fills the fourth byte and the pre-roll starts over: gh
    // alone stays silent until ij joins it.
    EXPECT_EQ(play(4), "def\0"s);
    push("gh");
    EXPECT_EQ(play(2), "\0\0"s);
    push("ij");
    EXPECT_EQ(play(4), "ghij");
}

TEST_F(SoundQueueTest, HoldsFourBlocks) {
    for (const char* block : {"ab", "cd", "ef", "gh"}) EXPECT_TRUE(push(block));
    EXPECT_EQ(play(1), "a");
    // The first block still holds b, so its place isn't free yet.
    EXPECT_FALSE(push("no"));
    EXPECT_EQ(stepsOfWait([] { return true; }), 3);
    EXPECT_EQ(play(1), "b");
    EXPECT_EQ(stepsOfWait([] { return true; }), 0);
    EXPECT_TRUE(push("ij"));
    EXPECT_EQ(play(8), "cdefghij");
}

TEST_F(SoundQueueTest, ADeadDeviceIsWaitedForOnlyOnceUntilItComesBack) {
    fill();
    // Nobody cancels here, so the wait gives up by itself; the next one returns without asking.
    EXPECT_GT(stepsOfWait([] { return false; }), 3);
    EXPECT_EQ(stepsOfWait([] { return false; }), 0);
    play(1);
    EXPECT_EQ(stepsOfWait([] { return true; }), 3);
    queue_.close();
    EXPECT_EQ(stepsOfWait([] { return true; }), 0);
}

}  // namespace
}  // namespace zelk
