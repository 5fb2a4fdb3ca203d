/*
 * Draws with a bare renderer, without a window around it, and compares whole pictures. One test
 * measures how far apart the two eyes see an edge at several depths. The other makes one change
 * after another and checks that drawing from what the renderer has kept gives the same picture as
 * drawing from scratch.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "display/bare_renderer.hpp"
#include "display/view_store.hpp"

namespace zelk {
namespace {

using test::Image;

struct RendererTest : testing::Test, test::BareRenderer {};

TEST_F(RendererTest, EyesMeetAtTheScreenPlaneAndCrossInFrontOfIt) {
    start(true);
    renderer->setShowModels(false);
    renderer->setStereoParameters({.eyeDistance = 2, .viewerDistance = 40, .strength = 100, .scale = 20});
    supply(0xFFFFFF);
    const auto edgeFor = [&](RenderEye eye) {
        const Image row = render(eye).crop(0, kHeight / 2, kWidth, 1);
        // Searches from the right, so the result is the column just past the last white pixel, or
        // 0 if the row has none.
        return static_cast<int>(row.pixels.rend() - std::find(row.pixels.rbegin(), row.pixels.rend(), 0xFFFFFFu));
    };

    // Each eye is sheared by a tenth of half the width, times (depth - 2) / depth.
    for (const auto& [depth, parallax] : {std::pair(1.0f, -80), {2.0f, 0}, {4.0f, 40}}) {
        // The view adds 1 to the translation, and the screen lies 0.18 nearer than the origin. At
        // depth 1 the eyes shift by 40 pixels in opposite directions, which makes 80. At depth 4
        // they shift by 20 the other way.
        renderer->world().translation.z = depth - 1 + 0.18f;
        EXPECT_NEAR(edgeFor(RenderEye::Right) - edgeFor(RenderEye::Left), parallax, 1) << depth;
    }
}

TEST_F(RendererTest, KeptDeskLooksLikeOneDrawnAfresh) {
    start(false);
    // The desk's own camera, so that the models and the screen are both in view.
    renderer->world() = ViewStore(0, false)[ViewModes::Models2D].world;
    supply(0xFF0000);
    Image before = render();

    // The order matters, as each change is compared with the picture the earlier ones left and has
    // to be visible in it.
    const std::function<void()> changes[] = {
        [&] { supply(0x00FF00); },
        [&] { keyboard.SetCbmKeyState(keyDesc.back().code, true); },
        [&] {
            renderer->setMousePosition({371, 472});
        },
        [&] { renderer->Notify(ZELK_INFO_MOTOR, true); },
        [&] { renderer->toggleHelp(); },
        [&] { renderer->toggleHelp(); },
        [&] { renderer->world().rotation.y += 0.5f; },
        [&] { supply(0x0000FF); },
        [&] { renderer->setShowModels(false); },
        [&] { renderer->world() = {}; },  // the screen fills the view
        [&] { renderer->toggleHelp(); },
        [&] { renderer->toggleHelp(); },
        [&] { supply(0xFF00FF); },
        [&] { renderer->world().translation.x = 0.2f; },
    };
    for (const auto& change : changes) {
        change();
        const Image after = render();
        // The distance from the start of the array is the number of the change, for the failure
        // message.
        EXPECT_FALSE(after == before) << &change - changes;
        EXPECT_TRUE(render() == after) << &change - changes;
        // Makes the renderer drop what it has kept, so the next picture is drawn afresh and must
        // equal the one before.
        renderer->Resize(-1);
        EXPECT_TRUE(render() == after) << &change - changes;
        before = after;
    }
}

}  // namespace
}  // namespace zelk
