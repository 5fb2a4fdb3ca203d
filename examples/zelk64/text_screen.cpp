/*
 * Reads the C64's text screen through the processor's view of memory. readTextScreen() has
 * readLayout() find the screen's address and character set, then fetches 40 x 25 screen codes,
 * which asciiOf() turns into characters.
 */
#include "text_screen.hpp"

namespace zelk64 {

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25;

constexpr int kProcessorPort = 0x0001;
constexpr int kVideoMemory = 0xD018;
constexpr int kVideoBank = 0xDD00;

struct Layout {
    int address = 0x0400;
    bool smallLetters = false;
};

/// While a program has the chips switched out, the layout is taken to be the usual one.
Layout readLayout(ZelkRuntime::Computer& computer) {
    constexpr int kRomBits = 0x03;
    constexpr int kIoBit = 0x04;
    const int port = computer.readMemory(kProcessorPort);
    // The chips' registers appear at the two addresses below only with bit 2 and at least one of
    // bits 0 and 1 set.
    if (!(port & kIoBit) || !(port & kRomBits)) return {};

    // The bank bits are inverted, so 3 is bank 0. With $15 in $D018 the address is then 1 * $400 =
    // $0400, with capitals.
    const int bank = ~computer.readMemory(kVideoBank) & 3;
    const int memory = computer.readMemory(kVideoMemory);
    return {.address = bank * 0x4000 + (memory >> 4) * 0x400, .smallLetters = (memory & 0x02) != 0};
}

/// Reversed characters are given as plain ones, and graphics as '#'.
char asciiOf(int screenCode, bool smallLetters) {
    constexpr int kShiftedSpace = 96;
    const int code = screenCode & 0x7F;
    if (code >= 1 && code <= 26) return static_cast<char>(code - 1 + (smallLetters ? 'a' : 'A'));
    if (code < ' ') return static_cast<char>('@' + code);
    if (code < '@' || (smallLetters && code >= 'A' && code <= 'Z')) return static_cast<char>(code);
    return code == kShiftedSpace ? ' ' : '#';
}

}  // namespace

std::string readTextScreen(ZelkRuntime::Computer& computer) {
    const Layout layout = readLayout(computer);
    std::string text;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            text += asciiOf(computer.readMemory(layout.address + row * kColumns + column), layout.smallLetters);
        }
        // In a blank row the search stops at the line end before it. In a blank first row it gives
        // npos, and adding 1 wraps that to 0.
        text.erase(text.find_last_not_of(' ') + 1);
        text += '\n';
    }
    return text;
}

}  // namespace zelk64
