#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "host/ffmpeg_tools.hpp"
#include "support/support.hpp"
#include "zelk/host.hpp"

namespace zelk::test {
namespace {

constexpr int kWidth = 45;
constexpr int kHeight = 31;

using Picture = std::vector<uint32_t>;

/// Smooth, and different in every direction and for every number.
Picture picture(int number, int repeat = 1) {
    Picture pixels;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            pixels.insert(pixels.end(), repeat, 0xFF000000 | x * 5 << 16 | y * 8 << 8 | (number * 60 & 0xFF));
        }
    }
    return pixels;
}

std::string bytesOf(const Picture& pixels) {
    return {reinterpret_cast<const char*>(pixels.data()), pixels.size() * sizeof(uint32_t)};
}

std::string soundBlock(int number) {
    std::string bytes(8820, 0);
    for (char& byte : bytes) byte = static_cast<char>(number += 7);
    return bytes;
}

/// Makes the disc seem full once a file has a certain size.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &oldLimit_);
        const rlimit limit{bytes, oldLimit_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &oldLimit_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    void (*oldHandler_)(int);
    rlimit oldLimit_{};
};

class AviTest : public testing::Test {
protected:
    bool open(bool doubleWidth = false, bool compressed = false) {
        return writer_.open(file_, kWidth, kHeight, doubleWidth, compressed, true);
    }
    bool addPicture(int number) { return writer_.addFrame(picture(number).data(), kWidth, kHeight); }
    void addSound(const std::string& bytes) { writer_.addAudio(bytes.data(), static_cast<int>(bytes.size())); }

    TempDir folder_;
    std::string file_ = folder_.file("film.avi");
    ZelkRuntime::AVIWriterWrapper writer_;
};

TEST_F(AviTest, KeepsEveryPixelAndSampleThatTwoThreadsAdd) {
    constexpr int kCount = 40;
    std::string pictures;
    std::string sound = soundBlock(-1);
    ASSERT_TRUE(open());
    addSound(sound + "odd");
    std::thread soundThread([&] {
        for (int i = 0; i < kCount; ++i) {
            addSound(soundBlock(i));
            sound += soundBlock(i);
        }
    });
    for (int i = 0; i < kCount; ++i) {
        EXPECT_TRUE(addPicture(i));
        EXPECT_FALSE(writer_.addFrame(picture(i, 2).data(), kWidth * 2, kHeight));
        pictures += bytesOf(picture(i));
    }
    soundThread.join();
    ASSERT_TRUE(writer_.close());

    EXPECT_EQ(probeStreams(file_, "codec_name,codec_tag,width,height,sample_rate,channels,time_base,nb_frames"),
              "rawvideo,0x0000,45,31,1/50,40\npcm_s16le,0x0001,22050,2,1/22050,90405\n");
    EXPECT_TRUE(decodePictures(file_) == pictures);
    EXPECT_TRUE(decodeSound(file_) == sound);
    EXPECT_NE(readText(file_).find(bytesOf({40, kWidth, kHeight})), std::string::npos) << "rows are stored bottom-up";
}

TEST_F(AviTest, DoublesTheWidthAndHasNoSoundStreamWithoutSound) {
    ASSERT_TRUE(open(true));
    EXPECT_TRUE(addPicture(1));
    writer_.Dispose();
    EXPECT_EQ(probeStreams(file_, "codec_type,width,height"), "video,90,31\n");
    EXPECT_TRUE(decodePictures(file_) == bytesOf(picture(1, 2)));
    EXPECT_FALSE(open());
}

TEST_F(AviTest, CompressesAsXvid) {
    ASSERT_TRUE(open(false, true));
    std::string expected;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(addPicture(i));
        expected += bytesOf(picture(i));
    }
    addSound(soundBlock(0));
    ASSERT_TRUE(writer_.open(folder_.file("next.avi"), 8, 8, false, false, false)) << "completes the first file";

    EXPECT_EQ(probeStreams(file_, "codec_name,codec_tag_string,nb_frames"),
              "mpeg4,XVID,3\npcm_s16le,[1][0][0][0],2205\n");
    const std::string decoded = decodePictures(file_);
    ASSERT_EQ(decoded.size(), expected.size());
    double error = 0;
    for (size_t i = 0; i < decoded.size(); ++i) error += std::abs(uint8_t(decoded[i]) - uint8_t(expected[i]));
    EXPECT_LT(error / static_cast<double>(decoded.size()), 4);
}

TEST_F(AviTest, AFailedOpeningRecordsNothingAndSparesTheOldFile) {
    EXPECT_TRUE(addPicture(0));
    EXPECT_FALSE(writer_.open(folder_.file("missing/film.avi"), kWidth, kHeight, false, false, false));
    EXPECT_TRUE(addPicture(0));

    writeText(file_, "old");
    for (const int width : {0, -1, 1 << 30}) EXPECT_FALSE(writer_.open(file_, width, kHeight, true, false, false));
    EXPECT_FALSE(addPicture(0));
    EXPECT_EQ(readText(file_), "old");
}

TEST_F(AviTest, ReportsAFullDisc) {
    ASSERT_TRUE(open());
    {
        const FileSizeLimit full(std::filesystem::file_size(file_));
        EXPECT_FALSE(addPicture(0));
    }
    EXPECT_FALSE(addPicture(0)) << "the failure is latched";
    EXPECT_FALSE(writer_.close());

    ASSERT_TRUE(open());
    ASSERT_TRUE(addPicture(0));
    const FileSizeLimit noRoomForTheIndex(std::filesystem::file_size(file_));
    EXPECT_FALSE(writer_.close());
}

}  // namespace
}  // namespace zelk::test
