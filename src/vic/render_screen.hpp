#pragma once

#include <cstdint>

#include "framework/palette.hpp"

namespace zelk {

/// The bytes of one plane of colour indices. The planes of a frame lie one after another.
inline constexpr int kPlaneSize = kPlaneStride * kPlaneLines;

/// In a layer plane: nothing is drawn here.
inline constexpr uint8_t kNoPixel = 16;

/// Where the video chip's lines and frames go. The calls may let go of the machine lock, and may call the chip.
class IRenderScreen {
public:
    /// After every frameEnd, and once when the screen is installed.
    virtual void frameStart() = 0;
    /// A finished line of the composite picture, overlays included: `width` colour indices.
    /// `line` is below kPlaneLines, but can be beyond the height of a frame in which the video standard changed.
    virtual void frameLine(int line, int width, uint8_t* row) = 0;
    /// `planes` is the first of the four layers: background, sprites behind, foreground, sprites in front.
    /// They are drawn only in the stereo render mode.
    virtual void frameEnd(int width, int height, int stride, uint8_t* planes) = 0;

    virtual ~IRenderScreen() = default;
};

class NullRender final : public IRenderScreen {
public:
    void frameStart() override {}
    void frameLine(int, int, uint8_t*) override {}
    void frameEnd(int, int, int, uint8_t*) override {}
};

/// The screen of a computer that has just been started. It forwards to an inner screen, if it is given one.
class DummyRenderScreen : public IRenderScreen {
public:
    explicit DummyRenderScreen(IRenderScreen* inner = nullptr) : inner_(inner) {}

    void frameStart() override {
        if (inner_) inner_->frameStart();
    }
    void frameLine(int line, int width, uint8_t* row) override {
        if (inner_) inner_->frameLine(line, width, row);
    }
    void frameEnd(int width, int height, int stride, uint8_t* planes) override {
        if (inner_) inner_->frameEnd(width, height, stride, planes);
    }

private:
    IRenderScreen* inner_;
};

}  // namespace zelk
