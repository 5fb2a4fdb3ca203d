#include "platform/media/avi_file.hpp"

#include <optional>

#include "platform/media/encoder.hpp"
#include "platform/media/picture_converter.hpp"

namespace zelk::platform {

namespace {

constexpr int kChannels = 2;
constexpr int kSampleBits = 16;
constexpr int kSoundFrameBytes = kChannels * kSampleBits / 8;
constexpr int kQuantiser = 2;  // the finest that every MPEG-4 decoder handles well

// Places in the file's header.
constexpr long kStreamCountOffset = 56;
constexpr long kFirstStreamListOffset = 88;
constexpr long kChunkHeaderSize = 8;

/// FFmpeg must know all streams before the first picture. When no sound has come, the description of the second
/// one is turned into padding afterwards.
bool dropSoundStream(std::FILE* file) {
    const auto put = [file](long offset, std::string_view bytes) {
        return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    };
    uint8_t header[kChunkHeaderSize];
    if (std::fseek(file, kFirstStreamListOffset, SEEK_SET) != 0 || std::fread(header, sizeof header, 1, file) != 1) {
        return false;
    }
    const long firstListSize = header[4] | header[5] << 8 | header[6] << 16;
    return put(kFirstStreamListOffset + kChunkHeaderSize + firstListSize, "JUNK") && put(kStreamCountOffset, "\1");
}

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
        if (soundFrames_ == 0 && !dropSoundStream(muxer_.file())) {
            throw MediaError(MediaError::Cause::Write, "completing the header");
        }
        muxer_.close();
    }

private:
    AVRational picturePeriod() const { return {1, format_.picturesPerSecond}; }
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
