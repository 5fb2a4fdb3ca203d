/*
 * Drives the layer editor with key strokes written as words and checks the status lines and the
 * groups that result. Each test starts with a fresh editor that has no layer selected, so most
 * scripts begin with ^next. The steps of a table run on the same editor, and each one goes on from
 * the state that the one before left.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "display/layers/edit_keys.hpp"
#include "display/layers/edit_status.hpp"
#include "platform/keys/virtual_keys.hpp"

namespace zelk {
namespace {

namespace vk = platform::vk;
using testing::ElementsAre;

class LayerEditorTest : public testing::Test {
protected:
    /// Words are keys, by name or else letter by letter. A leading ^ holds Shift.
    void press(const std::string& keys) {
        static const std::map<std::string, int> kNamed = {
            {"next", vk::kPrior}, {"prev", vk::kNext},     {"left", vk::kLeft},  {"right", vk::kRight},
            {"up", vk::kUp},      {"down", vk::kDown},     {"add", vk::kInsert}, {"remove", vk::kDelete},
            {"ok", vk::kReturn},  {"cancel", vk::kEscape}, {"+", vk::kOemPlus},  {"-", vk::kOemMinus}};
        std::istringstream words(keys);
        for (std::string word; words >> word;) {
            const bool shift = word.starts_with('^');
            // The flag serves as the count: one character is erased when there is a ^, and none
            // otherwise.
            word.erase(0, shift);
            if (shift) sendEditKeyDown(editor, vk::kShift, true);
            // A named key becomes a word of one character, so the next loop sends it like a
            // letter. That loop reads the characters as unsigned, which keeps codes above 127
            // intact.
            if (kNamed.contains(word)) word = std::string(1, static_cast<char>(kNamed.at(word)));
            for (const uint8_t key : word) sendEditKeyDown(editor, key, shift);
            if (shift) sendEditKeyUp(editor, vk::kShift);
        }
    }

    EditStatus status() const { return formatEditStatus(editor, texts); }
    const LayerTransformGroup& group(int index = 0) const { return editor.layers()[0].groups().at(index); }

    Texts texts{"en"};
    LayerEditor editor;
};

TEST_F(LayerEditorTest, LayersGoRoundAndNoneTakesNoEdits) {
    press("A add right");
    EXPECT_THAT(status(), ElementsAre("LAYER[None] MODE[-] SEL[  0,  249,   0,  249]",
                                      "X 0 Y 0 Z 0  X 0° Y 0° Z 0°  ZE 0", "", ""));

    // The selection can be changed before there is a group, and the group added afterwards takes
    // it over.
    press("^prev ^prev right down add E");
    EXPECT_THAT(status(), ElementsAre("LAYER[Foreground] MODE[Expand Z] SEL[  0,  249,   1,  248]",
                                      "X 300 Y 375 Z -10  X 0° Y 0° Z 0°  ZE 5", "Group 1/1 Group 0", ""));
    press("^next ^next");
    EXPECT_EQ(editor.getEditLayer(), LayerEditor::kNoLayer);
}

TEST_F(LayerEditorTest, CornersPushEachOtherAndStopAtTheEdges) {
    press("^next add");
    // Plain arrows move the right and bottom edges, and arrows with Shift the left and top ones.
    // In the third step the left edge goes from 0 to 3 and pushes the right one from 2 to 3.
    const std::pair<const char*, PixelRect> steps[] = {
        {"left up ^left ^up", {0, 249, 0, 249}},
        {"right right down down", {0, 249, 2, 247}},
        {"^right ^right ^right ^down ^down ^down", {3, 246, 3, 246}},
        {"left up", {2, 247, 2, 247}},
        {"A right down", {0, 249, 399, 0}},
        {"A up left", {0, 249, 398, 1}},
        {"^A", {0, 249, 0, 249}},
    };
    for (const auto& [keys, rect] : steps) {
        press(keys);
        EXPECT_EQ(group().rect, rect) << keys;
    }
}

TEST_F(LayerEditorTest, ValuesKeepToTheirRanges) {
    using Group = LayerTransformGroup;
    press("^next add");
    // Turns wrap round, so one below 0 is 359, while moves stop at their ends. A typed number out
    // of range leaves the old value, and ok without a number sets 0. 4294967297 would be 1 if it
    // were cut to 32 bits. Typing allows a larger expansion than stepping, so + brings 150 down to
    // 99.
    const std::tuple<const char*, int Group::*, int> steps[] = {
        {"^X -", &Group::xRot, 359},
        {"+", &Group::xRot, 0},
        {"^Y 45 ok 360 ok", &Group::yRot, 45},
        {"^Z 7 cancel 9 ok +", &Group::zRot, 10},
        {"X 999 ok + 1000 ok", &Group::xTranspose, 999},
        {"Y ok -", &Group::yTranspose, 0},
        {"Z - -", &Group::zTranspose, -2},
        {"4294967297 ok", &Group::zTranspose, -2},
        {"E 150 ok 201 ok", &Group::zExpand, 150},
        {"+", &Group::zExpand, 99},
    };
    for (const auto& [keys, member, value] : steps) {
        press(keys);
        EXPECT_EQ(group().*member, value) << keys;
    }
    EXPECT_EQ(status()[1], "X 999 Y 0 Z -2  X 0° Y 45° Z 10°  ZE 99");
    press("^0");
    EXPECT_EQ(status()[1], "X 300 Y 375 Z 0  X 0° Y 0° Z 0°  ZE 5");
}

TEST_F(LayerEditorTest, TypedNumberIsShownAsItWillBeTaken) {
    // The digits outlive a change of mode: 45 typed without a mode reads as 45.0° for a turn, and
    // with one more 0 as 450 for a move.
    const std::pair<const char*, const char*> steps[] = {
        {"^next 45", "No edit mode selected"}, {"^X", "45.0°"}, {"X 0", "450"}, {"ok", ""}};
    for (const auto& [keys, line] : steps) {
        press(keys);
        EXPECT_EQ(status()[3], line) << keys;
    }
}

TEST_F(LayerEditorTest, SelectionFollowsTheSelectedGroup) {
    press("^next remove add add right add right next");
    EXPECT_EQ(status()[2], "Group 3/3 Group 2");
    // Removing the first group moves the last one from place 3 to 2, but its name stays.
    press("prev prev prev remove down");
    EXPECT_EQ(status()[2], "Group 2/2 Group 2");
    // The group was added at right edge 1, and then went one right and one down.
    EXPECT_EQ(group(1).rect, (PixelRect{0, 249, 2, 248}));
    press("remove remove");
    EXPECT_EQ(editor.layers()[0].getSelectedTransformGroupIndex(), -1);
    // Without groups, every pixel of the row would have to fall back to a surface, and the first
    // one gets surface 0.
    EXPECT_EQ(editor.layers()[0].layout().surfacesOfRow(249)[0], 0);
}

}  // namespace
}  // namespace zelk
