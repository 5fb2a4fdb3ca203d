#include "vic/delay_line.hpp"

#include <algorithm>
#include <cstring>

#include "framework/string.hpp"

namespace zelk::vic {

DelayLine::Ring DelayLine::ring() const {
    const int end = std::max(input_, kEntries);
    // Position p holds entry p % 28, so the last turn read twice over holds every entry in a row of 28 from where
    // its own entry 0 stands: copies of a fixed length, which need no loop.
    std::array<uint8_t, 2 * kEntries> twice;
    std::memcpy(twice.data(), &pixels_[end - kEntries], kEntries);
    std::memcpy(twice.data() + kEntries, twice.data(), kEntries);
    Ring entries;
    std::memcpy(entries.data(), twice.data() + (kEntries - end % kEntries), kEntries);
    return entries;
}

void DelayLine::moveTo(int input, int output) {
    if (input_ > kEntries) std::ranges::copy(ring(), pixels_.begin());
    input_ = input;
    output_ = output;
}

void DelayLine::describeState(StateArchive& state) {
    Ring entries = ring();
    for (int index = 0; index < kEntries; ++index) {
        state.child(formatText("Pixeldata%d", index).c_str(), [&](StateArchive& entry) {
            uint8_t colour = entries[index] & ~kForeground;
            uint8_t foreground = (entries[index] & kForeground) != 0;
            int position = index;
            entry.field("Color", colour, StateArchive::Bits{kFromRegister | kColourMask});
            entry.field("Foreground", foreground, {0, 1});
            entry.field("Index", position, {index, index});
            entries[index] = (colour & (kFromRegister | kColourMask)) | (foreground ? kForeground : 0);
        });
    }

    int input = input_ % kEntries;
    int output = output_ % kEntries;
    state.field("PixelDataInput", input, {0, kEntries - 1});
    state.field("PixelDataOutput", output, {0, kEntries - 1});
    if (!state.isLoading()) return;

    std::ranges::copy(entries, std::ranges::copy(entries, pixels_.begin()).out);
    input_ = input < output ? input + kEntries : input;
    output_ = output;
}

}  // namespace zelk::vic
