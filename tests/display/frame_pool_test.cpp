/*
 * Passes marked frames from a producer to a consumer through the pool and checks order, capacity,
 * change of size and waiting. The producer locks a buffer, marks its first pixel and unlocks it,
 * and the consumer asks for what to draw. Buffers of a new size exist only after both sides have
 * called, so most tests begin with build().
 */
#include "display/frame_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "support/support.hpp"

namespace zelk {
namespace {

class FramePoolTest : public testing::Test {
protected:
    /// Whether a frame whose first pixel is `mark` was taken.
    bool produce(uint32_t mark, int width = 4) {
        const auto buffer = pool.LockFillBuffer(width, 2);
        if (!buffer) return false;
        buffer->GetData()[0] = mark;
        pool.UnlockFillBuffer(buffer);
        return true;
    }

    /// The first pixel of what there is to draw, negated when it is not new; 0 for nothing.
    int consume() {
        bool isNew = false;
        const auto buffer = pool.GetRenderBuffer(isNew);
        return buffer ? static_cast<int>(buffer->GetData()[0]) * (isNew ? 1 : -1) : 0;
    }

    // The refused frame leaves its size behind, and the consumer's call then makes the buffers.
    // Without both steps, in this order, no frame is taken.
    void build() {
        ASSERT_FALSE(produce(9)) << "the first frame only gives the size";
        ASSERT_EQ(consume(), 0);
    }

    ScreenTextureManager pool;
};

TEST_F(FramePoolTest, ShowsFramesOldestFirstAndRepeatsTheLast) {
    build();
    EXPECT_EQ(consume(), 0);
    ASSERT_TRUE(produce(1) && produce(2));
    EXPECT_EQ(consume(), 1);
    EXPECT_EQ(consume(), 2);
    EXPECT_EQ(consume(), -2);
}

TEST_F(FramePoolTest, QueuesFourFramesBehindTheOneThatIsDrawn) {
    build();
    ASSERT_TRUE(produce(1));
    ASSERT_EQ(consume(), 1);
    for (uint32_t mark = 2; mark <= 5; ++mark) EXPECT_TRUE(!pool.isFull(4, 2) && produce(mark));
    EXPECT_TRUE(pool.isFull(4, 2));
    EXPECT_FALSE(pool.isFull(8, 2)) << "a frame of another size has nothing to wait for";
    EXPECT_FALSE(produce(6));
    // Drawing frame 2 frees the buffer of frame 1, which makes room for 7.
    EXPECT_EQ(consume(), 2);
    EXPECT_TRUE(produce(7));
}

TEST_F(FramePoolTest, NewSizeDropsEveryFrameInFlight) {
    build();
    ASSERT_TRUE(produce(1));
    const auto held = pool.LockFillBuffer(4, 2);
    // Both are refused, because the consumer has not yet asked since the size changed.
    EXPECT_FALSE(produce(2, 8));
    EXPECT_FALSE(produce(3, 8));
    EXPECT_EQ(consume(), 0);
    // The held buffer has the old size, so handing it back must not put it in the queue.
    pool.UnlockFillBuffer(held);
    EXPECT_EQ(consume(), 0);
    EXPECT_TRUE(produce(4, 8));
    EXPECT_EQ(consume(), 4);
}

TEST_F(FramePoolTest, ProducerWaitsUntilABufferIsFreeOrThePoolIsSuspended) {
    const auto waitsUntil = [this](const std::function<void()>& release) {
        while (produce(1)) continue;
        std::atomic<int> looks = 0;
        // The condition is never true and only counts how often it is asked, so the wait can end
        // only through the release.
        auto producer = std::async([&] { pool.waitForFreeBuffer([&] { return ++looks < 0; }); });
        EXPECT_TRUE(test::eventually([&] { return looks > 2; }));
        release();
        const int looksAtRelease = looks;
        producer.get();
        EXPECT_EQ(looks, looksAtRelease);
    };
    build();
    // Two new frames marked 1 add up to 2, whereas a repeated one would count as -1.
    waitsUntil([this] { EXPECT_EQ(consume() + consume(), 2); });
    waitsUntil([this] { pool.setSuspended(true); });
    consume();
    EXPECT_FALSE(produce(1));
}

}  // namespace
}  // namespace zelk
