/*
 * Records the window to MP4 and reads the file back to check picture, sound and length. The long
 * test starts a recording, resizes and closes the window while the player still delivers sound,
 * and then decodes the result. The other one collects refusals and counts the error lines they
 * leave in the log.
 */
#include <gtest/gtest.h>

#include "display/recordings.hpp"
#include "display/windowed_computer.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;
using namespace std::chrono_literals;
using testing::HasSubstr;

constexpr uint32_t kCyclesPerSecond = 985'248;

class RecordingTest : public testing::Test, public WindowedComputer {
protected:
    bool record(const std::string& directory, int width = 320, int height = 180, int divider = 2) {
        return window->StartEncoding(directory, "demo", 1ms, width, height, divider, 0);
    }

    /// Counts the error lines about recording.
    int complaints() const {
        // grep prints 0 but fails when nothing matches, so the command is made to succeed and the
        // number can still be read.
        return std::stoi(outputOf("cat " + folder.path() + "*.log | grep -c 'MP4 recording cannot start' || true"));
    }
};

TEST_F(RecordingTest, RecordsPictureAndSoundThroughResizingAndClosing) {
    // Lets the player open without a sound card, and must be set before it does.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioPlayerWrapper player(computer, 22050);
    // Half a second of machine time passes at top speed, then the clock returns to normal so that
    // picture and sound are recorded in real time.
    clock.setSpeed(0);
    clock.startSystemClock();
    ASSERT_TRUE(runsFor(kCyclesPerSecond / 2));
    clock.setSpeed(1);

    // A green border around a white screen, and a concert A.
    computer.writeMemory(0xD020, 5);
    computer.writeMemory(0xD021, 1);
    playConcertA(computer);
    ASSERT_TRUE(player.open());
    open(DisplayMode::Screen2D);
    // Waits for the new colours, or the border would be sampled too early.
    ASSERT_TRUE(eventually([&] { return shownAt(410, 450) == 0xFFFFFF; }));
    const uint32_t border = shownAt(410, 570);

    player.setAudioCapture(window->GetAudioCaptureHandle());
    ASSERT_TRUE(record(folder.path()));
    EXPECT_TRUE(window->IsEncoding());
    ASSERT_TRUE(runsFor(kCyclesPerSecond / 2));
    // Half of 820 x 600, so the shape stays the same. The file keeps the size it was started with.
    window->MoveWindow(0, 0, 410, 300);
    ASSERT_TRUE(runsFor(kCyclesPerSecond));
    window->Dispose();
    EXPECT_FALSE(window->IsEncoding());
    // Sound sent to the handle of a closed window must be harmless.
    ASSERT_TRUE(runsFor(kCyclesPerSecond / 5));  // the player still has the handle

    const std::string file = recordingsIn(folder).at(0);
    const std::vector<double> lengths = lengthsOf(file);
    EXPECT_GT(lengths.at(1), 0.5);
    // Both streams have to end at about the same time, although the window closed in the middle of
    // them.
    EXPECT_NEAR(lengths.at(0), lengths.at(1), 0.2);
    EXPECT_NEAR(pitchOf(audibleSamples(decodeSound(file)), 44100), 440, 3);
    const Image last = picturesOf(file, 320, 180).back();
    EXPECT_EQ(border, palette()[5] & 0xFFFFFF);
    EXPECT_THAT((std::vector{last.at(28, 90), last.at(160, 135), last.at(160, 171), last.at(292, 90)}),
                Colours(0, 0xFFFFFF, border, 0));
}

TEST_F(RecordingTest, SaysWhyItCannotStart) {
    RenderWindow3D unopened;
    EXPECT_FALSE(unopened.StartEncoding(folder.path(), "demo", 1s, 320, 180, 2, 0));
    EXPECT_EQ(unopened.GetAudioCaptureHandle(), 0u);

    open();
    EXPECT_FALSE(record(folder.file("missing")));
    EXPECT_FALSE(record(folder.path(), 3, 180));
    EXPECT_FALSE(record(folder.path(), 320, -2));
    EXPECT_FALSE(record(folder.path(), 100'000, 180));
    EXPECT_FALSE(record(folder.path(), 320, 180, 0));
    EXPECT_FALSE(window->IsEncoding());
    // One line for each of the five refused calls on the opened window. The unopened one adds none
    // to these logs.
    EXPECT_EQ(complaints(), 5);
    EXPECT_TRUE(recordingsIn(folder).empty());

    clock.setNTSC(computer, {}, true);
    EXPECT_TRUE(record(folder.path(), 4, 2));
    // The recording has to be ended before the file can be probed.
    window->StopEncoding();
    EXPECT_FALSE(window->IsEncoding());
    // NTSC has about 60 frames per second, and a divider of 2 keeps every second one.
    EXPECT_EQ(probeStreams(recordingsIn(folder).at(0), "width,height,r_frame_rate"), "4,2,30/1\n");
}

}  // namespace
}  // namespace zelk::test
