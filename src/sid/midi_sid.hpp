#pragma once

#include <array>
#include <cstdint>

#include "framework/system.hpp"
#include "sid/sid6581.hpp"

namespace zelk {

/// Plays the SID from MIDI messages, by the register writes that a program would make. Voices count from 0.
class MidiSID {
public:
    MidiSID(TraceContext* trace, SID6581* sid) : trace_(*trace), sid_(*sid) {}

    /// Channels count from 1, and -1 is none. A control channel of 0 is every channel. Transposes are in semitones.
    void setMidiConfiguration(int controlChannel, int noteChannel1, int noteChannel2, int noteChannel3,
                              int programChannel1, int programChannel2, int programChannel3, int transpose1,
                              int transpose2, int transpose3);
    void setNTSC(bool ntsc) { ntsc_ = ntsc; }
    void setInfoSink(IInfoCallback* sink) { infoSink_ = sink; }

    /// As on the wire: `channel` is 0 to 15, and `status` is the upper half of the status byte.
    void onMessage(int channel, int status, int data1, int data2);

private:
    static constexpr int kNone = -1;

    struct VoiceSettings {
        int noteChannel = kNone;
        int programChannel = kNone;
        int transpose = 0;
    };

    void announce(int channel);
    void playNote(int voice, int status, int note, int velocity);
    void selectWave(int voice, int program);
    void changeControl(int channel, int controller, int value);
    void changeGlobalControl(int controller, int value);
    void changeVoiceControl(int voice, int controller, int value);
    void setEnvelopeNibble(int voice, int offset, uint8_t half, int value, const char* name);
    void switchVoiceBit(int voice, uint8_t bit, int value, const char* name);

    /// The byte last written to a register, with the bits of `mask` taken from `bits`.
    uint8_t merged(int index, uint8_t mask, int bits) const;
    void writeRegister(int index, uint8_t value);
    void writeVoiceRegister(int voice, int offset, uint8_t value);
    void updateRegister(int index, uint8_t mask, int bits);
    void updateVoiceRegister(int voice, int offset, uint8_t mask, int bits);

    TraceContext& trace_;
    SID6581& sid_;
    IInfoCallback* infoSink_ = nullptr;
    bool ntsc_ = false;
    int controlChannel_ = kNone;
    int selectedVoice_ = kNone;
    std::array<VoiceSettings, sid::kVoices> voices_{};
};

}  // namespace zelk
