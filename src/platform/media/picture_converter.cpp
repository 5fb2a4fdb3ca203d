/*
 * Scales RGB pictures to one fixed frame size and turns them into planar YUV with libswscale. The
 * scaling context depends on the size of the source, so it is kept from call to call and replaced
 * when that size changes. Each conversion overwrites the same frame.
 */
#include "platform/media/picture_converter.hpp"

namespace zelk::platform {

Owned<AVFrame> PictureConverter::makeFrame(int width, int height) {
    Owned<AVFrame> frame(made(av_frame_alloc()));
    frame->format = kFrameFormat;
    frame->width = width;
    frame->height = height;
    check(av_frame_get_buffer(frame.get(), 0), MediaError::Cause::Codec, "making a frame");
    return frame;
}

AVFrame& PictureConverter::convert(const PictureView& picture) {
    if (picture.width != sourceWidth_ || picture.height != sourceHeight_) {
        converter_.reset(
            made(sws_getContext(picture.width, picture.height, AV_PIX_FMT_RGB32, frame_->width, frame_->height,
                                kFrameFormat, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr)));
        sourceWidth_ = picture.width;
        sourceHeight_ = picture.height;
    }
    makeWritable(*frame_);
    const uint8_t* const planes[AV_NUM_DATA_POINTERS] = {reinterpret_cast<const uint8_t*>(picture.topRow)};
    // libswscale counts strides in bytes: 640 pixels make 2560, and -640 makes -2560, which walks
    // bottom-up rows correctly from `topRow`.
    const int strides[AV_NUM_DATA_POINTERS] = {picture.stride * static_cast<int>(sizeof *picture.topRow)};
    check(sws_scale(converter_.get(), planes, strides, 0, picture.height, frame_->data, frame_->linesize),
          MediaError::Cause::Codec, "converting a picture");
    return *frame_;
}

}  // namespace zelk::platform
