#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vic/border.hpp"
#include "vic/delay_line.hpp"
#include "vic/raster.hpp"
#include "vic/render_screen.hpp"
#include "vic/sprite_unit.hpp"

namespace zelk::vic {

enum class Plane : uint8_t { Composite, Background, SpritesBehind, Foreground, SpritesInFront };

/// The sprites that have touched another, and those that have touched the foreground, since each set was last read.
struct Collisions {
    uint8_t sprite = 0;
    uint8_t background = 0;
};

/// Puts border, graphics and sprites together in the planes, and finds the collisions.
///
/// The chip makes four pixels in every half-cycle. Here they are drawn late, in spans as long as possible, which
/// gives the same as long as the owner keeps one rule: call outputPixels before changing anything that a pixel
/// depends on, and before looking at anything that a pixel changes.
class PixelOutput : Pinned {
public:
    PixelOutput(TraceContext& trace, const Raster& raster, const Registers& registers, Border& border,
                DelayLine& delayLine, SpriteUnit& sprites);

    /// Draws the current line as far as the start of a half-cycle.
    void outputPixels(int halfCycle);
    /// The same a pixel at a time, with all that the screen trace and the log say about them.
    void outputWatchedPixels(int halfCycle);
    bool isBehind(int halfCycle) const { return drawn_ < halfCycle * kPixelsPerHalfCycle; }

    void startLine();
    /// Sprites draw only their opaque pixels, so their layers are emptied between frames.
    void clearSpriteLayers();
    void setLayered(bool layered) { layered_ = layered; }

    std::span<uint8_t, kPlaneSize> plane(Plane which) {
        return std::span<uint8_t, kPlaneSize>(&planes_[static_cast<size_t>(which) * kPlaneSize], kPlaneSize);
    }
    /// The current line of the composite plane.
    std::span<uint8_t, kPlaneStride> row();

    Collisions& collisions() { return collisions_; }

    void describeState(StateArchive& state);
    /// After a load, when all before `halfCycle` counts as drawn.
    void resumeAt(int halfCycle) { drawn_ = halfCycle * kPixelsPerHalfCycle; }

private:
    /// Neighbouring pixels among which neither the border nor the graphics window opens or closes.
    struct Span {
        int x;
        int count;
        uint8_t* picture;         // in the composite plane
        const uint8_t* graphics;  // null outside the window
        uint8_t heldPixel;        // what the delay line shows to the sprites meanwhile
        bool border;

        uint8_t graphicsAt(int offset) const { return graphics ? graphics[offset] : heldPixel; }
        uint8_t* in(Plane plane) const { return picture + static_cast<ptrdiff_t>(plane) * kPlaneSize; }
    };

    void outputPlainPixels(int halfCycle);
    void fillBorderSpan(int end);
    // These two are inlined in the loops that draw the spans: as calls they made the host slower.
    [[gnu::always_inline]] inline int spanLength(int end) const;
    Span takeSpan(int count);
    /// The same without the held pixel, which only sprites and layers look at.
    [[gnu::always_inline]] inline Span takePlainSpan(int count);
    void draw(const Span& span, bool recorded);
    void drawGraphics(const Span& span) const;
    bool drawSprites(const Span& span, bool recorded);
    void drawSprite(Sprite& sprite, const Span& span, bool recorded);
    void writeGraphicsLayers(const Span& span, bool hasSprites);
    void splitIntoLayers(const Span& span, const uint8_t* pixels);

    TraceContext& trace_;
    const Raster& raster_;
    const Registers& registers_;
    Border& border_;
    DelayLine& delayLine_;
    SpriteUnit& sprites_;

    int drawn_ = 0;  // pixels of this line
    int x_ = 0;      // of the next
    bool layered_ = false;
    uint8_t lastBackgroundColor_ = 0;
    Collisions collisions_;
    std::array<uint8_t, kPlaneStride> winners_{};  // for each pixel of a span, the bit of the sprite on top
    std::vector<uint8_t> planes_;
};

}  // namespace zelk::vic
