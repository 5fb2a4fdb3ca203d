#pragma once

#include "platform/media/ffmpeg.hpp"
#include "platform/media/picture_view.hpp"

namespace zelk::platform {

/// Turns ARGB pictures of any size into the frames of one size that video codecs take.
class PictureConverter {
public:
    static constexpr AVPixelFormat kFrameFormat = AV_PIX_FMT_YUV420P;

    /// A frame of that format whose pixels are not set yet.
    static Owned<AVFrame> makeFrame(int width, int height);

    PictureConverter(int width, int height) : frame_(makeFrame(width, height)) {}

    /// The frame is good until the next call.
    AVFrame& convert(const PictureView& picture);

private:
    Owned<SwsContext> converter_;
    Owned<AVFrame> frame_;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
};

}  // namespace zelk::platform
