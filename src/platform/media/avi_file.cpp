#include "platform/media/avi_file.hpp"

#include <climits>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/media/encoder.hpp"
#include "platform/media/picture_converter.hpp"

namespace zelk::platform {

namespace {

constexpr int kChannels = 2;
constexpr int kSampleBits = 16;
constexpr int kSoundFrameBytes = kChannels * kSampleBits / 8;
constexpr int kQuantiser = 2;  // the finest that every MPEG-4 decoder handles well

constexpr uint32_t kPixelBytes = 4;
constexpr uint32_t kMillisecond = 1000;
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kListHeaderSize = 12;
constexpr size_t kLongestHeader = 1 << 20;  // FFmpeg's is about 10 KiB

// Places in the chunks of the header, from the start of the chunk.
constexpr size_t kStreamCount = 32;  // of the file's header
enum StreamHeaderPlace : size_t { kHandler = 12, kScale = 28, kRate = 32, kSuggestedBufferSize = 44 };

/// FFmpeg writes the periods of the streams in lowest terms, no handler for plain pictures, and the sound's format
/// without its extra size; and it must know all streams before the first picture. So once it is done with a file,
/// the header is mended here as a whole: from the start of the file to the list of the data, whose place stays.
class AviHeader {
public:
    /// False when the file has no such header.
    bool read(std::FILE* file) {
        file_ = file;
        size_t place = kListHeaderSize;
        uint8_t chunk[kListHeaderSize];
        while (place < kLongestHeader) {
            if (std::fseek(file, static_cast<long>(place), SEEK_SET) != 0 ||
                std::fread(chunk, sizeof chunk, 1, file) != 1) {
                return false;
            }
            if (std::string_view(reinterpret_cast<char*>(chunk), 4) == "LIST" &&
                std::string_view(reinterpret_cast<char*>(chunk) + 8, 4) == "movi") {
                break;
            }
            lastChunk_ = place;
            place += kChunkHeaderSize + evenSize(wordOf(chunk + 4));
        }
        bytes_.resize(place);
        return place < kLongestHeader && lastChunk_ != 0 && std::fseek(file, 0, SEEK_SET) == 0 &&
               std::fread(bytes_.data(), bytes_.size(), 1, file) == 1 && wordAt(0) == fourCc("RIFF") &&
               (hdrl_ = find(kListHeaderSize, bytes_.size(), "hdrl")) != 0;
    }

    bool write() const {
        return std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(bytes_.data(), bytes_.size(), 1, file_) == 1 &&
               std::fflush(file_) == 0;
    }

    /// The table of the pictures' stream: a period in milliseconds, and room for a picture before compression.
    bool mendPictures(uint32_t period, uint32_t width, uint32_t height) {
        const size_t header = child(child(hdrl_, "strl"), "strh");
        if (header == 0) return false;
        if (wordAt(header + kHandler) == 0) setWord(header + kHandler, fourCc("DIB "));
        setWord(header + kScale, period);
        setWord(header + kRate, kMillisecond);
        setWord(header + kSuggestedBufferSize, width * height * kPixelBytes);
        return true;
    }

    /// The sound's stream counts blocks of one sample for each channel, and its format has an extra size of 0.
    bool mendSound(uint32_t sampleRate) {
        const size_t list = child(hdrl_, "strl", 2);
        const size_t header = child(list, "strh");
        const size_t format = child(list, "strf");
        if (header == 0 || format == 0 || wordAt(format + 4) != kPcmFormatSize) return false;
        setWord(header + kScale, kSoundFrameBytes);
        setWord(header + kRate, sampleRate * kSoundFrameBytes);

        // The padding in front of the data gives up the room.
        const uint32_t padding = wordAt(lastChunk_ + 4);
        if (wordAt(lastChunk_) != fourCc("JUNK") || padding < kExtraSizeSize) return false;
        for (const size_t sized : {format, list, hdrl_}) setWord(sized + 4, wordAt(sized + 4) + kExtraSizeSize);
        setWord(lastChunk_ + 4, padding - kExtraSizeSize);
        const auto end = bytes_.begin() + static_cast<ptrdiff_t>(format + kChunkHeaderSize + kPcmFormatSize);
        bytes_.insert(end, kExtraSizeSize, 0);
        bytes_.resize(bytes_.size() - kExtraSizeSize);
        return true;
    }

    /// Makes padding of the sound's stream.
    bool dropSound() {
        const size_t list = child(hdrl_, "strl", 2);
        const size_t fileHeader = child(hdrl_, "avih");
        if (list == 0 || fileHeader == 0) return false;
        setWord(list, fourCc("JUNK"));
        setWord(fileHeader + kStreamCount, 1);
        return true;
    }

private:
    static constexpr uint32_t kPcmFormatSize = 16;
    static constexpr uint32_t kExtraSizeSize = 2;

    static uint32_t wordOf(const uint8_t* bytes) {
        return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
    }
    static uint32_t evenSize(uint32_t size) { return size + size % 2; }
    static uint32_t fourCc(std::string_view name) { return wordOf(reinterpret_cast<const uint8_t*>(name.data())); }

    uint32_t wordAt(size_t place) const { return wordOf(bytes_.data() + place); }
    void setWord(size_t place, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[place + i] = static_cast<uint8_t>(value >> 8 * i);
    }

    /// Where the `count`th chunk of that name in the list at `list` starts, a list going by its type; 0 when there is
    /// none, or no list.
    size_t child(size_t list, std::string_view name, int count = 1) const {
        return list == 0 ? 0 : find(list + kListHeaderSize, list + kChunkHeaderSize + wordAt(list + 4), name, count);
    }

    size_t find(size_t start, size_t end, std::string_view name, int count = 1) const {
        end = std::min(end, bytes_.size());
        for (size_t place = start; place + kListHeaderSize <= end;
             place += kChunkHeaderSize + evenSize(wordAt(place + 4))) {
            const bool isList = wordAt(place) == fourCc("LIST");
            if (wordAt(isList ? place + 8 : place) == fourCc(name) && --count == 0) return place;
        }
        return 0;
    }

    std::FILE* file_ = nullptr;
    std::vector<uint8_t> bytes_;
    size_t lastChunk_ = 0;  // in front of the data
    size_t hdrl_ = 0;
};

}  // namespace

class AviFile::Streams {
public:
    Streams(std::string_view path, const Format& format)
        : format_(format), video_(format.compress ? addCompressedVideo() : addPlainVideo()), sound_(addSound()) {
        muxer_.start(path, "w+b");
    }

    void writePicture(std::span<const uint32_t> pixels) {
        if (encoder_) {
            AVFrame& frame =
                converter_->convert({pixels.last(format_.width).data(), format_.width, format_.height, -format_.width});
            frame.pts = pictures_;
            frame.quality = kQuantiser * FF_QP2LAMBDA;
            encoder_->encode(frame);
        } else {
            const std::span bytes(reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size_bytes());
            muxer_.write(bytes, pictures_, 1, video_, picturePeriod());
        }
        ++pictures_;
    }

    void writeSound(std::span<const uint8_t> frames) {
        const int64_t count = std::ssize(frames) / kSoundFrameBytes;
        muxer_.write(frames, soundFrames_, count, sound_, samplePeriod());
        soundFrames_ += count;
    }

    void finish() {
        if (encoder_) encoder_->drain();
        muxer_.finish();
        AviHeader header;
        const auto width = static_cast<uint32_t>(format_.width);
        const auto height = static_cast<uint32_t>(format_.height);
        if (!header.read(muxer_.file()) || !header.mendPictures(format_.picturePeriod, width, height) ||
            !(soundFrames_ == 0 ? header.dropSound() : header.mendSound(format_.sampleRate)) || !header.write()) {
            throw MediaError(MediaError::Cause::Write, "completing the header");
        }
        muxer_.close();
    }

private:
    AVRational picturePeriod() const {
        AVRational period;
        av_reduce(&period.num, &period.den, format_.picturePeriod, kMillisecond, INT_MAX);
        return period;
    }
    AVRational samplePeriod() const { return {1, format_.sampleRate}; }

    AVStream& addPlainVideo() {
        muxer_.setOption("flipped_raw_rgb", "1");
        AVStream& stream = muxer_.addStream();
        stream.time_base = picturePeriod();
        AVCodecParameters& video = *stream.codecpar;
        video.codec_type = AVMEDIA_TYPE_VIDEO;
        video.codec_id = AV_CODEC_ID_RAWVIDEO;
        video.format = AV_PIX_FMT_BGRA;
        video.bits_per_coded_sample = 32;
        video.width = format_.width;
        video.height = format_.height;
        return stream;
    }

    AVStream& addCompressedVideo() {
        converter_.emplace(format_.width, format_.height);
        encoder_.emplace(muxer_, AV_CODEC_ID_MPEG4, [this](AVCodecContext& video) {
            video.codec_tag = MKTAG('X', 'V', 'I', 'D');
            video.width = format_.width;
            video.height = format_.height;
            video.pix_fmt = PictureConverter::kFrameFormat;
            video.time_base = picturePeriod();
            video.gop_size = 1;  // every picture is a key frame
            video.flags |= AV_CODEC_FLAG_QSCALE;
            video.global_quality = kQuantiser * FF_QP2LAMBDA;
        });
        return encoder_->stream();
    }

    AVStream& addSound() {
        AVStream& stream = muxer_.addStream();
        stream.time_base = samplePeriod();
        AVCodecParameters& sound = *stream.codecpar;
        sound.codec_type = AVMEDIA_TYPE_AUDIO;
        sound.codec_id = AV_CODEC_ID_PCM_S16LE;
        sound.sample_rate = format_.sampleRate;
        sound.bits_per_coded_sample = kSampleBits;
        sound.block_align = kSoundFrameBytes;
        sound.bit_rate = int64_t{format_.sampleRate} * kChannels * kSampleBits;
        av_channel_layout_default(&sound.ch_layout, kChannels);
        return stream;
    }

    const Format format_;
    Muxer muxer_{"avi"};
    std::optional<PictureConverter> converter_;
    std::optional<Encoder> encoder_;
    AVStream& video_;
    AVStream& sound_;
    int64_t pictures_ = 0;
    int64_t soundFrames_ = 0;
};

AviFile::AviFile(std::string_view path, const Format& format) : streams_(std::make_unique<Streams>(path, format)) {}

AviFile::~AviFile() = default;

void AviFile::addPicture(std::span<const uint32_t> pixels) {
    streams_->writePicture(pixels);
}

void AviFile::addSound(std::span<const uint8_t> frames) {
    streams_->writeSound(frames);
}

void AviFile::finish() {
    streams_->finish();
}

}  // namespace zelk::platform
