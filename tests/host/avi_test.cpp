/*
 * Records films with the AVI writer and checks them in two ways: FFmpeg decodes them and reports
 * their streams, and a small RIFF reader here compares the header fields themselves. Pictures and
 * sound are computed from a number, so the expected bytes can be made again at any time. The
 * fixture's writer is reused for one file after another within a test. A limit on file sizes
 * stands in for a full disc.
 */
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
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
            // Red reaches 44 * 5 = 220 and green 30 * 8 = 240, so neither spills into its
            // neighbour. Blue wraps, as 5 * 60 = 300 becomes 44, but repeats only after 64
            // numbers. A repeat of 2 gives the picture that doubling the width should produce.
            pixels.insert(pixels.end(), repeat, 0xFF000000 | x * 5 << 16 | y * 8 << 8 | (number * 60 & 0xFF));
        }
    }
    return pixels;
}

std::string bytesOf(const Picture& pixels) {
    return {reinterpret_cast<const char*>(pixels.data()), pixels.size() * sizeof(uint32_t)};
}

std::string soundBlock(int number) {
    // 8820 bytes are 2205 samples of 16 bits for two sides, a tenth of a second at 22050 Hz. The
    // bytes rise by 7 and wrap, so block 0 begins 7, 14, 21 and a lost or shifted byte shows.
    std::string bytes(8820, 0);
    for (char& byte : bytes) byte = static_cast<char>(number += 7);
    return bytes;
}

using Chunks = std::map<std::string, std::vector<std::string>>;

uint32_t sizeAt(const std::string& bytes, size_t offset) {
    uint32_t size = 0;
    // Starts at the highest byte, as the file is little-endian: 74 22 00 00 gives 0x2274, which is
    // 8820.
    for (size_t i = 4; i-- > 0;) size = size << 8 | uint8_t(bytes[offset + i]);
    return size;
}

void gatherChunks(const std::string& bytes, size_t start, size_t end, Chunks& chunks) {
    // A chunk has an id and a size of four bytes each before its body, so fewer than 8 remaining
    // bytes end the walk.
    while (start + 8 <= end) {
        const std::string id = bytes.substr(start, 4);
        const size_t size = sizeAt(bytes, start + 4);
        const size_t body = start + 8;
        if (id == "RIFF" || id == "LIST") {
            // A list's body starts with its four-byte type, and its chunks follow that. The "movi"
            // list holds the pictures and sound themselves and is passed over. The end is clamped,
            // so that a list with too large a size cannot lead beyond the one around it.
            if (bytes.substr(body, 4) != "movi") gatherChunks(bytes, body + 4, std::min(body + size, end), chunks);
        } else {
            chunks[id].push_back(bytes.substr(body, size));
        }
        // Bodies are padded to an even length that the size leaves out: a body of 5 bytes at 8
        // puts the next chunk at 14.
        start = body + size + size % 2;
    }
}

/// The chunks of a RIFF file's header, apart from the lists. The bodies of those that come again, as each stream has
/// its own "strh", are in the order of the file.
Chunks headerChunksOf(const std::string& file) {
    const std::string bytes = readText(file);
    Chunks chunks;
    gatherChunks(bytes, 0, bytes.size(), chunks);
    return chunks;
}

/// Little-endian words of 32 bits, or of 16 bits where the record has them.
std::vector<int64_t> wordsOf(std::string_view body, std::initializer_list<int> sizes) {
    std::vector<int64_t> words;
    for (const int size : sizes) {
        // A body that is too short gives fewer words, so the comparison fails instead of reading
        // past the end.
        if (body.size() < static_cast<size_t>(size)) break;
        const uint32_t word = size == 4 ? sizeAt(std::string(body), 0) : uint8_t(body[0]) | uint8_t(body[1]) << 8;
        // Words of 32 bits are signed, so FF FF FF FF reads as -1, while those of 16 bits are not
        // and FF FF reads as 65535.
        words.push_back(size == 4 ? int64_t{static_cast<int32_t>(word)} : int64_t{word});
        body.remove_prefix(size);
    }
    return words;
}

/// Makes the disc seem full once a file has a certain size.
class FileSizeLimit {
public:
    // SIGXFSZ would by default end the process at the first write beyond the limit. With the
    // signal ignored, that write fails with an error instead.
    explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &oldLimit_);
        // Lowers just the soft limit, as an unprivileged process could not raise the hard one
        // again. The limit holds for every file that the process writes.
        const rlimit limit{bytes, oldLimit_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit() {
        // The limit goes back before the handler, so that no write in between can raise the signal
        // with its default action.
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
    // The three extra bytes are less than one sample of four bytes. They are not in the expected
    // sound, so the writer has to drop them and keep the following blocks aligned.
    addSound(sound + "odd");
    // This thread alone touches the expected sound until the join, and the main thread keeps to
    // the pictures.
    std::thread soundThread([&] {
        for (int i = 0; i < kCount; ++i) {
            addSound(soundBlock(i));
            sound += soundBlock(i);
        }
    });
    for (int i = 0; i < kCount; ++i) {
        EXPECT_TRUE(addPicture(i));
        // A picture 90 wide does not fit the open film. It must be refused without being counted
        // among the 40.
        EXPECT_FALSE(writer_.addFrame(picture(i, 2).data(), kWidth * 2, kHeight));
        pictures += bytesOf(picture(i));
    }
    soundThread.join();
    ASSERT_TRUE(writer_.close());

    // The sound has 41 blocks, one from before the thread and 40 from it, and 41 * 2205 = 90405
    // samples.
    EXPECT_EQ(probeStreams(file_, "codec_name,codec_tag,width,height,sample_rate,channels,time_base,nb_frames"),
              "rawvideo,0x0000,45,31,1/50,40\npcm_s16le,0x0001,22050,2,1/22050,90405\n");
    EXPECT_TRUE(decodePictures(file_) == pictures);
    EXPECT_TRUE(decodeSound(file_) == sound);
    // A bitmap header begins with its size of 40, the width and the height, and a positive height
    // means that the bottom row comes first.
    EXPECT_NE(readText(file_).find(bytesOf({40, kWidth, kHeight})), std::string::npos) << "rows are stored bottom-up";
}

// Whatever the codec: a picture every 20 ms, and sound counted in blocks of one sample for each side.
TEST_F(AviTest, HeadersGiveThePeriodsAndFormatsOfTheStreams) {
    constexpr int kImageSize = kWidth * kHeight * 4;
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        ASSERT_TRUE(open(false, compressed));
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(addPicture(i));
            // Blocks at pictures 0 and 5 make 0.2 s of sound, as long as ten pictures of 20 ms.
            if (i % 5 == 0) addSound(soundBlock(i));
        }
        ASSERT_TRUE(writer_.close());

        auto chunks = headerChunksOf(file_);
        // An id that was not found gives an empty list here, so the count has to be checked before
        // an element is used.
        ASSERT_EQ(chunks["avih"].size(), 1);
        EXPECT_THAT(wordsOf(chunks["avih"][0], {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}),
                    testing::ElementsAre(20000, testing::_, 0, testing::_, 10, 0, 2, testing::_, kWidth, kHeight));

        const std::initializer_list<int> header{4, 4, 4, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 2, 2};
        ASSERT_EQ(chunks["strh"].size(), 2);
        const std::string& video = chunks["strh"][0];
        EXPECT_EQ(video.substr(0, 8), compressed ? "vidsXVID" : "vidsDIB ");
        // A scale of 20 and a rate of 1000 make 50 pictures a second. The length is 10 pictures,
        // and a sample size of 0 says that they may differ in size.
        EXPECT_THAT(wordsOf(video, header), testing::ElementsAre(testing::_, testing::_, 0, 0, 0, 0, 20, 1000, 0, 10,
                                                                 kImageSize, -1, 0, 0, 0, kWidth, kHeight));
        const std::string& sound = chunks["strh"][1];
        EXPECT_EQ(sound.substr(0, 4), "auds");
        // 88200 / 4 makes 22050 samples a second. The length counts samples and not blocks: 2 *
        // 2205 = 4410.
        EXPECT_THAT(wordsOf(sound, header), testing::ElementsAre(testing::_, testing::_, 0, 0, 0, 0, 4, 88200, 0, 4410,
                                                                 8820, -1, 4, 0, 0, 0, 0));

        ASSERT_EQ(chunks["strf"].size(), 2);
        if (!compressed) {
            EXPECT_THAT(wordsOf(chunks["strf"][0], {4, 4, 4, 2, 2, 4, 4, 4, 4, 4, 4}),
                        testing::ElementsAre(40, kWidth, kHeight, 1, 32, 0, kImageSize, 0, 0, 0, 0));
            EXPECT_EQ(chunks["strf"][0].size(), 40);
        }
        EXPECT_EQ(chunks["strf"][1].size(), 18);
        EXPECT_THAT(wordsOf(chunks["strf"][1], {2, 2, 4, 4, 2, 2, 2}),
                    testing::ElementsAre(1, 2, 22050, 88200, 4, 16, 0));

        // FFmpeg gives a stream whose chunks hold a number of samples no length of its own, so the sound's is where
        // its last packet ends.
        EXPECT_EQ(probeStreams(file_, "codec_type,sample_rate,r_frame_rate,avg_frame_rate,duration"),
                  "video,50/1,50/1,0.200000\naudio,22050,0/0,0/0,N/A\n");
        std::istringstream packets(
            outputOf("ffprobe -v error -of csv=p=0 -select_streams a -show_entries "
                     "packet=pts_time,duration_time '" +
                     file_ + "'"));
        double start = 0;
        double length = 0;
        // The loop needs no body: at the end of the text extraction fails before it changes start
        // or length, so both keep the last packet's values.
        for (char comma; packets >> start >> comma >> length;) {
        }
        EXPECT_NEAR(start + length, 0.2, 1e-6);
        EXPECT_EQ(decodeSound(file_), soundBlock(0) + soundBlock(5));
    }
}

TEST_F(AviTest, DoublesTheWidthAndHasNoSoundStreamWithoutSound) {
    ASSERT_TRUE(open(true));
    EXPECT_TRUE(addPicture(1));
    // Dispose has to complete the film as close does, and after it the writer opens no further
    // file.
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
    // The loop below indexes both strings by the length of one.
    ASSERT_EQ(decoded.size(), expected.size());
    double error = 0;
    for (size_t i = 0; i < decoded.size(); ++i) error += std::abs(uint8_t(decoded[i]) - uint8_t(expected[i]));
    // Xvid is lossy, so the mean difference per byte is measured, on a scale of 0 to 255.
    EXPECT_LT(error / static_cast<double>(decoded.size()), 4);
}

TEST_F(AviTest, AFailedOpeningRecordsNothingAndSparesTheOldFile) {
    // With no film open, a picture counts as a success, and an opening that fails for want of its
    // folder does not change that.
    EXPECT_TRUE(addPicture(0));
    EXPECT_FALSE(writer_.open(folder_.file("missing/film.avi"), kWidth, kHeight, false, false, false));
    EXPECT_TRUE(addPicture(0));

    writeText(file_, "old");
    // Doubling 1 << 30 gives 2^31, one more than an int can hold. Each of these widths must be
    // refused before the existing file is emptied.
    for (const int width : {0, -1, 1 << 30}) EXPECT_FALSE(writer_.open(file_, width, kHeight, true, false, false));
    EXPECT_FALSE(addPicture(0));
    EXPECT_EQ(readText(file_), "old");
}

TEST_F(AviTest, ReportsAFullDisc) {
    ASSERT_TRUE(open());
    {
        // The limit is the size that the file has already, so the picture has nowhere to go.
        const FileSizeLimit full(std::filesystem::file_size(file_));
        EXPECT_FALSE(addPicture(0));
    }
    EXPECT_FALSE(addPicture(0)) << "the failure is latched";
    EXPECT_FALSE(writer_.close());

    // Opening again clears the failure, and the same writer records once more.
    ASSERT_TRUE(open());
    ASSERT_TRUE(addPicture(0));
    // The picture is in the file by now, so it is what closing adds that fails.
    const FileSizeLimit noRoomForTheIndex(std::filesystem::file_size(file_));
    EXPECT_FALSE(writer_.close());
}

}  // namespace
}  // namespace zelk::test
