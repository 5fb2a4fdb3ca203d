/*
 * Reduces the writer's detailed results to success or failure, and borrows the writer from a
 * `Disposable` for the length of each call. Once disposed of, it reports failure.
 */
#include "host/avi/avi_writer.hpp"
#include "host/disposable.hpp"
#include "zelk/host.hpp"

namespace ZelkRuntime {

using zelk::AviResult;

AVIWriterWrapper::AVIWriterWrapper(void*) : m_pAVIWriter(std::make_unique<zelk::Disposable<zelk::AVIWriter>>()) {}

AVIWriterWrapper::~AVIWriterWrapper() = default;

// `interlaced` is what doubles the width of the picture. The last argument is ignored.
bool AVIWriterWrapper::open(const std::string& fileName, int width, int height, bool interlaced, bool compressed,
                            bool) {
    const auto writer = m_pAVIWriter->get();
    return writer && writer->createAvi(fileName, width, height, interlaced, compressed) == AviResult::Ok;
}

bool AVIWriterWrapper::addFrame(const void* bitmapBits, int width, int height) {
    const auto writer = m_pAVIWriter->get();
    return writer && writer->addFrame(static_cast<const uint32_t*>(bitmapBits), width, height) == AviResult::Ok;
}

void AVIWriterWrapper::addAudio(const void* samples, int sampleCount) {
    const auto writer = m_pAVIWriter->get();
    // The count is taken as bytes. A negative one would become a huge unsigned number.
    if (writer && sampleCount > 0) writer->addAviAudio(static_cast<const uint8_t*>(samples), sampleCount);
}

bool AVIWriterWrapper::close() {
    const auto writer = m_pAVIWriter->get();
    return writer && writer->closeAvi() == AviResult::Ok;
}

uint64_t AVIWriterWrapper::getAudioCaptureHandle() {
    const auto writer = m_pAVIWriter->get();
    // 0 tells the audio player to capture nothing.
    return writer ? writer->captureHandle() : 0;
}

void AVIWriterWrapper::Dispose() {
    // Closed explicitly, so that the file is finished now even if another call still holds the
    // writer.
    if (const auto writer = m_pAVIWriter->take()) writer->closeAvi();
}

}  // namespace ZelkRuntime
