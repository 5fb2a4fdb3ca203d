/*
 * Steps the video chip one half-cycle at a time and draws its dots at once, as a reference for the
 * comparison tests. clock() first does the memory work: firstHalf moves the counters, sprite
 * states and bus claim and fetches graphics, cAccess fills the cell that the next gAccess draws,
 * and spriteFetch reads sprite data. Then outputPixel draws four dots, so a register write touches
 * only dots still to come. Between gAccess and outputPixel the graphics wait in a ring of 28
 * entries, which gives the delay and the horizontal scroll.
 */
#include "vic/plain_chip.hpp"

#include <algorithm>
#include <utility>

namespace zelk::test {
namespace {

// The sprites for which the bus is held in cycles 1 to 11, and from cycle 55 on.
constexpr int kPalEarly[] = {0x18, 0x38, 0x30, 0x70, 0x60, 0xE0, 0xC0, 0xC0, 0x80, 0x80, 0};
// Bit n stands for sprite n, which holds the bus from three cycles before its pointer cycle to one
// after it. Sprite 0 has its pointer in cycle 58, hence bit 0 in cycles 55 to 59. These tables and
// the pointer tables must change together.
constexpr int kPalLate[] = {0x01, 0x01, 0x03, 0x03, 0x07, 0x06, 0x0E, 0x0C, 0x1C};
constexpr int kNtscEarly[] = {0x38, 0x30, 0x70, 0x60, 0xE0, 0xC0, 0xC0, 0x80, 0x80, 0, 0};
constexpr int kNtscLate[] = {0, 0x01, 0x01, 0x03, 0x03, 0x07, 0x06, 0x0E, 0x0C, 0x1C, 0x18};
constexpr int kPalPointers[] = {58, 60, 62, 1, 3, 5, 7, 9};
constexpr int kNtscPointers[] = {59, 61, 63, 65, 2, 4, 6, 8};

// Marks a ring entry whose low two bits select one of the registers $21 to $24. The colour is
// looked up at output, so a write also reaches dots already fetched.
constexpr int kBackground = 0x80;

}  // namespace

PlainChip::PlainChip(bool ntsc, std::span<const uint8_t> ram, std::span<const uint8_t> colourRam)
    : ram_(ram), colourRam_(colourRam), ntsc_(ntsc), x_(firstX()) {
    registers_[0x18] = 0x15;
    registers_[0x20] = 14;
    registers_[0x21] = 6;
}

void PlainChip::setNtsc(bool ntsc) {
    ntsc_ = ntsc;
    line_ = std::min(line_, ntsc ? 263 : 312);
}

void PlainChip::setBank(int bank) {
    bank_ = bank * 0x4000;
    screen_ = bank_ + (registers_[0x18] & 0xF0) * 64;
    chars_ = bank_ + (registers_[0x18] & 0x0E) * 1024;
    bitmap_ = bank_ + (registers_[0x18] & 0x08) * 1024;
}

int PlainChip::read(int index) {
    switch (index) {
        case 0x11: return (registers_[0x11] & 0x7F) | (line_ & 0x100 ? 0x80 : 0);
        case 0x12: return line_ & 0xFF;
        case 0x19: return requests_ | 0x70;
        case 0x1E: return std::exchange(spriteHits_, 0);
        default: return std::exchange(backgroundHits_, 0);
    }
}

void PlainChip::write(int index, int value) {
    registers_[index] = index >= 0x20 ? value & 15 : value;
    for (int n = 0; n < 8; ++n) {
        Sprite& sprite = sprites_[n];
        const bool bit = value >> n & 1;
        if (index == 2 * n || index == 0x10) sprite.x = registers_[2 * n] + 256 * (registers_[0x10] >> n & 1);
        if (index == 2 * n + 1) sprite.y = value;
        if (index == 0x17 && !bit && !std::exchange(sprite.yFlip, true)) sprite.cleared = true;
        if (index == 0x1D && !std::exchange(sprite.xExpand, bit) && bit) sprite.xFlip = false;
        if (index == 0x25) sprite.pairs[1] = registers_[index] | 0x80;
        if (index == 0x26) sprite.pairs[3] = registers_[index] | 0x80;
        if (index == 0x27 + n) sprite.colour = sprite.pairs[2] = registers_[index] | 0x80;
    }
    if (index == 0x11 || index == 0x12) {
        const int compare = (registers_[0x11] >> 7) * 256 + registers_[0x12];
        if (std::exchange(compare_, compare) != compare) compareLine();
    }
    if (index == 0x11) {
        den_ = value & 0x10;
        yScroll_ = value & 7;
        top_ = value & 8 ? 51 : 55;
        bottom_ = value & 8 ? 251 : 247;
        if (line_ == 48 && den_) denIn30_ = true;
        evaluateBadLine();
    }
    if (index == 0x16) {
        left_ = value & 8 ? 24 : 31;
        right_ = value & 8 ? 344 : 335;
    }
    if (index == 0x18) setBank(bank_ / 0x4000);
    if (index == 0x19) requests_ &= ~(value & 15);
    // Works out bit 7 again, as acknowledging a source or changing the enable bits can set or drop
    // it.
    request(0);
}

void PlainChip::request(int sources) {
    requests_ = (requests_ | sources) & 15;
    if (requests_ & registers_[0x1A]) requests_ |= 0x80;
}

void PlainChip::compareLine() {
    if (line_ == compare_) request(1);
}

void PlainChip::evaluateBadLine() {
    bad_ = line_ >= 48 && line_ <= 247 && (line_ & 7) == yScroll_ && denIn30_;
}

void PlainChip::checkVerticalBorder() {
    if (line_ == bottom_) vertical_ = true;
    if (line_ == top_ && den_) vertical_ = false;
}

void PlainChip::setBa(bool claimed) {
    ba_ = claimed;
    baCount_ = claimed ? baCount_ + 1 : 0;
}

void PlainChip::clock() {
    const int halves = ntsc_ ? 130 : 126;
    const int cycle = half_ / 2 + 1;
    // After a switch from NTSC to PAL the counter may stand at 126 or more. Such a half-cycle
    // fetches nothing, draws its dots and ends the line.
    if (half_ < halves) {
        if (half_ % 2 == 0) firstHalf(cycle);
        if (half_ % 2 == 1 && cycle >= 15 && cycle <= 54 && bad_) cAccess();
        spriteFetch();
    }
    for (int i = 0; i < 4; ++i) outputPixel(half_ >= 31 && half_ <= 112);
    if (bad_) display_ = true;
    if (++half_ >= halves) endLine();
    request((spriteHits_ ? 4 : 0) | (backgroundHits_ ? 2 : 0));
}

void PlainChip::endLine() {
    // line_ still names the finished line here. It moves on in cycle 1 of the next line, or
    // returns to 0 in cycle 2 after the last one.
    onLine();
    x_ = firstX();
    half_ = 0;
    if (line_ >= (ntsc_ ? 262 : 311)) {
        frameDone_ = true;
        onFrameEnd();
        if (layered) {
            // Sprite layers are written only where a sprite shows, so they are emptied for the
            // next frame once onFrameEnd has seen them.
            for (const int plane : {2, 4}) std::fill_n(&planes[plane * kPlane], kPlane, 16);
        }
    }
    applyMode();
}

void PlainChip::applyMode() {
    mode_ = (registers_[0x11] >> 5 & 3) + (registers_[0x16] & 0x10 ? 4 : 0);
}

void PlainChip::firstHalf(int cycle) {
    if (cycle == 1 && !frameDone_) {
        ++line_;
        compareLine();
    }
    if (cycle == 2 && frameDone_) {
        frameDone_ = denIn30_ = false;
        line_ = vcBase_ = 0;
        compareLine();
        evaluateBadLine();
    }
    if (line_ == 48 && den_) denIn30_ = true;
    if (cycle == 1) evaluateBadLine();
    if (cycle == 1 || cycle == 14) {
        out_ = 0;
        // With a scroll of 3 the first dot goes to slot 11 while output starts at slot 0, so it
        // appears 11 dots after the window opens.
        in_ = (registers_[0x16] & 7) + 8;
    }
    if (cycle == 14) {
        vc_ = vcBase_;
        vmli_ = 0;
        if (bad_) rc_ = 0;
    }
    if (cycle == 55) setBa(false);
    if (cycle == 58) {
        // rc_ must be tested before it advances. In the eighth line of a row it is 7: the next
        // row's base is kept, and the display stops unless this line is bad.
        if (rc_ == 7) vcBase_ = vc_;
        display_ = bad_ || (display_ && rc_ != 7);
        if (display_) rc_ = (rc_ + 1) % 8;
    }
    if (cycle == 63) checkVerticalBorder();
    spriteSteps(cycle);

    int dma = 0;
    for (int n = 0; n < 8; ++n) dma |= sprites_[n].dma << n;
    if (cycle <= 11) {
        setBa(dma & (ntsc_ ? kNtscEarly : kPalEarly)[cycle - 1]);
    } else {
        setBa(cycle <= 54 ? bad_ : dma & (ntsc_ ? kNtscLate[cycle - 55] : kPalLate[cycle - 55]));
    }
    if (cycle >= 16 && cycle <= 55) gAccess();
}

void PlainChip::spriteSteps(int cycle) {
    for (int n = 0; n < 8; ++n) {
        Sprite& s = sprites_[n];
        const auto bit = [&](int index) -> bool { return registers_[index] >> n & 1; };
        if (cycle == 15) s.cleared = false;
        // While yFlip is off, mcBase stays and the sprite repeats its row. Cycle 56 toggles it in
        // each line of an expanded sprite, so the 21 rows of 3 bytes that bring mcBase to 63 take
        // 42 lines.
        if (cycle == 16 && s.yFlip) {
            s.mcBase = s.cleared ? (s.mc & s.mcBase & 0x2A) | ((s.mc | s.mcBase) & 0x15) : s.mc;
            if (s.mcBase == 63) s.dma = false;
        }
        if (cycle == 55 && !std::exchange(s.multi, bit(0x1C)) && s.multi) s.multiFlip = false;
        if ((cycle == 55 || cycle == 56) && bit(0x15) && s.y == line_ && !s.dma) {
            s.dma = s.yFlip = true;
            s.mcBase = 0;
        }
        if (cycle == 56) s.yFlip ^= bit(0x17);
        if (cycle == 58) {
            s.mc = s.mcBase;
            // DMA ends in cycle 16 of the sprite's last line, whose dots are still to be drawn, so
            // visibility follows only here.
            if (!s.dma || s.y == line_) s.visible = s.dma;
        }
    }
}

void PlainChip::spriteFetch() {
    const int halves = ntsc_ ? 130 : 126;
    for (int n = 0; n < 8; ++n) {
        Sprite& s = sprites_[n];
        // Counts half-cycles from the pointer fetch, across the end of the line. Sprite 3 under
        // NTSC starts at half-cycle 128, so its steps 2 and 3 fall in half-cycles 0 and 1 of the
        // next line.
        const int step = (half_ - 2 * ((ntsc_ ? kNtscPointers : kPalPointers)[n] - 1) + halves) % halves;
        if (step == 0) s.base = bank_ + ram_[screen_ + 0x3F8 + n] * 64;
        if (step >= 1 && step <= 3 && s.visible) {
            s.data[step - 1] = ram_[s.base + s.mc];
            s.mc = (s.mc + 1) % 64;
        }
        if (step == 3) s.hasData = true;
    }
}

void PlainChip::cAccess() {
    const int v = ram_[screen_ + vc_];
    const int c = colourRam_[vc_];
    // setBa has already counted this cycle. A bad line that holds the bus from cycle 12 comes to
    // cycle 15 with a count of 4; one that begins just before cycle 15 misses cycles 15 and 16 and
    // reads memory from 17 on.
    if (baCount_ < 3) {
        video_.at(vmli_) = 0xFF;
        colour_.at(vmli_) = 0;  // there is no processor
    } else {
        video_.at(vmli_) = mode_ == 2 ? v & 63 : v;
        if (mode_ != 1 && mode_ != 3) colour_.at(vmli_) = mode_ == 2 ? (c & 15) | (v & 0xC0) : c;
    }
}

void PlainChip::push(int data, bool multi, const std::array<int, 4>& colours) {
    for (int i = 7; i >= 0; --i) {
        // Both dots of a multicolour pair read the same two bits, as i & 6 is 6 for i = 7 and 6.
        // Pair 01 still counts as background for priority and collisions.
        const int bits = multi ? data >> (i & 6) & 3 : data >> i & 1;
        ring_[in_] = {colours[bits], bits >= (multi ? 2 : 1)};
        in_ = (in_ + 1) % 28;
    }
}

void PlainChip::gAccess() {
    if (!display_) {
        const int idle = ram_[bank_ + (registers_[0x11] & 0x40 ? 0x39FF : 0x3FFF)];
        const bool black = mode_ == 1 || mode_ == 3 || mode_ >= 6;
        return push(idle, mode_ == 5 || mode_ == 7, {black ? 0 : kBackground, 0, 0, 0});
    }
    const int v = video_.at(vmli_);
    const int c = colour_.at(vmli_);
    const int glyph = ram_[chars_ + v * 8 + rc_];
    const int address = bitmap_ + vc_ * 8 + rc_;
    // Multicolour text is decided cell by cell: colour $D has bit 3 set and gives pairs with
    // colour 5, while colour 2 falls back to plain text.
    switch (mode_ == 4 && !(c & 8) ? 0 : mode_) {
        case 0: push(glyph, false, {kBackground, c & 15}); break;
        case 1: push(ram_[address], false, {v & 15, v >> 4}); break;
        case 2: push(glyph, false, {kBackground | c >> 6, c & 15}); break;
        case 4: push(glyph, true, {kBackground, kBackground | 1, kBackground | 2, c & 7}); break;
        case 5: push(ram_[address], true, {kBackground, v >> 4, v & 15, c & 15}); break;
        case 6: push(ram_[(chars_ + (v & 63) * 8 + rc_) & 0xF9FF], false, {}); break;
        default: push(ram_[address & 0xF9FF], mode_ == 7, {}); break;
    }
    vc_ = (vc_ + 1) & 0x3FF;
    ++vmli_;
}

int PlainChip::Sprite::nextPixel(int xCoord) {
    if (!visible || !hasData) return 0;
    const auto rewind = [this] {
        shift = multi ? 6 : 7;
        mask = multi ? 0xC0 : 0x80;
    };
    if (xCoord == x) {
        running = true;
        byte = 0;
        rewind();
    }
    if (!running) return 0;

    // When multi changes within a sprite, shift and mask drift apart. From mask $C0 and shift 6,
    // single steps end at mask 1 and shift -1, which becomes 31 here and yields 0.
    const int bits = (data[byte] & mask) >> (shift & 31);
    const int pixel = multi ? pairs[bits & 3] : bits == 1 ? colour : 0;
    if (xExpand && !std::exchange(xFlip, !xFlip)) return pixel;
    if (multi && !std::exchange(multiFlip, !multiFlip)) return pixel;
    shift -= multi ? 2 : 1;
    mask >>= multi ? 2 : 1;
    if (mask == 0) {
        rewind();
        byte = (byte + 1) % 3;
        // After three bytes the sprite stays silent until spriteFetch delivers again, so moving
        // its X cannot show the same data twice.
        running = hasData = byte != 0;
    }
    return pixel;
}

void PlainChip::outputPixel(bool window) {
    if (x_ == right_) main_ = true;
    if (x_ == left_) {
        checkVerticalBorder();
        if (!vertical_) main_ = false;
    }

    int first = 0, winner = 0, spriteColour = 0;
    // Runs downwards so that the lowest number wins. Sprites 5, 3 and 0 on one dot add $28 and
    // then $21, together $29. Covered sprites must be asked too, as nextPixel advances them.
    for (int n = 7; n >= 0; --n) {
        const int pixel = sprites_[n].nextPixel(x_);
        if (!(pixel & 0x80)) continue;
        winner = 1 << n;
        spriteColour = pixel & 15;
        if (first) spriteHits_ |= first | winner;
        if (!first) first = winner;
    }

    const Pixel entry = ring_[out_];
    if (window) out_ = (out_ + 1) % 28;
    if (entry.foreground) backgroundHits_ |= winner;
    const int colour = entry.colour & kBackground ? registers_[0x21 + (entry.colour & 3)] : entry.colour;
    const bool front = !(registers_[0x1B] & winner);
    const bool spriteShows = winner && (front || !entry.foreground);

    const int at = line_ * kStride + (x_ >= firstX() ? x_ - firstX() : x_ + 103);
    const auto put = [&](int plane, int value) {
        if (plane == 0 || layered) planes[plane * kPlane + at] = value;
    };
    const auto putGraphics = [&](bool foreground, int value) {
        // Beneath a foreground dot the background layer repeats the last background colour, so it
        // has no holes.
        if (!foreground && layered) lastBackground_ = value;
        put(0, value);
        put(1, lastBackground_);
        put(3, foreground ? value : 16);
    };
    putGraphics(entry.foreground, colour);
    if (spriteShows) {
        put(0, spriteColour);
        put(front ? 4 : 2, spriteColour);
    }
    // The border replaces the composite and the graphics layers, while the sprite layers written
    // above keep what it hides.
    if (main_ || vertical_) {
        putGraphics(false, registers_[0x20]);
    } else if (!window && !spriteShows) {
        putGraphics(false, registers_[0x21]);
    }
    x_ = x_ >= (ntsc_ ? 511 : 503) ? 0 : x_ + 1;
}

}  // namespace zelk::test
