#pragma once

#include <functional>

#include "platform/media/muxer.hpp"

namespace zelk::platform {

/// A picture or sound codec that fills one stream of a container.
class Encoder {
public:
    /// Adds its stream to a muxer that has not started. `configure` sets the format, the time base and the quality.
    Encoder(Muxer& muxer, AVCodecID codec, const std::function<void(AVCodecContext&)>& configure);

    AVStream& stream() const { return stream_; }

    /// How many samples a sound codec wants in every frame but the last.
    int frameSize() const { return context_->frame_size; }

    /// The frame's time is in the configured time base.
    void encode(const AVFrame& frame) { send(&frame); }

    /// Writes what the codec still holds. Nothing can be encoded afterwards.
    void drain() { send(nullptr); }

private:
    void send(const AVFrame* frame);

    Muxer& muxer_;
    AVStream& stream_;
    Owned<AVCodecContext> context_;
    Owned<AVPacket> packet_{made(av_packet_alloc())};
};

}  // namespace zelk::platform
