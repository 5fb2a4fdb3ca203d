/*
 * Opens an FFmpeg codec for one stream of a muxer and passes the packets it yields straight on to
 * that muxer. The constructor must run before the muxer starts.
 */
#include "platform/media/encoder.hpp"

namespace zelk::platform {

using enum MediaError::Cause;

Encoder::Encoder(Muxer& muxer, AVCodecID codec, const std::function<void(AVCodecContext&)>& configure)
    : muxer_(muxer), stream_(muxer.addStream()) {
    const std::string name = avcodec_get_name(codec);
    const AVCodec* implementation = avcodec_find_encoder(codec);
    check(implementation ? 0 : AVERROR_ENCODER_NOT_FOUND, Codec, name);

    context_.reset(made(avcodec_alloc_context3(implementation)));
    if (muxer.wantsGlobalHeaders()) context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    context_->log_level_offset = AV_LOG_TRACE;  // codecs would print their statistics on the standard error stream
    configure(*context_);
    check(avcodec_open2(context_.get(), implementation, nullptr), Codec, name);
    check(avcodec_parameters_from_context(stream_.codecpar, context_.get()), Codec, name);
    // Only a wish: starting the muxer may change it, so write() gets the codec's own time base and
    // rescales.
    stream_.time_base = context_->time_base;
}

void Encoder::send(const AVFrame* frame) {
    check(avcodec_send_frame(context_.get(), frame), Codec, "encoding");
    // A frame may yield no packet or several. EAGAIN means that the codec wants more input, EOF
    // that a null frame has drained it.
    while (true) {
        const int result = avcodec_receive_packet(context_.get(), packet_.get());  // frees the one before
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
        check(result, Codec, "encoding");
        muxer_.write(*packet_, stream_, context_->time_base);
    }
}

}  // namespace zelk::platform
