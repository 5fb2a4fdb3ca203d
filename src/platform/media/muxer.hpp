#pragma once

#include <span>

#include "platform/media/ffmpeg.hpp"
#include "platform/system/files.hpp"

namespace zelk::platform {

/// A container file being written. The order is: add the streams, `start`, `write`, `finish`, `close`.
///
/// Packets go to the file as they come, so that no stream is held in memory while another is silent.
class Muxer {
public:
    /// `container` is FFmpeg's name of the format. No file is touched yet.
    explicit Muxer(const char* container);

    /// The caller describes the stream in its `codecpar` and `time_base`.
    AVStream& addStream();

    /// Whether the container keeps a codec's parameters in its header rather than in the stream.
    bool wantsGlobalHeaders() const { return (format_->oformat->flags & AVFMT_GLOBALHEADER) != 0; }

    void setOption(const char* name, const char* value);

    /// Opens the file with a mode of `fopen` and writes the header. The path is never taken for a URL.
    void start(std::string_view path, const char* mode);

    /// The packet's times are in `timeBase`.
    void write(AVPacket& packet, const AVStream& stream, AVRational timeBase);

    /// Writes data that needs no encoder.
    void write(std::span<const uint8_t> data, int64_t time, int64_t duration, const AVStream& stream,
               AVRational timeBase);

    /// Where in the file the next byte goes.
    int64_t position() const;

    /// Writes out what is buffered. False when this or an earlier write has failed.
    bool flush();

    /// Forgets a failed write, and goes on at a place that has been written before.
    void resumeAt(int64_t position);

    /// Writes the index and completes the header.
    void finish();

    std::FILE* file() const { return file_.get(); }
    void close();

private:
    File file_;
    Owned<AVIOContext> output_;
    Owned<AVFormatContext> format_;
    Owned<AVPacket> plainPacket_{made(av_packet_alloc())};
};

}  // namespace zelk::platform
