/*
 * Fills the screen, colour and bitmap memory through the video bus in passes that overwrite one
 * another, then adds a pointer and one data byte for each sprite.
 */
#include "vic/test_picture.hpp"

namespace zelk::vic {

void writeTestPicture(Databus& video, const MemoryBases& bases) {
    constexpr int kColumns = 40;
    constexpr int kRows = 25;
    constexpr int kCells = kColumns * kRows;
    constexpr uint8_t kWhite = 1;
    constexpr uint8_t kGreen = 5;
    constexpr uint8_t kYellow = 7;
    constexpr int kSpriteBlock = 64;
    constexpr int kFirstSpriteBlock = 128;

    const auto put = [&](int cell, int code, uint8_t colour) {
        video.write(bases.screen + cell, code);
        video.write(kColourRamBase + cell, colour);
    };
    for (int cell = 0; cell < kCells; ++cell) put(cell, cell, kWhite);
    for (int byte = 0; byte < kCells * 8; ++byte) video.write(bases.bitmap + byte, byte % 2 ? 0x0F : 0xE1);
    for (int column = 0; column < kColumns; ++column) put(column, '0' + column % 10, kWhite);
    // Row 12 puts a yellow '2' in cell 480. Row 0 replaces the white '0' of the top ruler, so the
    // green for the corner has to come after this loop.
    for (int row = 0; row < kRows; ++row) put(row * kColumns, '0' + row % 10, kYellow);
    video.write(kColourRamBase, kGreen);

    for (int sprite = 0; sprite < kSprites; ++sprite) {
        video.write(bases.screen + kCells + sprite, (sprite + 2) * kSpriteBlock);
        video.write((kFirstSpriteBlock + sprite) * kSpriteBlock, 1 << sprite);
    }
}

}  // namespace zelk::vic
