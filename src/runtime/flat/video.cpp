/*
 * Connects a computer's picture to the caller: line and frame callbacks, render mode, character
 * bitmaps and text overlays. Apart from the renderer, which the computer object takes over,
 * requests go straight to the Computer or its VIC. ascciToRomChar needs no computer.
 */
#include "runtime/machine_objects.hpp"
#include "zelk/flat.h"

using namespace zelk;

void setRenderer(uint64_t computer, ZelkLineFunction line, ZelkFrameStartFunction frameStart,
                 ZelkFrameEndFunction frameEnd, uint64_t user) {
    betweenCycles<ComputerObject>(__func__, computer, [&](ComputerObject& object) {
        // The renderer carries the computer's handle and the user value along with the callbacks,
        // and its ownership passes to the object.
        object.setRenderer(std::make_unique<CScreenRender>(computer, line, frameStart, frameEnd, user));
    });
}

void setRenderMode(uint64_t computer, int stereo) {
    withComputer(computer, [&](Computer& self) { self.getVIC().setRenderMode(stereo != 0); });
}

const uint32_t* getCharBitmap(uint64_t computer, int index) {
    return withComputer(computer, [&](Computer& self) { return self.getCharBitmap(static_cast<uint32_t>(index)); });
}

// Gives the glyph number of a character: 'A' is 1, '[' is 27 and 'a' is 257, in the second set.
// Space to '?' keep their codes, so '0' stays 48. Anything else becomes a space, including the
// backslash and negative values, which is how codes above 127 arrive in a signed char.
uint32_t ascciToRomChar(signed char character) {
    constexpr int kSecondSet = 256;  // which has the small letters
    if ((character >= '@' && character <= '[') || character == ']') return character - '@';
    if (character >= 'a' && character <= 'z') return kSecondSet + 1 + character - 'a';
    return character >= ' ' && character <= '?' ? character : ' ';
}

void addOverlay(uint64_t computer, int id, int x, int y, uint8_t colour, int count, const uint32_t* glyphs) {
    withComputer(computer, [&](Computer& self) { self.getVIC().addOverlay(id, x, y, colour, count, glyphs); });
}

void setOverlayText(uint64_t computer, int id, uint8_t colour, int count, const uint32_t* glyphs) {
    withComputer(computer, [&](Computer& self) { self.getVIC().setOverlayText(id, colour, count, glyphs); });
}

void setOverlayPosition(uint64_t computer, int id, int x, int y) {
    withComputer(computer, [&](Computer& self) { self.getVIC().setOverlayPosition(id, x, y); });
}

void remOverlay(uint64_t computer, int id) {
    withComputer(computer, [&](Computer& self) { self.getVIC().remOverlay(id); });
}
