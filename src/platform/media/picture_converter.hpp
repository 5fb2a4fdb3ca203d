#pragma once

#include "platform/media/ffmpeg.hpp"

namespace zelk::platform {

/// Turns ARGB pictures into the frames that video codecs take.
class PictureConverter {
public:
    static constexpr AVPixelFormat kFrameFormat = AV_PIX_FMT_YUV420P;

    PictureConverter(int width, int height);

    /// `stride` is the number of pixels from one row to the one below it, negative for rows stored bottom-up. The
    /// frame is good until the next call.
    AVFrame& convert(const uint32_t* topRow, int stride);

private:
    Owned<SwsContext> converter_;
    Owned<AVFrame> frame_{made(av_frame_alloc())};
};

}  // namespace zelk::platform
