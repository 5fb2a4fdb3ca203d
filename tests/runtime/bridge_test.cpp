/*
 * Checks a computer's picture as it reaches a front end. Bridge sets up a picture whose pixels are
 * known beforehand, film() runs the clock until enough new frames have come, and Camera, called
 * back during the run, keeps copies that the test examines once the clock has stopped. Other tests
 * attach an IFrameSink and hold it inside its callback, to see that withdrawing it or disposing of
 * the clock ends the wait.
 */
#include <atomic>
#include <climits>
#include <future>
#include <thread>

#include "runtime/rig.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;
using testing::Each;
using testing::ElementsAre;

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFF880000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

struct Wish {
    int firstLine;
    int lastLine;
    int firstX;
    int lastX;
    bool scanLines = false;
    bool wanted = true;
};

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<int> lines;
    std::vector<uint32_t> pixels;

    // An x beyond the width isn't caught but reads from a later row; at() throws only for an index
    // outside the whole picture.
    uint32_t at(int x, int y) const { return pixels.at(static_cast<size_t>(y * width + x)); }
};

// Without a wish it declines to crop. A wish with `wanted` false fills in its values but declines
// as well, which shows that they are then ignored.
struct Camera : ICallback {
    void frameLine(uint64_t, uint64_t, int line, int, const uint32_t*) override { lines.push_back(line); }
    bool frameCrop(uint64_t, uint64_t, int& firstLine, int& lastLine, int& firstX, int& lastX, bool& effect) override {
        if (!wish) return false;
        std::tie(firstLine, lastLine, firstX, lastX) =
            std::tie(wish->firstLine, wish->lastLine, wish->firstX, wish->lastX);
        effect = wish->scanLines;
        return wish->wanted;
    }
    void frameEnd(uint64_t, uint64_t, int width, int height, const uint32_t* pixels, uint32_t) override {
        // Takes the line numbers along and leaves the list empty for the next frame. The pixels
        // are copied, so a Frame doesn't depend on the buffer passed in.
        frames.push_back({width, height, std::exchange(lines, {}), {pixels, pixels + width * height}});
    }

    std::optional<Wish> wish;
    std::vector<int> lines;
    std::vector<Frame> frames;
};

/// The whole picture is a red border, with a white capital A at a known place.
class Bridge : public Rig {
protected:
    static constexpr int kMarkX = 200 + 3;  // the tip of the A
    static constexpr int kMarkLine = 100;

    Bridge() {
        // A receiver that is already set isn't displaced by another, so it has to be detached
        // first.
        computer.setRenderer(nullptr);
        computer.setRenderer(&camera);
        // With the display bit of $D011 clear, the chip shows the border colour everywhere.
        computer.writeMemory(0xD011, 0);
        computer.writeMemory(0xD020, 2);
        computer.addOverlay(1, 200, kMarkLine, 1, computer.stringToRomChar("A"));
    }
    // The camera is destroyed before the members of Rig, so the computer is disposed of while its
    // receiver still exists.
    ~Bridge() override { computer.Dispose(); }

    // Returns the count-th frame from now, though more may have come before the clock stops. The
    // reference lasts until the next film(), whose new frames can make the vector move; copy the
    // frame to keep it longer. If too few frames come, at() throws.
    const Frame& film(size_t count) {
        count += camera.frames.size();
        clock.startSystemClock();
        EXPECT_TRUE(eventuallyLocked([&] { return camera.frames.size() >= count; }));
        clock.stopSystemClock();
        return camera.frames.at(count - 1);
    }

    Camera camera;
};

TEST_F(Bridge, TheFirstFrameIsBlackAndTheNextAreWholeInEitherStandard) {
    const Frame pal = film(2);
    EXPECT_THAT(camera.frames[0].lines, ElementsAre());
    EXPECT_THAT(camera.frames[0].pixels, Each(kBlack));
    EXPECT_EQ(std::tuple(pal.width, pal.height, pal.lines.size()), std::tuple(504, 312, 312U));
    EXPECT_EQ(pal.at(100, 100), kRed);
    EXPECT_EQ(pal.at(kMarkX, kMarkLine), kWhite);

    clock.setNTSC(computer, {}, true);
    EXPECT_TRUE(clock.isNTSC() && isNTSC(handle));
    const Frame ntsc = film(2);
    EXPECT_EQ(std::tuple(ntsc.width, ntsc.height), std::tuple(520, 263));
    EXPECT_EQ(ntsc.at(kMarkX, kMarkLine), kWhite);
}

TEST_F(Bridge, CropsAndKeepsWildCropsInsideTheFrame) {
    camera.wish = {16, 216, 24, 344};
    const Frame cropped = film(2);
    EXPECT_EQ(std::tuple(cropped.width, cropped.height), std::tuple(320, 200));
    EXPECT_EQ(std::tuple(cropped.lines.front(), cropped.lines.back()), std::tuple(0, 199));
    EXPECT_EQ(cropped.at(kMarkX - 24, kMarkLine - 16), kWhite);

    // Wild bounds are clamped. The first case gives the full 504 by 312 with the rows doubled to
    // 624, the second has its ends before its starts and shrinks to one pixel, and the third is
    // declined by frameCrop() and stays whole.
    const std::tuple<Wish, int, int> kCases[] = {
        {{INT_MIN, INT_MAX, INT_MIN, INT_MAX, true}, 504, 624},
        {{400, 10, 600, 10}, 1, 1},
        {{300, 999, 500, 999, false, false}, 504, 312},
    };
    for (const auto& [wish, width, height] : kCases) {
        camera.wish = wish;
        const Frame& frame = film(2);
        EXPECT_EQ(std::tuple(frame.width, frame.height), std::tuple(width, height));
    }
}

TEST_F(Bridge, TheScanLineEffectAlternatesRowsAndLeavesNoOffsetBehind) {
    camera.wish = {0, 312, 0, 504, true};
    film(3);
    // Both values fit half of the new colour, a quarter of the old one and 4: for red, 0x44 + 0 +
    // 4 = 0x48 over black, and 0x44 + 0x22 + 4 = 0x6A over red.
    const uint32_t fadedOnce = 0xFF480404;   // red over black
    const uint32_t fadedAgain = 0xFF6A0404;  // red over red
    EXPECT_THAT((std::array{camera.frames[1].at(100, 200), camera.frames[1].at(100, 201)}),
                ElementsAre(kRed, fadedOnce));
    EXPECT_THAT((std::array{camera.frames[2].at(100, 200), camera.frames[2].at(100, 201)}),
                ElementsAre(fadedAgain, kRed));

    // Asks for an odd and an even number of frames, as a shift left over from either turn would
    // move the mark.
    for (size_t framesWithEffect : {1, 2}) {
        camera.wish->scanLines = true;
        film(framesWithEffect);
        camera.wish->scanLines = false;
        const Frame& plain = film(2);
        EXPECT_EQ(plain.at(kMarkX, kMarkLine), kWhite);
    }
}

TEST_F(Bridge, ALineThatComesAgainShowsWhatItHoldsNowWhereverItLands) {
    EXPECT_EQ(film(2).at(100, 100), kRed);
    computer.writeMemory(0xD020, 1);
    EXPECT_EQ(film(2).at(100, 100), kWhite);
    computer.writeMemory(0xD020, 2);
    EXPECT_EQ(film(2).at(100, 100), kRed);

    camera.wish = {16, 216, 24, 344};
    const Frame& cropped = film(2);
    // The crop moves the mark from 203, 100 to 179, 84, and its old place must show the border,
    // not a pixel kept from the whole frame.
    EXPECT_EQ(std::tuple(cropped.at(kMarkX - 24, kMarkLine - 16), cropped.at(kMarkX, kMarkLine)),
              std::tuple(kWhite, kRed));
    camera.wish = {0, 312, 0, 504};
    const Frame& whole = film(2);
    EXPECT_EQ(std::tuple(whole.at(kMarkX - 24, kMarkLine - 16), whole.at(kMarkX, kMarkLine)), std::tuple(kRed, kWhite));
}

TEST_F(Bridge, ARowOutlastsTheFramesThatItsReceiverDrops) {
    struct Dropper : Camera {
        void frameLine(uint64_t, uint64_t, int line, int width, const uint32_t* pixels) override {
            if (line != kMarkLine) return;
            // The copy comes after this call, so it reads the row when the frames have already
            // been dropped.
            Zelk::shutdown();
            row.assign(pixels, pixels + width);
        }
        std::vector<uint32_t> row;
    } dropper;
    computer.setRenderer(nullptr);
    computer.setRenderer(&dropper);
    clock.startSystemClock();
    EXPECT_TRUE(eventuallyLocked([&] { return dropper.frames.size() >= 3; }));
    clock.stopSystemClock();
    ASSERT_EQ(dropper.row.size(), 504U);
    EXPECT_EQ(dropper.row[kMarkX], kWhite);
}

TEST_F(Bridge, ALineThatComesAgainChangedOnlyAtAnEdgeShowsTheChange) {
    // Placed so that one pixel of the top of the glyph lands in the frame: its last at column 0, or its first at
    // column 503, which the chip itself never paints.
    const std::vector<uint32_t> text = computer.stringToRomChar("A");
    const uint32_t* top = computer.getCharBitmap(static_cast<int>(text.at(0)));
    std::vector<int> lit;
    for (int pixel = 0; pixel < 8; ++pixel) {
        if (top[pixel]) lit.push_back(pixel);
    }
    ASSERT_FALSE(lit.empty());
    constexpr int kLine = kMarkLine + 50;
    // If pixels 3 and 4 are lit, x is -4 and then 500, which leaves one lit pixel inside the
    // frame.
    for (const auto& [x, changed, before] : {std::tuple{-lit.back(), 0, kRed}, {503 - lit.front(), 503, kBlack}}) {
        SCOPED_TRACE(changed);
        EXPECT_EQ(film(2).at(changed, kLine), before);
        computer.addOverlay(2, x, kLine, 1, text);
        EXPECT_EQ(film(2).at(changed, kLine), kWhite);
        computer.remOverlay(2);
    }
}

TEST(FadeLine, BlendsWholeGroupsOfFourAndRoundsUp) {
    std::array<uint32_t, 7> destination{};
    std::array<uint32_t, 7> source;
    source.fill(kWhite);
    fadeLine(7, destination.data(), source.data());
    // Seven pixels hold one whole group, so the last three stay 0. Half of 0xFF rounds up to 0x80,
    // and 4 more make 0x84.
    EXPECT_THAT(destination, ElementsAre(0xC0848484, 0xC0848484, 0xC0848484, 0xC0848484, 0, 0, 0));
}

TEST_F(Bridge, EachComputerHasItsOwnReceiverAndPicture) {
    Camera other;
    other.wish = {0, 10, 0, 16};
    const auto second = makeComputer(clock);
    clock.addSystem(*second);
    second->startComputer();
    second->setRenderer(&other);
    computer.setRenderer(&other);  // the first receiver stays

    // Frames still reach the camera, so the later setRenderer() didn't displace it.
    EXPECT_EQ(film(2).at(kMarkX, kMarkLine), kWhite);
    EXPECT_THAT(other.frames, Each(testing::Field(&Frame::width, 16)));
}

/// Holds the emulation thread in a picture frame, as a window with a full pool does.
struct SlowSink final : IFrameSink {
    void FrameEnd(int, int, int stride, const uint8_t*) override { calls.push_back(stride); }
    void FrameEnd(int width, int, const uint32_t* pixels) override {
        calls.push_back(width);
        // While this object lives, other threads can call the computer although a frame is being
        // held here. `waiting` falls only after the pixel has been read, so a withdrawal that
        // returned too early would find it still true.
        const MachineRelease release;
        waiting = true;
        while (!proceed && !MachineRelease::cancelled()) std::this_thread::yield();
        firstPixel = pixels[0];
        waiting = false;
    }

    std::vector<int> calls;
    std::atomic<bool> waiting = false;
    std::atomic<bool> proceed = false;
    uint32_t firstPixel = 0;
};

TEST_F(Bridge, AFrameSinkThatWaitsIsOutwaitedByItsWithdrawal) {
    SlowSink sink;
    SlowSink predecessor;
    setFrameSink(&sink);
    // Withdrawing a sink that isn't the installed one leaves the installed one in place.
    withdrawFrameSink(&predecessor);
    clock.startSystemClock();
    ASSERT_TRUE(eventually([&] { return sink.waiting.load(); }));

    computer.writeMemory(0x1000, 1);  // plain calls get through, and the pixels outlast this
    Zelk::shutdown();
    auto withdrawal = std::async(std::launch::async, [&] {
        withdrawFrameSink(&sink);
        return sink.waiting.load();
    });
    sink.proceed = true;
    EXPECT_FALSE(withdrawal.get());
    // 520 is the stride given to the first overload, 504 the width given to the second.
    EXPECT_THAT(std::vector(sink.calls.begin(), sink.calls.begin() + 2), ElementsAre(520, 504));

    const size_t calls = sink.calls.size();
    film(2);
    EXPECT_EQ(sink.calls.size(), calls);
}

TEST_F(Bridge, DeletingTheClockEndsTheWaitOfASink) {
    SlowSink sink;
    setFrameSink(&sink);
    clock.startSystemClock();
    ASSERT_TRUE(eventually([&] { return sink.waiting.load(); }));
    // `proceed` stays false here, so only cancellation can end the loop.
    clock.Dispose();
    EXPECT_FALSE(sink.waiting);
    withdrawFrameSink(&sink);
}

TEST_F(Bridge, GlyphsFollowTheCharacterRom) {
    // Lower-case letters lie 256 codes up, so z is 256 + 26. Characters without a glyph become the
    // blank 32, and the last one gives a single blank although it takes two bytes in UTF-8.
    EXPECT_THAT(computer.stringToRomChar("@Az?[]{\n\u00E4"), ElementsAre(0, 1, 282, 63, 27, 29, 32, 32, 32));
    EXPECT_NE(computer.getCharBitmap(1)[3], computer.getCharBitmap(1)[0]);
    EXPECT_EQ(computer.getCharBitmap(512), nullptr);
    EXPECT_EQ(computer.getCharBitmap(-1), nullptr);
}

}  // namespace
}  // namespace zelk::test
