/*
 * Checks what the layered 3D view shows, pixel by pixel, for a program that puts known colours on
 * four layers. The camera is stored in the settings before a window opens, and seenAt repeats the
 * projection by hand to find the pixel where a point of a layer must appear. Other tests build a
 * group with keys, save and load it, and change the view while the machine stands still. Pictures
 * are compared after they have stopped changing, since the window draws on its own time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "display/windowed_computer.hpp"

namespace zelk::test {
namespace {

using testing::HasSubstr;

constexpr uint32_t kBlue = 0x0000AA, kLightBlue = 0x0088FF, kWhite = 0xFFFFFF, kRed = 0x880000, kGreen = 0x00CC55;

class LayerViewTest : public testing::Test, public WindowedComputer {
protected:
    // The program is chosen here, before a test opens its window or starts the clock.
    LayerViewTest() : WindowedComputer(programPath("four_layers.rom")) { computer.setRenderMode(true); }

    /// Seen so far from the side, the next layer lies eight pixels further along.
    static constexpr double kYaw = 1;
    static constexpr double kDistance = 2.75;

    // Has to run before the window opens. Everything but RotY and TransZ is set to zero, because
    // seenAt leaves those out of its sums. The view adds 1 to TransZ, so 1.75 is stored for a
    // distance of 2.75.
    void lookFromTheSide() {
        for (const char* name : {"Screen3DMono", "Edit3DMono"}) {
            auto view = settings.createContext(name);
            for (const char* key : {"RotX", "TransX", "TransY"}) view.writeFloat(key, 0);
            view.writeFloat("RotY", kYaw);
            view.writeFloat("TransZ", kDistance - 1);
        }
    }

    /// What is seen where the front of a layer has that sprite coordinate and raster line.
    uint32_t seenAt(const Image& image, int layer, double spriteX, double line) const {
        const double x = (spriteX + 17 - 200) * 0.005, y = (31 + 125 - line) * 0.005, z = -0.025 * layer;
        const double depth = kDistance + z * std::cos(kYaw) - x * std::sin(kYaw);
        // The view is 30 degrees high, so half the window's height spans the tangent of 15 degrees
        // at a depth of 1.
        const double scale = kWindowHeight / 2 / std::tan(M_PI / 12) / depth;
        return image.at(static_cast<int>(kWindowWidth / 2 + scale * (x * std::cos(kYaw) + z * std::sin(kYaw))),
                        static_cast<int>(kWindowHeight / 2 - scale * y));
    }

    // More than a hundred pixels are wanted, so a few stray ones do not count.
    bool shows(uint32_t colour) const {
        return eventually([&] { return shown().count(colour) > 100; });
    }

    /// A picture with that colour which has stopped changing.
    Image settled(uint32_t colour) {
        EXPECT_TRUE(shows(colour));
        Image image;
        // exchange hands back the previous picture while the new one takes its place, so two
        // pictures at least 250,000 cycles apart are compared. The first round compares with an
        // empty image and cannot succeed.
        EXPECT_TRUE(eventually([&] { return runsFor(250'000) && std::exchange(image, shown()) == image; }));
        return image;
    }

    void expectTheScene(bool ntsc) {
        clock.setNTSC(computer, {}, ntsc);
        lookFromTheSide();
        open(DisplayMode::Screen3D);
        clock.startSystemClock();
        // Green is waited for because it comes from the running program, not from the state in
        // which the machine starts.
        const Image image = settled(kGreen);

        // Just inside both ends of each front, which at any other depth would be missed.
        const std::tuple<int, int, int, int, uint32_t> fronts[] = {
            {0, -17, 383, 80, kLightBlue}, {0, 24, 344, 80, kBlue},  {1, 204, 228, 125, kGreen},
            {2, 24, 344, 160, kWhite},     {3, 124, 148, 125, kRed}, {3, 124, 148, 137, kRed}};
        // Three pixels inside an end is less than the step of nearly eight to the next layer, so a
        // front at the wrong depth fails at one end. The first row spans the full width: -17 and
        // 383 become -200 and 200 pixels from the centre.
        for (const auto& [layer, from, to, line, colour] : fronts) {
            EXPECT_EQ(seenAt(image, layer, from + 3, line), colour) << layer << " in line " << line;
            EXPECT_EQ(seenAt(image, layer, to - 3, line), colour) << layer << " in line " << line;
        }
        EXPECT_EQ(seenAt(image, 2, 216, 137), kWhite) << "the text hides the green sprite";
        EXPECT_EQ(seenAt(image, 0, 180, 260), kLightBlue);
        EXPECT_EQ(seenAt(image, 0, 180, 275), ntsc ? 0 : kLightBlue);
    }

    std::string preset = folder.file("scene.z3d");
};

TEST_F(LayerViewTest, BlocksHaveTheirColoursAndDepthsInPal) {
    expectTheScene(false);
}

TEST_F(LayerViewTest, BlocksHaveTheirColoursAndDepthsInNtsc) {
    expectTheScene(true);
}

TEST_F(LayerViewTest, GroupMadeWithKeysIsTheSameAfterSavingAndLoading) {
    // The inverse of kRed: 0xFFFFFF - 0x880000 = 0x77FFFF.
    constexpr uint32_t kSelectedRed = 0x77FFFF;
    open(DisplayMode::Screen3D);
    clock.startSystemClock();
    const Image flat = settled(kGreen);
    // The load fails, yet it names the file that leaving the editor will write.
    EXPECT_FALSE(window->LoadPreset(preset)) << "it is yet to be written";

    // F9 enters the editor. Further on, 44 is typed for the rotation about z and the equals key
    // raises it to 45.
    input("key F9 shift+Next a Insert shift+Right Up shift+z 4 4 Return equal");
    ASSERT_TRUE(shows(kSelectedRed));
    input("key F9");
    // Leaving the editor writes the preset, so the file is read after the view has changed.
    ASSERT_TRUE(eventually([&] { return window->GetViewMode() == DisplayMode::Screen2DModel; }));
    const std::string saved = readText(preset);
    // The carriage return ends the number, so Left=10 would not match.
    EXPECT_THAT(saved, AllOf(HasSubstr("zRot=45"), HasSubstr("Left=1\r"), HasSubstr("Bottom=1\r")));
    window->SetViewMode(DisplayMode::Screen3D);
    const Image turned = settled(kGreen);
    EXPECT_FALSE(turned == flat);

    // A new window knows nothing of the group, so the turned picture can come from the file alone.
    open(DisplayMode::Screen2D);
    EXPECT_TRUE(window->LoadPreset(preset));
    window->SetViewMode(DisplayMode::Screen3D);
    EXPECT_TRUE(eventually([&] { return shown() == turned; }));
    EXPECT_TRUE(window->SavePreset(folder.file("copy.z3d")));
    EXPECT_EQ(readText(folder.file("copy.z3d")), saved);
    EXPECT_FALSE(window->SavePreset(folder.path()));
}

TEST_F(LayerViewTest, MenuAndPresetChangeWhatAStoppedMachineShows) {
    open(DisplayMode::Screen3D);
    clock.startSystemClock();
    ASSERT_TRUE(shows(kGreen));
    // From here on no new frames arrive, and the window has to redraw the last one with the
    // changed settings.
    clock.stopSystemClock();

    // Close up to the top left corner of the red sprite, which Smooth cuts off.
    writeText(preset,
              ">WorldRotation\nx=0\ny=0\n<\n>WorldTranslation\nx=0.295\ny=-0.175\nz=-0.825\n<\n"
              ">Layers\n>Layer0\ntransColor2=6\n<\n<\n");
    EXPECT_TRUE(window->LoadPreset(preset));
    const auto cornerBecomes = [&](uint32_t colour) {
        // The first pixel lies inside the sprite and shows that the camera has arrived. The second
        // lies in the corner, where smoothing makes the difference.
        return eventually([&] { return shownAt(500, 400) == kRed && shownAt(414, 304) == colour; });
    };
    EXPECT_TRUE(cornerBecomes(0)) << "the blue behind it is transparent";
    // Seven steps down reach Smooth, Right switches it off, and the second F12 closes the menu.
    input("key F12 Down Down Down Down Down Down Down Right F12");
    EXPECT_TRUE(cornerBecomes(kRed));
}

TEST_F(LayerViewTest, EnteringTheEditorLeavesTheCameraOfTheLayerViewAlone) {
    lookFromTheSide();
    open(DisplayMode::Screen2DModel);
    window->SetViewMode(DisplayMode::Screen3DEdit);
    // Closing stores the cameras, so the settings are read afterwards. With the window gone,
    // saving a preset fails.
    window->Dispose();
    EXPECT_EQ(settings.getContext("Screen3DMono").value().readFloat("RotY"), kYaw);
    EXPECT_FALSE(window->SavePreset(preset));
}

}  // namespace
}  // namespace zelk::test
