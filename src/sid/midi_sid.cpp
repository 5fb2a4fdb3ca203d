/*
 * Translates MIDI messages into SID register writes. onMessage takes notes and program changes to
 * each voice set to their channel, and control changes through changeControl to the chip-wide
 * settings, to a single voice, or to both handlers. All writes leave through writeRegister or
 * writeVoiceRegister. Where several settings share a register, the update methods first merge the
 * new bits with the byte that the SID holds, so no copy of the registers is kept here.
 */
#include "sid/midi_sid.hpp"

#include <algorithm>

#include "sid/note_table.hpp"

namespace zelk {
namespace {

constexpr int kChannels = 16;
constexpr int kEveryChannel = 0;
constexpr int kDataBits = 0x7F;

// A switch answers to these two values and no others.
constexpr int kSwitchOff = 0;
constexpr int kSwitchOn = 127;

enum Status { kNoteOff = 8, kNoteOn = 9, kControlChange = 11, kProgramChange = 12 };

// Each number is handled either by changeGlobalControl or by changeVoiceControl, never by both.
enum Controller {
    kSelectVoice = 0,
    kVolume = 7,
    kSustain = 11,
    kFilterType = 70,
    kResonance = 71,
    kRelease = 72,
    kAttack = 73,
    kCutoff = 74,
    kDecay = 75,
    kPulseWidth = 76,
    kRouting = 80,
    kHardSync = 81,
    kRingModulation = 82,
    kMuteVoice3 = 83,
};

// What the numbers 1 to 4 choose.
using Choices = std::array<uint8_t, 4>;
constexpr Choices kWaveforms = {sid::kTriangle, sid::kSawtooth, sid::kPulse, sid::kNoise};
constexpr Choices kFilterTypes = {sid::kLowPass, sid::kBandPass, sid::kHighPass, sid::kLowPass | sid::kHighPass};

uint8_t choose(const Choices& choices, int number) {
    // Any other number gives 0, which clears the waveform or filter bits that it is merged into.
    return number >= 1 && number <= std::ssize(choices) ? choices[number - 1] : 0;
}

bool isSwitch(int value) {
    return value == kSwitchOff || value == kSwitchOn;
}

const char* switchName(int value) {
    return value == kSwitchOn ? "ON" : "OFF";
}

int nibbleOf(int value) {
    // Eight neighbouring values share a nibble: 100 gives 12, and 120 to 127 give 15.
    return (value >> 3) & sid::kLowNibble;
}

/// A note beyond the table comes back by whole octaves into the first or the last one.
int foldIntoTable(int64_t note) {
    if (note >= 0 && note < sid::kNotes) return static_cast<int>(note);
    // In C++ the remainder of a negative number is not positive, hence the added octave: -1 gives
    // semitone 11. Note 100 gives semitone 4 and so comes back as note 88.
    const auto semitone = static_cast<int>((note % sid::kOctave + sid::kOctave) % sid::kOctave);
    return note < 0 ? semitone : sid::kNotes - sid::kOctave + semitone;
}

}  // namespace

void MidiSID::setMidiConfiguration(int controlChannel, int noteChannel1, int noteChannel2, int noteChannel3,
                                   int programChannel1, int programChannel2, int programChannel3, int transpose1,
                                   int transpose2, int transpose3) {
    // Writes nothing to the SID and keeps the selected voice; a gate that is open stays open.
    controlChannel_ = controlChannel;
    voices_ = {{{noteChannel1, programChannel1, transpose1},
                {noteChannel2, programChannel2, transpose2},
                {noteChannel3, programChannel3, transpose3}}};
}

void MidiSID::onMessage(int channel, int status, int data1, int data2) {
    // The unsigned sum keeps the largest int from overflowing.
    const auto number = static_cast<int>(channel + 1U);
    // Comes before the range check, so the sink also hears of messages that are then ignored.
    announce(number);
    ZELK_DEBUG(trace_, Module::MidiSid, "Received Mesage Channel[%d] Status[0x%02X] Data1[%d] Data2[%d]", number,
               status, data1, data2);
    if (number < 1 || number > kChannels) return;

    // Control changes skip the loop, because changeControl finds the voice itself.
    if (status == kControlChange) return changeControl(number, data1, data2);
    // Does not stop at the first match: voices that share a note channel play together, each with
    // its own transpose.
    for (int voice = 0; voice < sid::kVoices; ++voice) {
        if ((status == kNoteOff || status == kNoteOn) && voices_[voice].noteChannel == number) {
            playNote(voice, status, data1, data2);
        }
        if (status == kProgramChange && voices_[voice].programChannel == number) selectWave(voice, data1);
    }
}

void MidiSID::announce(int channel) {
    if (!infoSink_) return;
    std::array<uint8_t, 4> bytes{};
    // Lowest byte first, whatever the byte order of the host: channel 3 gives 3, 0, 0, 0.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(channel >> 8 * i);
    const CallbackScope scope;
    infoSink_->info(InfoType::MidiMessage, 0, bytes.data(), bytes.size());
}

void MidiSID::playNote(int voice, int status, int note, int velocity) {
    // Added in 64 bits, so that an extreme transpose cannot overflow before the note is folded.
    const int played = foldIntoTable(int64_t{note} + voices_[voice].transpose);
    const uint16_t frequency = (ntsc_ ? sid::kNtscNotes : sid::kPalNotes)[played];
    // A note on with velocity 0 counts as a note off, as is usual in MIDI.
    const bool on = status == kNoteOn && velocity > 0;
    ZELK_VERBOSE(trace_, Module::MidiSid, "OSC[%d] Note[%d] %s Velocity[%d] SID-Frequ[0x%04X]", voice, played,
                 on ? "On" : "Off", velocity, frequency);
    // The pitch goes in before the gate, so an attack starts on the new note. A note off sets the
    // pitch too. The envelope restarts only when the gate bit rises, so a second note on without a
    // note off between them just changes the pitch.
    writeVoiceRegister(voice, sid::kFrequencyLow, frequency & 0xFF);
    writeVoiceRegister(voice, sid::kFrequencyHigh, frequency >> 8);
    updateVoiceRegister(voice, sid::kControl, sid::kGate, on ? sid::kGate : 0);
}

void MidiSID::selectWave(int voice, int program) {
    ZELK_VERBOSE(trace_, Module::MidiSid, "OSC[%d] Select Wave[%d]", voice, program);
    // Only the upper half changes, so choosing a wave leaves the gate, sync and ring bits as they
    // were.
    updateVoiceRegister(voice, sid::kControl, sid::kHighNibble, choose(kWaveforms, program));
}

void MidiSID::changeControl(int channel, int controller, int value) {
    // Does not return, as the same channel may also address a voice.
    if (controlChannel_ == channel || controlChannel_ == kEveryChannel) changeGlobalControl(controller, value);

    const auto addressed = std::ranges::find(voices_, channel, &VoiceSettings::programChannel);
    // The first voice with this program channel wins, even if others share it. A channel that
    // belongs to no voice reaches the selected one, whether or not it is the control channel.
    const int voice = addressed != voices_.end() ? static_cast<int>(addressed - voices_.begin()) : selectedVoice_;
    if (voice != kNone) changeVoiceControl(voice, controller, value);
}

void MidiSID::changeGlobalControl(int controller, int value) {
    switch (controller) {
        case kVolume:
            // Volume, filter type and the voice 3 switch share this register, so each replaces
            // only its own bits.
            updateRegister(sid::kModeVolume, sid::kLowNibble, nibbleOf(value));
            ZELK_VERBOSE(trace_, Module::MidiSid, "Set Volume[%d->%d]", value, nibbleOf(value));
            break;
        case kCutoff: {
            // Scales seven bits to the eleven of the cutoff: 100 gives 1600, whose upper eight
            // bits are 200. The largest result is 2032.
            const int cutoff = (value & kDataBits) * 16;
            updateRegister(sid::kCutoffLow, sid::kCutoffLowBits, cutoff);
            writeRegister(sid::kCutoffHigh, cutoff >> 3);
            ZELK_VERBOSE(trace_, Module::MidiSid, "Set Cutoff[%d->%d]", value, cutoff);
            break;
        }
        case kResonance:
            updateRegister(sid::kResonanceRouting, sid::kHighNibble, nibbleOf(value) << 4);
            ZELK_VERBOSE(trace_, Module::MidiSid, "Set Resonance[%d->%d]", value, nibbleOf(value));
            break;
        case kFilterType:
            updateRegister(sid::kModeVolume, sid::kFilterModeBits, choose(kFilterTypes, value));
            ZELK_VERBOSE(trace_, Module::MidiSid, "Set Filter[%d->0x%02X]", value, choose(kFilterTypes, value));
            break;
        case kMuteVoice3:
            if (!isSwitch(value)) break;
            // Switching the mute on sets the bit, so the log shows the state of the voice and not
            // that of the switch.
            updateRegister(sid::kModeVolume, sid::kVoice3Off, value == kSwitchOn ? sid::kVoice3Off : 0);
            ZELK_VERBOSE(trace_, Module::MidiSid, "Set OSC3[%s]", value == kSwitchOn ? "OFF" : "ON");
            break;
        case kSelectVoice:
            // The values 1 to 3 become voices 0 to 2; any other value ends the selection.
            selectedVoice_ = value >= 1 && value <= sid::kVoices ? value - 1 : kNone;
            ZELK_INFO(trace_, Module::MidiSid, "Select OSC[%d]", selectedVoice_);
            break;
    }
}

void MidiSID::changeVoiceControl(int voice, int controller, int value) {
    switch (controller) {
        case kAttack: return setEnvelopeNibble(voice, sid::kAttackDecay, sid::kHighNibble, value, "Attack");
        case kDecay: return setEnvelopeNibble(voice, sid::kAttackDecay, sid::kLowNibble, value, "Decay");
        case kSustain: return setEnvelopeNibble(voice, sid::kSustainRelease, sid::kHighNibble, value, "Sustain");
        case kRelease: return setEnvelopeNibble(voice, sid::kSustainRelease, sid::kLowNibble, value, "Release");
        case kHardSync: return switchVoiceBit(voice, sid::kSync, value, "Sync");
        case kRingModulation: return switchVoiceBit(voice, sid::kRing, value, "Ring");
        case kPulseWidth: {
            // Scales seven bits to the twelve of the pulse width: 64 gives 2048, written as 0 in
            // the low register and 8 in the high one. The largest result is 4064.
            const int width = (value & kDataBits) * 32;
            writeVoiceRegister(voice, sid::kPulseWidthLow, width & 0xFF);
            updateVoiceRegister(voice, sid::kPulseWidthHigh, sid::kLowNibble, width >> 8);
            ZELK_VERBOSE(trace_, Module::MidiSid, "OSC[%d] set Pulse[%d->%d]", voice, value, width);
            break;
        }
        case kRouting:
            if (!isSwitch(value)) break;
            // Each voice has its own bit, so voice 2 uses the value 4 and the other voices keep
            // their routing.
            updateRegister(sid::kResonanceRouting, 1 << voice, value == kSwitchOn ? 1 << voice : 0);
            ZELK_VERBOSE(trace_, Module::MidiSid, "OSC[%d] Filter %s", voice, switchName(value));
            break;
    }
}

void MidiSID::setEnvelopeNibble(int voice, int offset, uint8_t half, int value, const char* name) {
    const int nibble = nibbleOf(value);
    // The nibble is put in both halves and the mask picks one: 100 gives 0xCC, of which an attack
    // takes 0xC0 and leaves the decay alone.
    updateVoiceRegister(voice, offset, half, nibble << 4 | nibble);
    ZELK_VERBOSE(trace_, Module::MidiSid, "OSC[%d] set %s[%d->%d]", voice, name, value, nibble);
}

void MidiSID::switchVoiceBit(int voice, uint8_t bit, int value, const char* name) {
    // Values between off and on are ignored and do not count as off.
    if (!isSwitch(value)) return;
    updateVoiceRegister(voice, sid::kControl, bit, value == kSwitchOn ? bit : 0);
    ZELK_VERBOSE(trace_, Module::MidiSid, "OSC[%d] %s %s", voice, name, switchName(value));
}

uint8_t MidiSID::merged(int index, uint8_t mask, int bits) const {
    // With 0x41 in the register, a mask of 0xF0 and bits of 0x20, the result is 0x21.
    return (sid_.cell(sid::kFirstAddress + index) & ~mask) | (bits & mask);
}

void MidiSID::writeRegister(int index, uint8_t value) {
    ZELK_DEBUG(trace_, Module::MidiSid, "SID Write Reg[0x%02X] Value[0x%02X]", index, value);
    sid_.write(sid::kFirstAddress + index, value);
}

void MidiSID::writeVoiceRegister(int voice, int offset, uint8_t value) {
    ZELK_DEBUG(trace_, Module::MidiSid, "Osc[%d] Write Reg[0x%02X] Value[0x%02X]", voice, offset, value);
    // The log shows the offset within the voice, while the write needs the register's place in the
    // whole chip.
    sid_.write(sid::kFirstAddress + sid::voiceRegister(voice, offset), value);
}

void MidiSID::updateRegister(int index, uint8_t mask, int bits) {
    writeRegister(index, merged(index, mask, bits));
}

void MidiSID::updateVoiceRegister(int voice, int offset, uint8_t mask, int bits) {
    // The whole byte is written, even when the merge changes nothing.
    writeVoiceRegister(voice, offset, merged(sid::voiceRegister(voice, offset), mask, bits));
}

}  // namespace zelk
