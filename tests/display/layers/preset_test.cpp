/*
 * Checks that layer presets survive a trip through a text file and that odd files or paths do no
 * harm. The tests write a file by hand, read it into the layers of a LayerEditor and a
 * WorldPlacement, and compare the groups, camera and layout that come out. Since the layers belong
 * to the editor, one test can go on to edit what it has loaded. Sections in the text open with ">"
 * and a name and close with "<", and they nest.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "display/layers/layer_editor.hpp"
#include "display/layers/layer_mesh.hpp"
#include "display/layers/layer_preset.hpp"
#include "support/support.hpp"

namespace zelk {
namespace {

using testing::HasSubstr;
using testing::Not;

class LayerPresetTest : public testing::Test {
protected:
    // A failed assertion in here ends this helper but not the test that called it, which then goes
    // on with whatever was read.
    void load(const std::string& text) {
        test::writeText(path, text);
        ASSERT_TRUE(readPreset(path, layers, world));
    }

    test::TempDir folder;
    std::string path = folder.file("scene.z3d");
    LayerEditor editor;
    // Refers into the editor, so it has to be declared after it, just as path comes after folder.
    Layers& layers = editor.layers();
    WorldPlacement world;
};

TEST_F(LayerPresetTest, FileIsReadKeyByKeyAndWrittenBackWithWhatElseItHolds) {
    load(
        "Author=me\n>WorldRotation\ny=0.5\n<\n>WorldTranslation\nx=1\nz=-2.25\n<\n"
        ">Layers\n>Layer2\nCount=1\ntransColor1=6\ntransColor2=14\nStale=1\n>Transform0\n"
        "Left=1\nTop=4\nRight=3\nBottom=2\nxRot=5\nyRot=6\nzRot=7\nxTranspose=8\nyTranspose=9\nzTranspose=-10\n"
        "zExpand=11\nxScale1=0.5\nxScale2=1.5\nyScale1=2\nyScale2=2.5\nname=Tree = green\n<\n<\n<\n");
    ASSERT_TRUE(writePreset(path, layers, world));
    EXPECT_THAT(test::readText(path),
                AllOf(HasSubstr("Author=me"), HasSubstr("LayerCount=4"), Not(HasSubstr("Stale"))));

    Layers again;
    // Starts at nines so that the zeros for axes the file never named, such as rotation x, cannot
    // be leftovers.
    WorldPlacement view{{9, 9, 9}, {9, 9, 9}};
    ASSERT_TRUE(readPreset(path, again, view));
    EXPECT_EQ(view.rotation, glm::vec3(0, 0.5f, 0));
    EXPECT_EQ(view.translation, glm::vec3(1, 0, -2.25f));
    // The rectangle is in the order left, top, right, bottom, and the name keeps the "=" it
    // contains, as a line is split at its first one.
    const LayerTransformGroup tree{{1, 4, 3, 2}, 5, 6, 7, 8, 9, -10, 11, 0.5f, 1.5f, 2, 2.5f, "Tree = green"};
    EXPECT_EQ(again[2].groups(), std::vector{tree});
    EXPECT_EQ(std::pair(again[2].getTransColor1(), again[2].getTransColor2()), std::pair(6, 14));
    EXPECT_EQ(again[2].layout().surfacesOfRow(2)[1], 1);
}

TEST_F(LayerPresetTest, WhatAFileLeavesOut) {
    // One group in each layer beforehand tells a layer that was loaded from one that was left as
    // it was.
    for (LayerTransformGroups& layer : layers) layer.addTransformGroup(kWholeLayer);
    load("LayerCount=2\n>Layers\n>Layer0\nIndex=3\nCount=2\n>Transform0\nTop=5\nBottom=9\n<\n<\n>Layer2\n<\n<\n");

    const LayerTransformGroup missing{.rect = {}, .xScale1 = 0, .xScale2 = 0, .yScale1 = 0, .yScale2 = 0};
    // The upper edge is the greater number, so Top=5 and Bottom=9 come out swapped. A group with a
    // section keeps the defaults of the struct for scales it lacks, whereas one that is counted
    // but has no section gets zeros.
    EXPECT_EQ(layers[0].groups(), (std::vector{{.rect = {0, 9, 0, 5}}, missing}));
    // Layers lie 0.025 apart, so Index=3 puts the first layer at 3 * -0.025 = -0.075.
    EXPECT_FLOAT_EQ(layers[0].layout().surface(0).at({0, 0}).z, -0.075f) << "renumbered";
    EXPECT_EQ(layers[1].getTransformGroupCount(), 1) << "without a section";
    EXPECT_EQ(layers[2].getTransformGroupCount(), 1) << "beyond the count";
}

TEST_F(LayerPresetTest, WildValuesAreTamed) {
    load(
        "LayerCount=99\n>WorldRotation\nx=nan\ny=1e300\n<\n>Layers\n>Layer1\nCount=-1\n<\n"
        ">Layer0\nIndex=-7\nCount=2147483647\n>Transform0\nLeft=2147483647\nRight=-5\nTop=-2147483647\nBottom=999\n"
        "xRot=-1\nyRot=720\nxTranspose=2147483647\nzTranspose=-2147483647\nzExpand=2147483647\n"
        "xScale1=nan\nxScale2=1e30\nyScale1=-1e30\nname=" +
        std::string(99, 'n') + "\n<\n<\n<\n");
    EXPECT_EQ(world.rotation, glm::vec3(0));
    ASSERT_EQ(layers[0].getTransformGroupCount(), LayerTransformGroups::kMaxGroups);
    const LayerTransformGroup& group = layers[0].groups()[0];
    // Left and Right are out of range and the wrong way round, as are Top and Bottom, and still
    // end as the whole layer.
    EXPECT_EQ(group.rect, kWholeLayer);
    EXPECT_EQ(std::tuple(group.xRot, group.yRot, group.name.size()), std::tuple(0, 359, 31u));

    LayerMesh mesh;
    mesh.build(std::vector<uint8_t>(kLayerWidth * kLayerHeight), layers[0].layout(), {});
    ASSERT_FALSE(mesh.blocks.vertices.empty());
    // One sum is enough, because a NaN or an infinity in a coordinate keeps the sum from being
    // finite.
    for (const auto& [point, colour] : mesh.blocks.vertices) EXPECT_TRUE(std::isfinite(point.x + point.y + point.z));

    editor.editLayer(0);
    editor.setEditMode(EditMode::TranslateX);
    editor.editValueUp();
    // The group is a reference into the editor's own layers, so it shows the edit. A step up from
    // the largest int ends at the limit of 999 instead of overflowing.
    EXPECT_EQ(group.xTranspose, 999);
    editor.addTransformGroup();
    EXPECT_EQ(layers[0].getTransformGroupCount(), LayerTransformGroups::kMaxGroups) << "more would be lost on loading";
}

TEST_F(LayerPresetTest, UnusablePathsFail) {
    // An empty path, a directory, and a file in a directory that does not exist.
    for (const std::string& unusable : {std::string(), folder.path(), folder.file("no/such.z3d")}) {
        EXPECT_FALSE(writePreset(unusable, layers, world)) << unusable;
        EXPECT_FALSE(readPreset(unusable, layers, world)) << unusable;
    }
}

}  // namespace
}  // namespace zelk
