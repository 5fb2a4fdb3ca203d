#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace zelk::test {

/// The video chip's rules at their plainest: one pixel after another, a true ring for the delay line, every step in
/// every half-cycle. It shares nothing with the library, and is what the library's shortcuts are measured against.
class PlainChip {
public:
    static constexpr int kStride = 520;
    static constexpr int kPlane = kStride * 312;

    /// As after a reset with the memories attached.
    PlainChip(bool ntsc, std::span<const uint8_t> ram, std::span<const uint8_t> colourRam);

    void clock();
    void write(int index, int value);
    /// Only the registers that the chip itself changes: $11, $12, $19, $1E and $1F.
    int read(int index);
    void setBank(int bank);
    void setNtsc(bool ntsc);
    /// At the end of a line, and when a state is loaded.
    void applyMode();

    bool irq() const { return requests_ & 0x80; }
    bool busClaimed() const { return ba_; }
    int line() const { return line_; }

    bool layered = false;
    std::vector<uint8_t> planes = std::vector<uint8_t>(5 * kPlane);
    /// Called where the render screen gets the finished line, and the finished frame.
    std::function<void()> onLine, onFrameEnd;

private:
    struct Pixel {
        int colour = 0;  // with bit 7, a background register
        bool foreground = false;
    };
    struct Sprite {
        int x = 0, y = 0, colour = 0, mc = 0, mcBase = 0, base = 0, byte = 0, mask = 0, shift = 0;
        std::array<int, 4> pairs = {0, 0x80, 0x80, 0x80};
        std::array<int, 3> data{};
        bool dma = false, visible = false, hasData = false, running = false, multi = false, xExpand = false;
        bool xFlip = false, yFlip = false, multiFlip = false, cleared = false;

        int nextPixel(int xCoord);
    };

    void firstHalf(int cycle);
    void spriteSteps(int cycle);
    void spriteFetch();
    void setBa(bool claimed);
    void compareLine();
    void evaluateBadLine();
    void checkVerticalBorder();
    void request(int sources);
    void cAccess();
    void gAccess();
    void push(int data, bool multi, const std::array<int, 4>& colours);
    void outputPixel(bool window);
    void endLine();
    int firstX() const { return ntsc_ ? 404 : 396; }

    std::span<const uint8_t> ram_, colourRam_;
    bool ntsc_;
    std::array<int, 64> registers_{};
    int line_ = -1, half_ = 0, x_, compare_ = 0, requests_ = 0, baCount_ = 0;
    int vc_ = 0, vcBase_ = 0, rc_ = 0, vmli_ = 0, mode_ = 0, yScroll_ = 3;
    int top_ = 51, bottom_ = 251, left_ = 24, right_ = 344;
    int bank_ = 0, screen_ = 0x400, chars_ = 0x1000, bitmap_ = 0x2000;
    int spriteHits_ = 0, backgroundHits_ = 0, lastBackground_ = 0, in_ = 0, out_ = 0;
    bool den_ = true, denIn30_ = false, bad_ = false, display_ = false, ba_ = false, frameDone_ = false;
    bool vertical_ = true, main_ = true;
    std::array<int, 40> video_{}, colour_{};
    std::array<Pixel, 28> ring_{};
    std::array<Sprite, 8> sprites_{};
};

}  // namespace zelk::test
