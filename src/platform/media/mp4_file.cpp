/*
 * Writes H.264 pictures and AAC sound through one muxer into an MP4 file. Pictures are scaled into
 * one lasting frame, an eye at a time, and that frame is encoded as it stands; sound is gathered
 * until a codec's frame is full. Both codecs are set up before the muxer starts, and finish()
 * drains both before it writes the index. After a failure salvage() writes the index without
 * draining, if need be over the end of the data, with room judged by the packets counted so far.
 */
#include "platform/media/mp4_file.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/media/encoder.hpp"
#include "platform/media/picture_converter.hpp"

namespace zelk::platform {

namespace {

using enum MediaError::Cause;

constexpr int kMainProfile = 77;
constexpr int kSecondsPerKeyFrame = 2;
constexpr int kPlanes = 3;  // brightness, then two of colour at half the width and height
constexpr int kChannels = 2;
// Brings 16-bit samples into the range of the codec's floats: -32768 becomes -1.0 and 16384
// becomes 0.5.
constexpr float kFullScale = 32768;

// Upper bounds for the size of the index.
constexpr int64_t kIndexBaseBytes = 4096;
constexpr int64_t kIndexBytesPerPacket = 48;

/// The long form of the header of the box with the packets. FFmpeg leaves room for it.
constexpr int kDataHeaderBytes = 16;

// The stream owns the memory for the mark, so nothing is freed here. Where the mark is kept
// depends on the version of libavcodec.
void markSideBySide(AVStream& stream) {
#if LIBAVCODEC_VERSION_MAJOR < 61
    void* data = made(av_stream_new_side_data(&stream, AV_PKT_DATA_STEREO3D, sizeof(AVStereo3D)));
#else
    AVCodecParameters& video = *stream.codecpar;
    void* data = made(av_packet_side_data_new(&video.coded_side_data, &video.nb_coded_side_data, AV_PKT_DATA_STEREO3D,
                                              sizeof(AVStereo3D), 0))
                     ->data;
#endif
    AVStereo3D& layout = *new (data) AVStereo3D{};
    layout.type = AV_STEREO3D_SIDEBYSIDE;
}

class VideoStream {
public:
    VideoStream(Muxer& muxer, const Mp4File::Format& format)
        : format_(format),
          encoder_(muxer, AV_CODEC_ID_H264, [this](AVCodecContext& video) { configure(video); }),
          converter_(eyeWidth() - 2 * format.sideBar, format.height - 2 * format.topBar),
          frame_(PictureConverter::makeFrame(format.width, format.height)) {
        encoder_.stream().avg_frame_rate = rate();
        const ptrdiff_t strides[] = {frame_->linesize[0], frame_->linesize[1], frame_->linesize[2], 0};
        // draw() leaves the bars alone, so the black laid down here has to last for the whole
        // file.
        check(av_image_fill_black(frame_->data, strides, PictureConverter::kFrameFormat, AVCOL_RANGE_MPEG, format.width,
                                  format.height),
              Codec, "making a frame");

        if (format.sideBySide) {
            // Some players look for the mark in the pictures, others in the container.
            made(av_stereo3d_create_side_data(frame_.get()))->type = AV_STEREO3D_SIDEBYSIDE;
            markSideBySide(encoder_.stream());
            // Without this the MP4 muxer leaves out the container's mark. It must be set before
            // the header is written.
            muxer.setOption("strict", "unofficial");
        }
    }

    // The scaler writes beyond the ends of its rows, so it cannot work in the frame itself.
    void draw(int eye, const PictureView& picture) {
        const AVFrame& scaled = converter_.convert(picture);
        // If the encoder still holds the frame, this moves to a copy of it, so the bars and the
        // other eye's picture survive.
        makeWritable(*frame_);
        for (int plane = 0; plane < kPlanes; ++plane) {
            const int shift = plane == 0 ? 0 : 1;
            // With a width of 1280 and side bars of 16, eye 1 starts at 640 + 16 = 656, and at 328
            // in the colour planes. Odd places would lose half a colour sample in the shift.
            const int left = (eye * eyeWidth() + format_.sideBar) >> shift;
            const int top = format_.topBar >> shift;
            const int stride = frame_->linesize[plane];
            av_image_copy_plane(frame_->data[plane] + top * stride + left, stride, scaled.data[plane],
                                scaled.linesize[plane], scaled.width >> shift, scaled.height >> shift);
        }
    }

    void addFrame() {
        // The time base is one period of the rate, so the count of frames serves as the time.
        frame_->pts = packets_++;
        encoder_.encode(*frame_);
    }

    void drain() { encoder_.drain(); }
    int64_t packets() const { return packets_; }

private:
    AVRational rate() const { return {format_.rateNumerator, format_.rateDenominator}; }
    int eyeWidth() const { return format_.sideBySide ? format_.width / 2 : format_.width; }

    void configure(AVCodecContext& video) const {
        video.profile = kMainProfile;
        video.bit_rate = format_.videoBitRate;
        video.width = format_.width;
        video.height = format_.height;
        video.sample_aspect_ratio = {1, 1};
        video.pix_fmt = PictureConverter::kFrameFormat;
        video.colorspace = AVCOL_SPC_SMPTE170M;  // the scaler's; unmarked, players guess by the size
        video.color_range = AVCOL_RANGE_MPEG;
        video.framerate = rate();
        video.time_base = av_inv_q(rate());
        // For 30000/1001 this gives 60000 / 1001 = 59 pictures. Slow rates such as 1/3 would round
        // down to 0, hence the lower bound.
        video.gop_size = std::max(kSecondsPerKeyFrame * format_.rateNumerator / format_.rateDenominator, 1);
        // The quickest that still uses the Main profile. An encoder without presets does as it likes.
        av_opt_set(video.priv_data, "preset", "superfast", 0);
    }

    // Stays in front of the encoder, whose constructor already calls configure(), which reads
    // this.
    const Mp4File::Format format_;
    Encoder encoder_;
    PictureConverter converter_;
    Owned<AVFrame> frame_;
    int64_t packets_ = 0;
};

class SoundStream {
public:
    SoundStream(Muxer& muxer, const Mp4File::Format& format)
        : encoder_(muxer, AV_CODEC_ID_AAC, [&format](AVCodecContext& sound) {
              sound.bit_rate = format.soundBitRate;
              sound.sample_rate = format.sampleRate;
              sound.sample_fmt = AV_SAMPLE_FMT_FLTP;
              sound.time_base = {1, format.sampleRate};
              av_channel_layout_default(&sound.ch_layout, kChannels);
          }) {
        frame_->format = AV_SAMPLE_FMT_FLTP;
        // Known only once the codec is open, which the encoder's constructor has seen to.
        frame_->nb_samples = encoder_.frameSize();
        av_channel_layout_default(&frame_->ch_layout, kChannels);
        check(av_frame_get_buffer(frame_.get(), 0), Codec, "making a frame");
    }

    void add(std::span<const SoundFrame> frames) {
        for (const SoundFrame& frame : frames) {
            // Once for each block is enough, since the frame goes to the encoder only when a block
            // is complete. A part-filled block waits for the next call.
            if (filled_ == 0) makeWritable(*frame_);
            channel(0)[filled_] = frame.left / kFullScale;
            channel(1)[filled_] = frame.right / kFullScale;
            if (++filled_ == encoder_.frameSize()) encodeFrame();
        }
    }

    void drain() {
        if (filled_ > 0) encodeFrame();
        encoder_.drain();
    }

    int64_t packets() const { return packets_; }

private:
    float* channel(int index) const { return reinterpret_cast<float*>(frame_->data[index]); }

    // Times count samples: with frames of 1024, the third starts at 2048. Only the last block,
    // from drain(), may be shorter.
    void encodeFrame() {
        frame_->nb_samples = std::exchange(filled_, 0);
        frame_->pts = packets_++ * encoder_.frameSize();
        encoder_.encode(*frame_);
    }

    Encoder encoder_;
    Owned<AVFrame> frame_{made(av_frame_alloc())};
    int filled_ = 0;
    int64_t packets_ = 0;
};

}  // namespace

class Mp4File::Streams {
    // Comes before the encoders, which add their streams to it as they are constructed and keep a
    // reference to it.
    Muxer muxer_{"mp4"};

public:
    Streams(std::string_view path, const Format& format) : video(muxer_, format), sound(muxer_, format), path_(path) {
        muxer_.start(path, "wbx");
        dataStart_ = muxer_.position();
    }

    // Until writeIndex() is reached, a failure here leaves indexTried_ false, so salvage() can
    // still save the file.
    void finish() {
        video.drain();
        sound.drain();
        if (!muxer_.flush()) throw MediaError(Write, "writing the last moments");
        writeIndex();
        muxer_.close();
    }

    void salvage() {
        if (indexTried_) return;
        muxer_.flush() ? writeIndex() : writeIndexOverTheEnd();
        muxer_.close();
    }

    VideoStream video;
    SoundStream sound;

private:
    void writeIndex() {
        indexTried_ = true;
        muxer_.finish();
    }

    // The index still names the packets that were lost. Players stop where the data does.
    void writeIndexOverTheEnd() {
        // For 1000 pictures and 1500 blocks of sound: 4096 + 48 * 2500 = 124096 bytes. The data's
        // start is the limit, so that the header is never overwritten.
        const int64_t room = kIndexBaseBytes + kIndexBytesPerPacket * (video.packets() + sound.packets());
        const int64_t dataEnd = std::max(ftello(muxer_.file()) - room, dataStart_);
        muxer_.resumeAt(dataEnd);
        writeIndex();

        std::error_code ignored;  // players pass over what follows the index
        std::filesystem::resize_file(toPath(path_), muxer_.position(), ignored);
        // Has to follow writeIndex(), since finishing the muxer fills in this header too, with a
        // size that counts the lost packets.
        writeDataHeader(dataEnd);
    }

    // A 32-bit size of 1 says that the real one follows the name in 64 bits, highest byte first.
    // It includes the header: from 32 to 1048 it is 1016, ending in the bytes 03 F8. This goes
    // straight to the file, so the muxer's buffer must be flushed by then.
    void writeDataHeader(int64_t dataEnd) const {
        const int64_t start = dataStart_ - kDataHeaderBytes;
        std::array<uint8_t, kDataHeaderBytes> header{0, 0, 0, 1, 'm', 'd', 'a', 't'};
        for (int byte = 0; byte < 8; ++byte)
            header.rbegin()[byte] = static_cast<uint8_t>((dataEnd - start) >> 8 * byte);
        if (fseeko(muxer_.file(), start, SEEK_SET) != 0 ||
            std::fwrite(header.data(), header.size(), 1, muxer_.file()) != 1) {
            throw MediaError(Write, "completing the header");
        }
    }

    const std::string path_;
    int64_t dataStart_ = 0;
    // Set before the attempt, so that a failed index is not tried again.
    bool indexTried_ = false;
};

Mp4File::Mp4File(std::string_view path, const Format& format) : streams_(std::make_unique<Streams>(path, format)) {}

// Defined here because the pointer can delete Streams only where that class is complete.
Mp4File::~Mp4File() = default;

void Mp4File::draw(int eye, const PictureView& picture) {
    streams_->video.draw(eye, picture);
}

void Mp4File::addFrame() {
    streams_->video.addFrame();
}

void Mp4File::addSound(std::span<const SoundFrame> frames) {
    streams_->sound.add(frames);
}

void Mp4File::finish() {
    streams_->finish();
}

void Mp4File::salvage() {
    streams_->salvage();
}

}  // namespace zelk::platform
