#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace zelk::sid {

inline constexpr int kOctave = 12;
inline constexpr int kNotes = 8 * kOctave;

/// The frequency register for each note, from the lowest C up.
using NoteTable = std::array<uint16_t, kNotes>;

/// Equal temperament, but for a few notes that are tuned by hand.
constexpr NoteTable makeNoteTable(bool ntsc) {
    constexpr int kConcertA = 57;
    constexpr double kSemitone = 1.0594630943592953;
    struct Tuning {
        int note;
        uint16_t pal;
        uint16_t ntsc;
    };
    constexpr std::array<Tuning, 7> kTunedByHand = {{
        {0, 0x0117, 0x010C},
        {12, 0x022D, 0x0218},
        {57, 0x1D46, 0x1C34},
        {60, 0x22D0, 0x2188},
        {84, 0x8B42, 0x8620},
        {94, 0xF820, 0xEF20},
        {95, 0xFFFF, 0xFD40},
    }};

    double value = 440.0 * (1 << 24) / (ntsc ? 1'022'727 : 985'248);
    for (int note = 0; note < kConcertA; ++note) value /= kSemitone;

    NoteTable table{};
    for (uint16_t& entry : table) {
        entry = static_cast<uint16_t>(std::min(value + 0.5, 65'535.0));
        value *= kSemitone;
    }
    for (const Tuning& tuning : kTunedByHand) table[tuning.note] = ntsc ? tuning.ntsc : tuning.pal;
    return table;
}

inline constexpr NoteTable kPalNotes = makeNoteTable(false);
inline constexpr NoteTable kNtscNotes = makeNoteTable(true);

}  // namespace zelk::sid
