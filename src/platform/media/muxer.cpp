/*
 * Joins FFmpeg's container writer to a C file, through a buffer of FFmpeg's and two callbacks.
 * Streams and options come first, then start(), the packets, finish() and close(). A failed write
 * is remembered in the output's error, which flush() reports and resumeAt() clears.
 */
#include "platform/media/muxer.hpp"

#include <cerrno>

namespace zelk::platform {

namespace {

using enum MediaError::Cause;

constexpr int kBufferSize = 1 << 18;

#if LIBAVFORMAT_VERSION_MAJOR < 61
using OutputBytes = uint8_t*;
#else
using OutputBytes = const uint8_t*;
#endif

// Falls back to EIO because a result of 0 would pass check() as success.
int lastError() {
    return AVERROR(errno != 0 ? errno : EIO);
}

int writeToFile(void* file, OutputBytes bytes, int count) {
    const auto size = static_cast<size_t>(count);
    return std::fwrite(bytes, 1, size, static_cast<std::FILE*>(file)) == size ? count : lastError();
}

int64_t seekInFile(void* target, int64_t offset, int origin) {
    auto* file = static_cast<std::FILE*>(target);
    if (origin == AVSEEK_SIZE) return AVERROR(ENOSYS);  // FFmpeg then seeks to the end
    return fseeko(file, offset, origin) == 0 ? ftello(file) : lastError();
}

}  // namespace

Muxer::Muxer(const char* container) {
    AVFormatContext* format = nullptr;
    check(avformat_alloc_output_context2(&format, nullptr, container, nullptr), Codec, container);
    format_.reset(format);
}

AVStream& Muxer::addStream() {
    return *made(avformat_new_stream(format_.get(), nullptr));
}

// The search through children also finds options that belong to one container only.
void Muxer::setOption(const char* name, const char* value) {
    check(av_opt_set(format_.get(), name, value, AV_OPT_SEARCH_CHILDREN), Codec, name);
}

void Muxer::start(std::string_view path, const char* mode) {
    file_ = openFile(path, mode);
    if (!file_) check(lastError(), Create, "creating " + std::string(path));
    // Must come before any other use of the file. It also keeps the file's own position true for
    // callers that ask for it.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);  // FFmpeg buffers

    auto* buffer = static_cast<uint8_t*>(made(av_malloc(kBufferSize)));
    output_.reset(made(avio_alloc_context(buffer, kBufferSize, 1, file_.get(), nullptr, writeToFile, seekInFile)));
    format_->pb = output_.get();
    check(avformat_write_header(format_.get(), nullptr), Write, "writing the header");
}

// Rescales because the header may have changed the stream's time base. Packets are written in the
// order of the calls, with no interleaving.
void Muxer::write(AVPacket& packet, const AVStream& stream, AVRational timeBase) {
    packet.stream_index = stream.index;
    av_packet_rescale_ts(&packet, timeBase, stream.time_base);
    check(av_write_frame(format_.get(), &packet), Write, "writing");
}

void Muxer::write(std::span<const uint8_t> data, int64_t time, int64_t duration, const AVStream& stream,
                  AVRational timeBase) {
    plainPacket_->data = const_cast<uint8_t*>(data.data());  // only read
    plainPacket_->size = static_cast<int>(data.size());
    // Plain data is never reordered, so both times agree.
    plainPacket_->pts = plainPacket_->dts = time;
    plainPacket_->duration = duration;
    plainPacket_->flags = AV_PKT_FLAG_KEY;
    write(*plainPacket_, stream, timeBase);
}

int64_t Muxer::position() const {
    return avio_tell(output_.get());
}

bool Muxer::flush() {
    avio_flush(output_.get());
    return output_->error == 0;
}

void Muxer::resumeAt(int64_t position) {
    flush();
    check(avio_seek(output_.get(), position, SEEK_SET) < 0 ? lastError() : 0, Write, "going back in the file");
    // Cleared last: while the error stands, FFmpeg drops what is buffered instead of writing it at
    // the new place.
    output_->error = 0;
}

void Muxer::finish() {
    check(av_write_trailer(format_.get()), Write, "writing the index");
    // Errors may show only once the buffer is written out, so this precedes the check.
    avio_flush(output_.get());
    check(output_->error, Write, "completing the header");
}

void Muxer::close() {
    // Released first, so that the file is not closed a second time, even when closing fails.
    if (std::fclose(file_.release()) != 0) check(lastError(), Write, "closing the file");
}

}  // namespace zelk::platform
