#include "platform/media/picture_converter.hpp"

namespace zelk::platform {

PictureConverter::PictureConverter(int width, int height)
    : converter_(made(sws_getContext(width, height, AV_PIX_FMT_RGB32, width, height, kFrameFormat,
                                     SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr))) {
    frame_->format = kFrameFormat;
    frame_->width = width;
    frame_->height = height;
    check(av_frame_get_buffer(frame_.get(), 0), MediaError::Cause::Codec, "making a frame");
}

AVFrame& PictureConverter::convert(const uint32_t* topRow, int stride) {
    // The codec may still refer to the last picture.
    check(av_frame_make_writable(frame_.get()), MediaError::Cause::Codec, "making a frame");
    const uint8_t* const planes[AV_NUM_DATA_POINTERS] = {reinterpret_cast<const uint8_t*>(topRow)};
    const int strides[AV_NUM_DATA_POINTERS] = {stride * static_cast<int>(sizeof *topRow)};
    check(sws_scale(converter_.get(), planes, strides, 0, frame_->height, frame_->data, frame_->linesize),
          MediaError::Cause::Codec, "converting a picture");
    return *frame_;
}

}  // namespace zelk::platform
