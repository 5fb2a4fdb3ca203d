/*
 * Checks how the text of a key map becomes items, and how single tokens become codes. An item is a
 * name, a colon, up to two PC keys and then pairs of an action and a C64 key.
 */
#include "host/keyboard/key_map.hpp"

#include <gmock/gmock.h>

#include <algorithm>

namespace zelk {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

TEST(KeyMapFile, ALineGivesTheSameItemAsTheBuiltInMap) {
    // Brackets, commas and control characters only separate, runs of blanks in the name shrink to
    // one, and text glued behind the colon is dropped. 55 and 88 are the character codes of 7 and
    // X.
    const KeyMap map =
        parseKeyMap("\b {7  LShift :ignored (55, VK_LSHIFT) '-' KEY_LSHIFT\t88 32832} ;comment 'X' KEY_A\r\n");
    ASSERT_EQ(map.size(), 1u);
    const KeyMap builtIn = builtInKeyMap();
    KeyMapItem expected = *std::ranges::find(builtIn, "7 LShift", &KeyMapItem::name);
    // Six values fill the two keys and two actions, so the third action stays zero.
    expected.actions[2].action = KeyAction{0};
    EXPECT_EQ(map[0], expected);
}

TEST(KeyMapFile, LinesWithoutValuesGiveNoItem) {
    // A colon counts only at the start of a word, so "glued:" does not end a name.
    EXPECT_THAT(parseKeyMap("\n; A : 65\nname only\nglued: 65 0 'X' KEY_A\nA :\nB : ; 66\n"), IsEmpty());
}

TEST(KeyMapFile, ValuesAfterTheEighthAreIgnoredAndAnActionKeepsItsLowByte) {
    // KEY_RESET is the eighth value. 344 is 0x158, and its low byte 0x58 is the letter X.
    const KeyMap map = parseKeyMap(": 1 2 '+' 3 344 4 '~' KEY_RESET 'X' 6");
    ASSERT_EQ(map.size(), 1u);
    EXPECT_THAT(map[0].actions, ElementsAre(tagCbmKeyAction{KeyAction::Press, 3}, tagCbmKeyAction{KeyAction::Follow, 4},
                                            tagCbmKeyAction{KeyAction::ReleaseAfter, CbmKey::Restore}));
}

TEST(KeyMapFile, ALongLineIsReadAsSeveral) {
    // A line is cut after 255 characters. The first comment fills them exactly, so A starts a new
    // line; the second is 248 long, and the seven characters of B still belong to it.
    const std::string comment = ";" + std::string(254, '-');
    EXPECT_THAT(parseKeyMap(comment + "A : 65\n" + comment.substr(0, 248) + " B : 66\nC : 67"),
                ElementsAre(Field(&KeyMapItem::name, "A"), Field(&KeyMapItem::name, "C")));
}

TEST(KeyMapFile, OnlyNamesAndWholeDecimalNumbersHaveValues) {
    // Whatever is not understood, or does not fit an int, gives 0.
    const std::pair<const char*, int> cases[] = {{"VK_F12", 0x7B}, {"VK_OEM_8", 0xDF}, {"KEY_DBLPOINT", 0x2020},
                                                 {"'#'", 35},      {"65", 65},         {"+65", 65},
                                                 {"-3", -3},       {"X", 0},           {"0x41", 0},
                                                 {"65a", 0},       {"+-3", 0},         {"+", 0},
                                                 {"vk_f1", 0},     {"99999999999", 0}};
    for (const auto& [token, value] : cases) EXPECT_EQ(valueToCode(token), value) << token;
}

}  // namespace
}  // namespace zelk
