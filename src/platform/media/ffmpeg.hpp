#pragma once

// FFmpeg's headers, with ownership and errors in the terms of C++. For this folder only.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/stereo3d.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

#include "platform/media/media_error.hpp"

namespace zelk::platform {

struct FfmpegDeleter {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
    void operator()(AVFormatContext* format) const { avformat_free_context(format); }
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
    void operator()(AVIOContext* output) const {
        av_freep(&output->buffer);
        avio_context_free(&output);
    }
};

template <class Object>
using Owned = std::unique_ptr<Object, FfmpegDeleter>;

/// Throws when a result of FFmpeg is an error.
inline void check(int result, MediaError::Cause cause, const std::string& step) {
    if (result >= 0) return;
    char reason[AV_ERROR_MAX_STRING_SIZE];
    av_strerror(result, reason, sizeof reason);
    throw MediaError(cause, step + ": " + reason);
}

/// Throws when FFmpeg could not make an object.
template <class Object>
Object* made(Object* object) {
    check(object ? 0 : AVERROR(ENOMEM), MediaError::Cause::Codec, "setting up");
    return object;
}

/// Comes before each change to a frame, since the codec may still refer to what it held.
inline void makeWritable(AVFrame& frame) {
    check(av_frame_make_writable(&frame), MediaError::Cause::Codec, "making a frame");
}

}  // namespace zelk::platform
