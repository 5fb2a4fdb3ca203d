/*
 * Checks that menu entries changed with keys reach both the text on the screen and the renderer
 * behind it. Keys go straight to OnScreenMenu, which rewrites its lines in the RenderWindow and
 * passes the values on, so no window thread or running computer is needed. The renderer has to
 * have its device and a view before the menu fills its lines.
 */
#include <gtest/gtest.h>

#include "display/frame_hand_over.hpp"
#include "display/on_screen_menu.hpp"
#include "display/render_window.hpp"
#include "display/view_switcher.hpp"
#include "host/keyboard/keyboard_manager.hpp"
#include "platform/keys/virtual_keys.hpp"
#include "support/virtual_display.hpp"

namespace zelk {
namespace {

namespace vk = platform::vk;

// Positions in menuLines(), counted from zero. They move when entries are added above them.
constexpr int kDpiLine = 6;
constexpr int kSpeedLine = 8;

/// The menu of a window that opens at 820 x 600 pixels, as the 3D window does.
struct MenuTest : testing::Test {
    MenuTest() {
        renderer.InitDevice();
        views.switchToViewMode(ViewModes::Screen2D);
        menu.updateMenuItems();
    }

    void press(int key, int times = 1) {
        for (int i = 0; i < times; ++i) menu.keyDown(key);
    }

    // Comes first, because the window below needs a display to open on. The others follow in the
    // order in which they refer to each other.
    test::VirtualDisplay display;
    Texts texts{"en"};
    platform::Window window{"menu", {0, 0, 820, 600}, false};
    KeyboardManager keyboard{0};
    RenderWindow renderer{window, true, false, keyboard, texts};
    FrameHandOver frames;
    WindowOptions options{.stereo = true};
    ViewSwitcher views{renderer, frames, options};
    OnScreenMenu menu{renderer, views, texts, options, {820, 600}};
};

TEST_F(MenuTest, ScreenSizeInInchesIsTheWindowsFromTheFirstFrame) {
    // 820 pixels at 96 per inch are 8.54 inches or 21.7 centimetres.
    EXPECT_EQ(renderer.menuLines().at(kDpiLine), "DPI 96.0 (Width: 8.5\" (21.7cm))");
    EXPECT_FLOAT_EQ(renderer.stereoParameters().screenWidth, 820 / 96.0f);
    EXPECT_FLOAT_EQ(renderer.stereoParameters().screenHeight, 600 / 96.0f);

    menu.toggle();
    press(vk::kDown, kDpiLine - 1);
    press(vk::kRight);
    EXPECT_EQ(renderer.menuLines().at(kDpiLine), "DPI 96.5 (Width: 8.5\" (21.6cm))");
    EXPECT_FLOAT_EQ(renderer.stereoParameters().screenWidth, 820 / 96.5f);

    menu.setClientSize({400, 300});
    // 400 / 96.5 is 4.15 inches, printed as 4.1, and 10.5 centimetres.
    EXPECT_EQ(renderer.menuLines().at(kDpiLine), "DPI 96.5 (Width: 4.1\" (10.5cm))") << "the DPI stays";
    EXPECT_FLOAT_EQ(renderer.stereoParameters().screenHeight, 300 / 96.5f);
}

TEST_F(MenuTest, MouseSpeedGoesToTheRendererToo) {
    menu.toggle();
    press(vk::kDown, kSpeedLine - 2);  // past a header
    press(vk::kRight, 5);
    EXPECT_EQ(renderer.menuLines().at(kSpeedLine), "Speed 1.5");
    EXPECT_FLOAT_EQ(renderer.mouseSpeed(), 1.5f);
    press(vk::kLeft, 20);
    // Twenty steps down are far more than the five up to 1.5, so the value has stopped at its
    // lower limit.
    EXPECT_FLOAT_EQ(renderer.mouseSpeed(), 0.2f);
}

}  // namespace
}  // namespace zelk
