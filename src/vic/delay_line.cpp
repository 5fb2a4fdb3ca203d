#include "vic/delay_line.hpp"

#include <algorithm>

#include "framework/string.hpp"

namespace zelk::vic {

DelayLine::Ring DelayLine::ring() const {
    const int end = std::max(input_, kEntries);
    const auto lastTurn = pixels_.begin() + (end - kEntries);
    Ring entries;
    std::rotate_copy(lastTurn, lastTurn + (kEntries - end % kEntries), lastTurn + kEntries, entries.begin());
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
