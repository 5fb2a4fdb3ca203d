#include "platform/sound/sound_output.hpp"

#include <SDL.h>

#include <bit>
#include <mutex>

namespace zelk::platform {

namespace {

constexpr int kRequestsPerSecond = 50;

// SDL's table of open devices has no lock.
std::mutex deviceTableMutex;

void fill(void* source, Uint8* stream, int bytes) {
    (*static_cast<SoundOutput::Source*>(source))({stream, static_cast<size_t>(bytes)});
}

}  // namespace

SoundOutput::SoundOutput(int sampleRate, Source source) : source_(std::move(source)) {
    if (!audio_ || sampleRate < kLowestRate || sampleRate > kHighestRate) {
        error_ = audio_ ? Error::BadFormat : Error::NoDriver;
        return;
    }

    SDL_AudioSpec format{};
    format.freq = sampleRate;
    format.format = AUDIO_S16LSB;
    format.channels = 2;
    // SDL rounds the device's buffer up to a power of two, and its dummy device then plays any other size too slowly.
    format.samples = std::bit_ceil(static_cast<Uint16>(sampleRate / kRequestsPerSecond));
    format.callback = fill;
    format.userdata = &source_;

    const std::lock_guard lock(deviceTableMutex);
    device_ = SDL_OpenAudioDevice(nullptr, 0, &format, nullptr, 0);  // SDL converts to what the device takes
    if (device_ == 0) {
        error_ = Error::NoDevice;
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

SoundOutput::~SoundOutput() {
    const std::lock_guard lock(deviceTableMutex);
    if (device_ != 0) SDL_CloseAudioDevice(device_);
}

}  // namespace zelk::platform
