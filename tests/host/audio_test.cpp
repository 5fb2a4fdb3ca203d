/*
 * Plays the machine's sound through SDL into a file and checks what arrives there, how the
 * device's pace holds the machine back, and what may be closed or destroyed meanwhile. The fixture
 * sets SDL's environment, a test may slow the device down before it opens a player, and then the
 * clock is started. From there hasPlayed watches the device's file and runsFor watches the clock.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>

#include "host/clocked_computer.hpp"
#include "host/ffmpeg_tools.hpp"
#include "host/pitch.hpp"
#include "runtime/remote/remote_client.hpp"
#include "zelk/host.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;

constexpr int kRate = 22050;
constexpr uint32_t kCyclesPerBlock = 98'525;

/// SDL's disk driver is the sound card. The firmware leaves the sound chip alone.
class AudioTest : public testing::Test, protected ClockedComputer {
protected:
    AudioTest() : ClockedComputer(programPath("midi_echo.rom")) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", deviceFile_.c_str(), 1);
        // The environment belongs to the process, so a delay set by an earlier test would
        // otherwise still apply here.
        unsetenv("SDL_DISKAUDIODELAY");
    }

    /// Makes the device take this many milliseconds for 20 ms of sound, so that the queue is soon full.
    static void slowDeviceDown(const char* milliseconds) { setenv("SDL_DISKAUDIODELAY", milliseconds, 1); }

    // Reads the whole file again at each try, as the device is still writing to it.
    bool hasPlayed(size_t samples) const {
        return eventually([&] { return audibleSamples(readText(deviceFile_)).size() >= samples; });
    }

    std::string deviceFile_ = folder.file("device.raw");
};

TEST_F(AudioTest, PlaysAToneAtItsPitch) {
    AudioPlayerWrapper player(computer, kRate);
    ASSERT_TRUE(player.open());
    playConcertA(computer);
    clock.startSystemClock();
    ASSERT_TRUE(hasPlayed(kRate / 3));
    player.close();
    EXPECT_NEAR(pitchOf(audibleSamples(readText(deviceFile_)), kRate), 440, 2);
}

TEST_F(AudioTest, ASlowDevicePacesTheMachineSoThatItPlaysAllThatIsRecorded) {
    // 60 ms for each 20 ms of sound makes the device run at a third of real time.
    slowDeviceDown("60");
    const std::string film = folder.file("film.avi");
    AVIWriterWrapper writer;
    AudioPlayerWrapper player(computer, kRate);
    ASSERT_TRUE(writer.open(film, 8, 8, false, false, false) && player.open());
    player.setAudioCapture(writer.getAudioCaptureHandle());
    player.demoSound();
    clock.startSystemClock();
    ASSERT_TRUE(hasPlayed(kRate * 8 / 10));
    player.close();
    ASSERT_TRUE(writer.close());

    const std::vector<int16_t> played = audibleSamples(readText(deviceFile_));
    const std::string recording = decodeSound(film);
    const std::vector<int16_t> recorded = audibleSamples(recording);
    EXPECT_EQ(recording.size() % 8820, 0u);
    // The film may be ahead of the device, but by no more than 4 * 22050 / 10 = 8820 samples, or
    // 0.4 s.
    ASSERT_GE(recorded.size(), played.size());
    EXPECT_LE(recorded.size(), played.size() + 4 * kRate / 10);
    EXPECT_TRUE(std::equal(played.begin(), played.end(), recorded.begin()));
}

TEST_F(AudioTest, WithoutADeviceOpeningFailsAndTheMachineRuns) {
    AudioPlayerWrapper player(computer, kRate);
    EXPECT_FALSE(AudioPlayerWrapper(computer, 0).open());
    // The player exists already, so this also shows that the driver is chosen on opening.
    setenv("SDL_AUDIODRIVER", "none-such", 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(player.open());
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::StartsWith("waveOutOpen: "));
    clock.startSystemClock();
    EXPECT_TRUE(runsFor(kCyclesPerBlock));
}

TEST_F(AudioTest, AnythingMayGoWhileTheMachineWaitsForTheDevice) {
    slowDeviceDown("150");
    std::optional<AudioPlayerWrapper> player(std::in_place, computer, kRate);
    // Waits for 4 * 98,525 - 1000 = 393,100 cycles, just short of four blocks, since the clock may
    // stand still once the queue is full.
    const auto fillQueue = [&] { return player->open() && runsFor(4 * kCyclesPerBlock - 1000); };
    {
        // The writer is gone before the clock starts, while the player still has its capture
        // handle.
        AVIWriterWrapper goneAtOnce;
        player->setAudioCapture(goneAtOnce.getAudioCaptureHandle());
    }
    clock.startSystemClock();
    ASSERT_TRUE(fillQueue());
    player->close();
    ASSERT_TRUE(fillQueue());
    player.reset();
    ASSERT_TRUE(runsFor(1000));

    player.emplace(computer, kRate);
    ASSERT_TRUE(fillQueue());
    clock.stopSystemClock();
    // Here the computer goes before its player, which must still take a call and be destroyed
    // afterwards.
    computer.Dispose();
    player->demoValue(1);
}

TEST_F(AudioTest, PlaysAndMayBeDestroyedBehindTheRemoteServer) {
    slowDeviceDown("100");
    RemoteServer server(computer, clock, nullptr, nullptr);
    int port = 0;
    ASSERT_TRUE(eventually([&] { return server.open(port = freePort(), "127.0.0.1", "secret", false, 0, true); }));
    auto player = std::make_unique<AudioPlayerWrapper>(computer, kRate);
    RemoteClient client(port, "secret");
    ASSERT_TRUE(client.logIn("guest") && player->open());
    playConcertA(computer);
    clock.startSystemClock();
    ASSERT_TRUE(hasPlayed(1) && runsFor(2 * kCyclesPerBlock));

    // The clock has to move on after each removal, so neither player nor server may leave the
    // machine waiting.
    player.reset();
    EXPECT_TRUE(runsFor(1000));
    server.close();
    EXPECT_TRUE(runsFor(1000));
}

TEST_F(AudioTest, ADestroyedPlayerLeavesItsSuccessorInPlace) {
    std::optional<AudioPlayerWrapper> first(std::in_place, computer, kRate);
    AudioPlayerWrapper second(computer, kRate);
    // The second player was made while the first still existed, so the first one's end must not
    // detach it.
    first.reset();
    ASSERT_TRUE(second.open());
    playConcertA(computer);
    clock.startSystemClock();
    EXPECT_TRUE(hasPlayed(1));
}

}  // namespace
}  // namespace zelk::test
