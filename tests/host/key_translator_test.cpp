/*
 * Feeds PC key presses and releases to the KeyTranslator and checks which C64 keys change.
 * Translate queues the changes and tells whether the key did anything, and takeChanges hands them
 * over and empties the queue. Most tests go through the fixture's after(), which applies the
 * changes to a set of keys held down. That set lives on between calls, so the expectations in a
 * test depend on the steps before them.
 */
#include "host/keyboard/key_translator.hpp"

#include <gmock/gmock.h>

#include <random>

#include "platform/keys/virtual_keys.hpp"

namespace zelk {
namespace {

namespace vk = platform::vk;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using Change = KeyTranslator::Change;

class KeyTranslatorTest : public testing::Test {
protected:
    KeyTranslatorTest() { translator_.setMap(builtInKeyMap()); }

    /// A positive number presses a PC key and a negative one releases it. Gives the C64 keys that are then down.
    const std::set<int>& after(std::initializer_list<int> keys) {
        for (const int key : keys) translator_.Translate(std::abs(key), key > 0);
        // Applied in the order they were queued, so that the last change to a key decides.
        for (const auto [code, pressed] : translator_.takeChanges()) {
            down_.erase(code);
            if (pressed) down_.insert(code);
        }
        return down_;
    }

    KeyTranslator translator_;
    std::set<int> down_;
};

TEST_F(KeyTranslatorTest, AutorepeatAndUnmappedKeysDoNothing) {
    EXPECT_TRUE(translator_.Translate(vk::kSpace, true));
    EXPECT_FALSE(translator_.Translate(vk::kSpace, true));
    // The built-in map has no item for the letter A.
    EXPECT_FALSE(translator_.Translate('A', true));
    EXPECT_FALSE(translator_.Translate('A', false));
    EXPECT_TRUE(translator_.Translate(vk::kSpace, false));
    EXPECT_FALSE(translator_.Translate(vk::kSpace, false));
    EXPECT_THAT(translator_.takeChanges(), ElementsAre(Change{CbmKey::Space, true}, Change{CbmKey::Space, false}));
}

TEST_F(KeyTranslatorTest, ItemsWithTwoKeysTakeShiftAwayAndMayGiveItBack) {
    // The item for Shift and 7 lifts the C64's Shift while the PC's is still held. Letting go of 7
    // does not bring it back, whereas letting go of the plus key below does.
    EXPECT_THAT(after({vk::kLShift, '7'}), ElementsAre(CbmKey::Slash));
    EXPECT_THAT(after({-'7'}), IsEmpty());
    EXPECT_THAT(after({vk::kOemPlus}), ElementsAre(CbmKey::Star));
    EXPECT_THAT(after({-vk::kOemPlus}), ElementsAre(CbmKey::LeftShift));
    // Letting go of Shift ends the item for the pair, although its other key is still down.
    EXPECT_THAT(after({vk::kOemPlus, -vk::kLShift}), IsEmpty());
    EXPECT_THAT(after({vk::kRShift}), ElementsAre(CbmKey::RightShift)) << "a held key is not typed again";
    // Here 7 goes down before Shift, and the pair is still recognised.
    EXPECT_THAT(after({-vk::kRShift, -vk::kOemPlus, '7', vk::kRShift}), ElementsAre(CbmKey::Slash)) << "either order";
}

TEST_F(KeyTranslatorTest, OverlappingKeysEachKeepTheirOwn) {
    EXPECT_THAT(after({vk::kF1, vk::kSpace}), UnorderedElementsAre(CbmKey::F1, CbmKey::Space));
    EXPECT_THAT(after({-vk::kSpace}), ElementsAre(CbmKey::F1));
    // Cursor left and up both need the C64's right Shift. Letting go of one must not lift the
    // Shift that the other still uses.
    EXPECT_THAT(after({-vk::kF1, vk::kLeft, vk::kUp, -vk::kUp}),
                UnorderedElementsAre(CbmKey::RightShift, CbmKey::CrsrRight));
    EXPECT_THAT(after({vk::kUp, -vk::kLeft}), UnorderedElementsAre(CbmKey::RightShift, CbmKey::CrsrDown));
}

TEST_F(KeyTranslatorTest, EachActionHasItsTwoEdges) {
    // Codes 65 and 66 are the keys A and B. The numbers 1 to 6 stand for C64 keys, so that each
    // change shows which action made it; 63 is no action, so 6 never appears.
    translator_.setMap(parseKeyMap(": 65 0 'X' 1 '+' 2 '-' 3\n: 66 0 '#' 4 '~' 5 63 6"));
    // Z has no item, but as long as it is held some PC key is down. That puts off the release of 2
    // and 4, which comes once the last PC key is up.
    after({'Z'});
    for (const int key : {'A', 'B'}) {
        translator_.Translate(key, true);
        translator_.Translate(key, false);
    }
    EXPECT_THAT(translator_.takeChanges(),
                ElementsAre(Change{1, true}, Change{2, true}, Change{3, false}, Change{1, false}, Change{2, true},
                            Change{3, false}, Change{4, true}, Change{5, false}));
    translator_.Translate('Z', false);
    EXPECT_THAT(translator_.takeChanges(), UnorderedElementsAre(Change{2, false}, Change{4, false}));
}

TEST_F(KeyTranslatorTest, AHeldKeyEndsAsItBeganWhenTheMapChanges) {
    after({vk::kSpace, vk::kReturn});
    // Space was pressed under the old map and must be lifted by it, although the new map is empty.
    translator_.setMap({});
    EXPECT_THAT(after({-vk::kSpace}), ElementsAre(CbmKey::Return));
}

TEST_F(KeyTranslatorTest, HoweverKeysAreMashedOnlyAClickedKeyStaysDown) {
    const int keys[] = {vk::kLShift, vk::kRShift, vk::kMenu, vk::kOemPlus, vk::kOem102,
                        '7',         '8',         vk::kF2,   vk::kLeft,    vk::kUp};
    // Set directly and not through a PC key, so no release of PC keys may lift it.
    translator_.ChangeCbmKeyState(CbmKey::Commodore, true);
    // A fixed seed, so that a failing round comes back on the next run.
    std::mt19937 random(1);
    for (int round = 0; round < 500; ++round) {
        // Two out of three moves are presses, so that keys pile up.
        for (int i = 0; i < 12; ++i) translator_.Translate(keys[random() % std::size(keys)], random() % 3 != 0);
        // A copy, because the releases below change the set it is taken from.
        std::vector held(translator_.pcKeysDown().begin(), translator_.pcKeysDown().end());
        std::ranges::shuffle(held, random);
        for (const int key : held) translator_.Translate(key, false);
        // An empty list presses nothing and only gathers the changes queued above.
        ASSERT_THAT(after({}), ElementsAre(CbmKey::Commodore)) << "round " << round;
    }
}

}  // namespace
}  // namespace zelk
