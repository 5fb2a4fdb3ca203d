/*
 * Draws frames with a RenderWindow into an 800 by 600 window and reads them back as pixels. A test
 * calls start once, fills frames, by supply or by hand, and then calls render, which needs the
 * renderer that start has made.
 */
#pragma once

#include <optional>

#include "display/render_window.hpp"
#include "host/keyboard/keyboard_manager.hpp"
#include "support/virtual_display.hpp"

namespace zelk::test {

/// A renderer with a window but no machine, driven from this thread.
struct BareRenderer {
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    void start(bool stereo) {
        renderer.emplace(window, stereo, false, keyboard, texts);
        renderer->InitDevice();
    }

    /// A black picture whose left half has that colour.
    void supply(uint32_t colour) {
        const auto picture = std::make_shared<ScreenTextureBuffer>(400, 2);
        for (int i = 0; i < 800; ++i) picture->GetData()[i] = i % 400 < 200 ? colour : 0;
        picture->frameNumber = frames.picture ? frames.picture->frameNumber + 1 : 1;
        frames.picture = picture;
    }

    Image render(RenderEye eye = RenderEye::Left) {
        renderer->Render(eye, frames);
        Image image{kWidth, kHeight, std::vector<uint32_t>(kWidth * kHeight)};
        renderer->picture(eye).readPixels(image.pixels);
        return image;
    }

    VirtualDisplay display;
    Texts texts{"en"};
    platform::Window window{"renderer", {0, 0, kWidth, kHeight}, false};
    KeyboardManager keyboard{0};
    // Declared after the window, texts and keyboard that it is built from, so that it is destroyed
    // before them.
    std::optional<RenderWindow> renderer;
    Frames frames;
};

}  // namespace zelk::test
