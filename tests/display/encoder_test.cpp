/*
 * Feeds the encoder with made-up sound and pictures, then reads the finished files back with
 * ffmpeg and ffprobe to check streams, lengths, colours and pitch. Sound sets the pace: tests hand
 * over blocks of a tenth of a second, and the encoder takes pictures only as far as the sound has
 * come. A buffer is locked, filled and unlocked, and a null lock means that there is none to fill.
 * Recordings are stopped before they are read. The last tests send drawn frames through the
 * recorder instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <numbers>
#include <random>

#include "display/bare_renderer.hpp"
#include "display/recording/window_recorder.hpp"
#include "display/recordings.hpp"

namespace zelk::test {
namespace {

using platform::SoundFrame;
using testing::ElementsAre;
using testing::HasSubstr;

// A tenth of a second at 22050 frames a second, which is two and a half pictures at 25 a second.
constexpr int kBlockFrames = 2205;
constexpr uint32_t kRed = 0x880000;
constexpr uint32_t kCyan = 0xAAFFEE;
constexpr uint32_t kGreen = 0x00CC55;

class EncoderTest : public testing::Test {
protected:
    // The source runs at 50 pictures a second, so a divider of 2 records 25. The odd default
    // output size comes out as 200 by 100, which is why the tests read pictures of that size.
    bool start(glm::ivec2 sourceSize = {80, 60}, int divider = 2, glm::ivec2 outputSize = {203, 101}) {
        return encoder.StartEncoding({folder.path(), "demo", outputSize, divider}, {sourceSize, false, 50});
    }

    /// False when the encoder does not want it. The top left quarter has the first colour.
    bool addPicture(uint32_t corner, uint32_t rest, glm::ivec2 size = {80, 60}) {
        const auto buffer = encoder.LockVideoEncoderBuffer();
        if (!buffer) return false;
        buffer->SetBuffer(size);
        for (int i = 0; i < size.x * size.y; ++i) {
            buffer->pixels(0)[i] = i % size.x < size.x / 2 && i / size.x < size.y / 2 ? corner : rest;
        }
        encoder.UnlockVideoEncoderBuffer(buffer, 1);
        return true;
    }

    /// A tenth of a second, with a tone on the left only.
    static void fill(AudioEncoderBuffer& buffer, int pitch) {
        // The frames start as zeros and only the left side is written below, so the right side
        // stays silent.
        std::vector<SoundFrame> block(kBlockFrames);
        for (int i = 0; i < kBlockFrames; ++i) {
            block[i].left = static_cast<int16_t>(9000 * std::sin(2 * std::numbers::pi * pitch * i / 22050));
        }
        buffer.SetBuffer({reinterpret_cast<const uint8_t*>(block.data()), block.size() * sizeof(SoundFrame)});
    }

    void addSound(int pitch = 440) {
        MediaEncoder::AudioBuffer buffer;
        // The wait also ends when the encoder stops by itself, and then there is no buffer.
        // Without that second condition, a recording that fails would look like a timeout here.
        ASSERT_TRUE(eventually([&] { return (buffer = encoder.LockAudioEncoderBuffer()) || !encoder.IsRunning(); }));
        if (!buffer) return;
        fill(*buffer, pitch);
        encoder.UnlockAudioEncoderBuffer(buffer);
    }

    // For tests that expect success and a single recording in the folder. A failure that a test
    // wants to see must be taken before this is called, because any that is left fails the check
    // here.
    std::string finish() {
        encoder.StopEncoding();
        EXPECT_EQ(encoder.takeFailure(), std::nullopt);
        return recordingsIn(folder).at(0);
    }

    TempDir folder;
    MediaEncoder encoder;
};

// Each sample is preceded by the mean of itself and the one before, and the two halves are rounded
// before they are added. On the left, 201 / 2 = 100 and 32767 / 2 = 16383 give 16483, whereas half
// the sum would be 16484.
TEST(RecordingFormatTest, DoublesTheSampleRateWithHalvesRoundedTowardsZero) {
    SoundFrame last{100, -3};
    const SoundFrame block[] = {{201, -4}, {32767, -32768}};
    std::vector<int> samples;
    for (const SoundFrame frame : doubleSampleRate(block, last))
        samples.insert(samples.end(), {frame.left, frame.right});
    EXPECT_THAT(samples, ElementsAre(150, -3, 201, -4, 16483, -16386, 32767, -32768));
    // The last frame of a block is carried over, so that the next block can begin with the mean
    // across the border.
    EXPECT_EQ(last.left, 32767);
}

TEST(RecordingFormatTest, NamesFilesByLocalTimeAndNeverTwice) {
    // The zone is one hour ahead of UTC, so the time below, 13:07:09 in UTC, must appear as 140709
    // in the name.
    setenv("TZ", "CET-1", 1);
    tzset();
    const TempDir folder;
    for (const char* name : {"demo-20260305-140709.mp4", "demo-20260305-140709-2.mp4", "demo-20260305-140709-3.mp4"}) {
        const std::string path = recordingPath({folder.path(), "demo", {}, 1}, 1772716029);
        EXPECT_EQ(path, folder.file(name));
        // The name counts as taken only once the file exists. Without this, the next round would
        // get the same path again.
        writeText(path, "taken");
    }
}

TEST_F(EncoderTest, WritesTheStatedStreamsWithPicturesOfAnySizeBetweenBars) {
    ASSERT_TRUE(start());
    for (int block = 0; block < 10; ++block) {
        addSound();
        // The condition does the work: it adds pictures until the encoder has caught up with the
        // sound. The source changes size halfway, which must not end the recording.
        while (block < 5 ? addPicture(kRed, kCyan) : addPicture(kGreen, kRed, {333, 41})) {
        }
    }
    const std::string file = finish();

    EXPECT_EQ(
        probeStreams(file, "codec_name,profile,width,height,sample_aspect_ratio,sample_rate,channels,r_frame_rate"),
        "h264,Main,200,100,1:1,25/1\naac,LC,44100,2,0/0\n");
    // 1.04 seconds are 26 pictures of 0.04 seconds, one more than the second of sound needs.
    EXPECT_THAT(lengthsOf(file), ElementsAre(testing::DoubleEq(1.04), testing::DoubleNear(1, 0.001)));
    EXPECT_NEAR(pitchOf(audibleSamples(decodeSound(file)), 44100), 440, 2);

    const std::vector<Image> pictures = picturesOf(file, 200, 100);
    // Pairs of columns on both sides of the left bar's edge, the middle and the right bar's edge.
    // The same columns serve both source sizes, since a picture fills the same area whatever its
    // size.
    const auto rowOf = [](const Image& image, int y) {
        return std::vector{image.at(18, y),  image.at(25, y),  image.at(95, y),
                           image.at(105, y), image.at(175, y), image.at(182, y)};
    };
    EXPECT_THAT(rowOf(pictures.front(), 1), Colours(0, kRed, kRed, kCyan, kCyan, 0));
    EXPECT_THAT(rowOf(pictures.front(), 98), Colours(0, kCyan, kCyan, kCyan, kCyan, 0));
    // Of the 41 source rows, 20 have the corner colour, so the border lies near row 49 of 100.
    // Rows 42 and 58 are on either side of it.
    EXPECT_THAT(rowOf(pictures.back(), 42), Colours(0, kGreen, kGreen, kRed, kRed, 0));
    EXPECT_THAT(rowOf(pictures.back(), 58), Colours(0, kRed, kRed, kRed, kRed, 0));
}

TEST_F(EncoderTest, NoiseComesOutAtTheStatedBitRates) {
    // The video's rate settles within a few seconds, so this lasts twenty.
    ASSERT_TRUE(start({320, 180}, 2, {640, 360}));
    // Noise hardly compresses, so both streams need all the bits they may have. With plain colours
    // the video would stay far below its rate.
    std::minstd_rand noise;
    std::vector<SoundFrame> block(kBlockFrames);
    for (int blocks = 0; blocks < 200; ++blocks) {
        MediaEncoder::AudioBuffer sound;
        ASSERT_TRUE(eventually([&] { return (sound = encoder.LockAudioEncoderBuffer()) != nullptr; }));
        for (SoundFrame& frame : block) frame = {static_cast<int16_t>(noise()), static_cast<int16_t>(noise())};
        sound->SetBuffer({reinterpret_cast<const uint8_t*>(block.data()), block.size() * sizeof(SoundFrame)});
        encoder.UnlockAudioEncoderBuffer(sound);
        while (const auto picture = encoder.LockVideoEncoderBuffer()) {
            picture->SetBuffer({320, 180});
            std::ranges::generate(picture->pixels(0), std::ref(noise));
            encoder.UnlockVideoEncoderBuffer(picture, 1);
        }
    }

    std::istringstream lines(probeStreams(finish(), "bit_rate"));
    // One line comes for each stream, with the video first.
    double video = 0;
    double sound = 0;
    lines >> video >> sound;
    EXPECT_NEAR(video, 2'500'000, 300'000);
    EXPECT_NEAR(sound, 192'000, 8'000);
}

TEST_F(EncoderTest, VideoWaitsForSoundAndKeepsUpWithIt) {
    start();
    // With no sound yet, the encoder wants one picture and refuses the second.
    EXPECT_TRUE(addPicture(kRed, kRed));
    EXPECT_FALSE(addPicture(kCyan, kCyan));

    // No picture comes for a second. The next one must not be shown a second early.
    for (int block = 0; block < 10; ++block) addSound();
    EXPECT_TRUE(addPicture(kGreen, kGreen));
    const std::vector<Image> pictures = picturesOf(finish(), 200, 100);
    ASSERT_EQ(pictures.size(), 25u);
    // Only two pictures were handed over, so the red one is repeated to fill the gap. The green
    // one first appears as picture 20, at 0.8 seconds.
    EXPECT_THAT((std::vector{pictures[19].at(99, 50), pictures[20].at(99, 50)}), Colours(kRed, kGreen));
}

TEST_F(EncoderTest, StoppingKeepsAllThatWasHandedOverInItsOrder) {
    start();
    std::vector<MediaEncoder::AudioBuffer> buffers;
    while (const auto buffer = encoder.LockAudioEncoderBuffer()) buffers.push_back(buffer);
    // The loop above takes buffers without giving any back, so it ends when all four are out.
    ASSERT_EQ(buffers.size(), 4u);
    for (int i = 0; i < 4; ++i) fill(*buffers[i], i < 2 ? 600 : 400);
    // Handing back in reverse makes the order of locking differ from that of unlocking. The pitch
    // expected below is that of the two buffers locked first.
    for (int i = 3; i >= 0; --i) encoder.UnlockAudioEncoderBuffer(buffers[i]);
    EXPECT_TRUE(addPicture(kGreen, kGreen));

    const std::string file = finish();
    EXPECT_NEAR(lengthsOf(file).at(1), 0.4, 0.001);
    EXPECT_NEAR(pitchOf(audibleSamples(decodeSound(file)), 44100), 600, 3);
    EXPECT_THAT(std::vector{picturesOf(file, 200, 100).back().at(99, 50)}, Colours(kGreen));
}

TEST_F(EncoderTest, StoppingWakesARendererAndLeavesItsBuffersAlone) {
    start();
    std::vector<MediaEncoder::VideoBuffer> held;
    for (int i = 0; i < 4; ++i) held.push_back(encoder.LockVideoEncoderBuffer());
    // Whether this lock comes before or after the stop, it must return null. If stopping did not
    // wake a waiting thread, the join below would hang.
    std::thread renderer([&] { EXPECT_EQ(encoder.LockVideoEncoderBuffer(), nullptr); });
    encoder.StopEncoding();
    renderer.join();
    EXPECT_EQ(encoder.LockAudioEncoderBuffer(), nullptr);

    start();
    // This buffer was locked during the recording before. It must still be writable, yet handing
    // it back must not count towards the new recording.
    held[0]->SetBuffer({8, 8});
    encoder.UnlockVideoEncoderBuffer(held[0], 1);
    EXPECT_TRUE(addPicture(kRed, kRed)) << "the old buffer has taken the place of the first picture";
}

// A call that returns false goes on with the running recording, so three calls make two files. 802
// by 601 counts as the same size as 803 by 600, and another divider alone changes nothing, but 804
// by 600 starts a new file.
TEST_F(EncoderTest, StartsAnewOnlyForAnotherSourceSize) {
    EXPECT_TRUE(start({803, 600}));
    EXPECT_FALSE(start({802, 601}, 1));
    EXPECT_TRUE(start({804, 600}));
    encoder.StopEncoding();

    const std::vector<std::string> files = recordingsIn(folder);
    ASSERT_EQ(files.size(), 2u);
    // No picture was handed over, and still each file holds one.
    for (const std::string& file : files) EXPECT_EQ(picturesOf(file, 200, 100).size(), 1u);
}

TEST_F(EncoderTest, AFullDiscEndsTheRecordingAndLeavesItsBeginningPlayable) {
    // A write beyond the size limit raises this signal, which would end the test program. When it
    // is ignored, the write fails with an error instead, and the encoder can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit before = limit;
    // Only the soft limit is lowered, because a process without privileges could not raise the
    // hard one again.
    limit.rlim_cur = 200'000;
    setrlimit(RLIMIT_FSIZE, &limit);

    start();
    std::minstd_rand noise;
    while (encoder.IsRunning()) {
        addSound();
        while (const auto buffer = encoder.LockVideoEncoderBuffer()) {
            buffer->SetBuffer({160, 100});
            std::ranges::generate(buffer->pixels(0), std::ref(noise));
            encoder.UnlockVideoEncoderBuffer(buffer, 1);
        }
    }
    setrlimit(RLIMIT_FSIZE, &before);

    // Taking the failure also clears it, which the check in finish() relies on.
    EXPECT_THAT(encoder.takeFailure().value(), HasSubstr("File too large"));
    const std::string firstPictures =
        outputOf("ffmpeg -nostdin -v fatal -i '" + finish() + "' -an -frames:v 4 -f rawvideo -pix_fmt gray -");
    // Gray pictures have one byte for each pixel, so four whole pictures make 80,000 bytes.
    EXPECT_EQ(firstPictures.size(), 4u * 200 * 100);
}

struct RecorderTest : testing::Test, BareRenderer {
    void record(int divider) {
        recorder.StartEncoding({folder.path(), "demo", {400, 100}, divider},
                               WindowRecorder::sourceOf(*renderer, false));
    }

    TempDir folder;
    WindowRecorder recorder;
};

TEST_F(RecorderTest, PutsTheEyesSideBySideAndSaysSo) {
    start(true);
    renderer->setShowModels(false);
    record(1);
    // Each eye is drawn with its own colour, and a single capture after both collects them into
    // one picture.
    for (const auto& [eye, colour] : {std::pair(RenderEye::Left, kRed), {RenderEye::Right, kGreen}}) {
        supply(colour);
        render(eye);
    }
    recorder.captureFrame(*renderer);
    recorder.close();
    // Closing is final, unlike StopEncoding, after which the recorder can start again.
    EXPECT_THROW(record(1), std::runtime_error);

    const std::string file = recordingsIn(folder).at(0);
    const Image picture = picturesOf(file, 400, 100).at(0);
    EXPECT_THAT((std::vector{picture.at(70, 50), picture.at(130, 50), picture.at(270, 50), picture.at(270, 10),
                             picture.at(270, 89)}),
                Colours(kRed, 0, kGreen, 0, 0));
    // The mark must be found both in what describes the stream and in the frames themselves.
    for (const std::string part : {"streams", "frames"}) {
        EXPECT_THAT(outputOf("ffprobe -v error -show_" + part + " " + file), HasSubstr("Stereo 3D")) << part;
    }
}

TEST_F(RecorderTest, APictureLastsAsLongAsItWasShownInEveryView) {
    struct Case {
        bool layers;
        int divider;
        std::vector<uint32_t> recorded;
    };
    // With layers on, each capture counts for two pictures, and a divider of n keeps the last of
    // every n. For {true, 3} the row is red, red, green, green, cyan, cyan, and its third and
    // sixth are green and cyan.
    const Case cases[] = {{false, 1, {kRed, kGreen, kCyan}},
                          {false, 2, {kGreen}},
                          {true, 1, {kRed, kRed, kGreen, kGreen, kCyan, kCyan}},
                          {true, 2, {kRed, kGreen, kCyan}},
                          {true, 3, {kGreen, kCyan}}};
    start(false);
    renderer->setShowModels(false);
    const std::vector<uint8_t> silence(kBlockFrames * sizeof(SoundFrame));
    for (const auto& [layers, divider, recorded] : cases) {
        renderer->setShow3D(layers);
        record(divider);
        // The sound goes first, since the encoder would otherwise want no more than one picture.
        recorder.captureAudio(silence.data(), silence.size());
        for (const uint32_t colour : {kRed, kGreen, kCyan}) {
            supply(colour);
            render();
            recorder.captureFrame(*renderer);
        }
        recorder.StopEncoding();

        const std::string file = recordingsIn(folder).at(0);
        const std::vector<Image> pictures = picturesOf(file, 400, 100);
        // Only the leading pictures are compared, so the file may hold more.
        for (size_t i = 0; i < recorded.size(); ++i) {
            EXPECT_THAT(pictures.at(i).at(160, 50), IsColour(recorded[i])) << layers << divider << ", picture " << i;
        }
        // The next case reads the first recording in the folder, which must then be its own.
        std::filesystem::remove(file);
    }
}

}  // namespace
}  // namespace zelk::test
