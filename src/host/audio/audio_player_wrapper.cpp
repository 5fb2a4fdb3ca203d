/*
 * Each call borrows the player from a `Disposable`, which keeps it alive until the call returns.
 * After `Dispose` the calls do nothing or return false.
 */
#include "host/audio/audio_player.hpp"
#include "host/disposable.hpp"
#include "zelk/host.hpp"

namespace ZelkRuntime {

// The player is built from `m_computer`, which must therefore be initialised first.
AudioPlayerWrapper::AudioPlayerWrapper(const Computer& computer, int rate)
    : m_computer(computer.getSystemHandle()),
      m_pAudioPlayer(std::make_unique<zelk::Disposable<zelk::AudioPlayer>>(m_computer, rate)) {}

AudioPlayerWrapper::~AudioPlayerWrapper() = default;

bool AudioPlayerWrapper::open() {
    const auto player = m_pAudioPlayer->get();
    return player && player->open();
}

void AudioPlayerWrapper::close() {
    if (const auto player = m_pAudioPlayer->get()) player->close();
}

void AudioPlayerWrapper::setAudioCapture(uint64_t handle) {
    if (const auto player = m_pAudioPlayer->get()) player->setAudioCapture(handle);
}

// Volume, envelopes, waveforms and filter are set before the two starts at the end, so that both
// voices begin with them.
void AudioPlayerWrapper::demoSound() {
    constexpr int kTriangle = 1;
    constexpr int kSawtooth = 2;
    if (!m_pAudioPlayer->get()) return;

    audioSetVolume(m_computer, 15);
    audioSetADSR(m_computer, 0, 1, 10, 15, 9);
    audioSetADSR(m_computer, 1, 1, 10, 15, 9);
    audioSetADSR(m_computer, 2, 10, 10, 7, 9);
    for (const int voice : {0, 1, 2}) audioSetPulseWidth(m_computer, voice, 50.0F);
    audioSetWaveForm(m_computer, 0, kTriangle);
    audioSetWaveForm(m_computer, 1, kSawtooth);
    audioSetFrequenceIndex(m_computer, 0, 0x5000);
    for (const int voice : {1, 2}) audioSetFrequenceIndex(m_computer, voice, 0x39AC);
    audioSetFilterType(m_computer, enumSidFilterType{});
    audioSetCutoffFrequenceIndex(m_computer, 93);
    audioSetResonance(m_computer, 0);
    for (const int voice : {0, 1}) audioStart(m_computer, voice);
}

// Changes the pitch of voice 1, which `demoSound` leaves at 0x39AC.
void AudioPlayerWrapper::demoValue(int value) {
    if (m_pAudioPlayer->get()) audioSetFrequenceIndex(m_computer, 1, value);
}

void AudioPlayerWrapper::Dispose() {
    // The result is dropped, so the player is destroyed here, or at the end of a call still using
    // it; its destructor closes the device.
    m_pAudioPlayer->take();
}

}  // namespace ZelkRuntime
