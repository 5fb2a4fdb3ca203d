#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "host/audio/audio_capture.hpp"
#include "platform/media/avi_file.hpp"

namespace zelk {

enum class AviResult {
    Ok = 0,
    Refused,  ///< there is no file, or it has failed before
    BadParameter,
    BadFormat,  ///< a picture of another size
    NoCompressor,
    CannotCreate,
    CannotWrite,
};

/// Records pictures and sound as an AVI file. All calls are serialised.
class AVIWriter final : public IAudioCapture {
public:
    ~AVIWriter() override;

    AviResult createAvi(std::string_view fileName, int width, int height, bool doubleWidth, bool compress);

    /// ARGB pixels, the top row first. Without a file it does nothing, successfully.
    AviResult addFrame(const uint32_t* pixels, int width, int height);

    /// The bytes of an incomplete last frame are left out.
    AviResult addAviAudio(const uint8_t* data, uint32_t bytes);

    /// Fails when the file is not whole, be it for an earlier failure.
    AviResult closeAvi();

    void captureAudio(const uint8_t* data, uint32_t bytes) override { addAviAudio(data, bytes); }
    uint64_t captureHandle() const { return captureHandle_.value(); }

private:
    template <class Operation>
    AviResult attempt(Operation operation);
    AviResult finishFile();
    void fillFrameBuffer(const uint32_t* pixels);

    std::mutex mutex_;
    std::unique_ptr<platform::AviFile> file_;
    bool failed_ = false;  // latched until the file is closed
    int width_ = 0;
    int height_ = 0;
    bool doubleWidth_ = false;
    std::vector<uint32_t> frameBuffer_;
    AudioCaptureHandle captureHandle_{*this};
};

}  // namespace zelk
