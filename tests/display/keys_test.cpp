/*
 * Presses keys on a virtual X display and checks the virtual key numbers and flags that the window
 * reports. Each test opens a window under a keyboard layout, sends a key by its place on the
 * keyboard, and fetches events until the matching one arrives. Keys that are sent down without an
 * up stay held, so later steps in a test build on them.
 */
#include <gtest/gtest.h>

#include "platform/keys/virtual_keys.hpp"
#include "platform/window/window.hpp"
#include "support/support.hpp"
#include "support/virtual_display.hpp"

namespace zelk::platform {
namespace {

using namespace vk;

/// The X server's numbers for the places on a keyboard, named after a US one.
enum Place {
    kPlace2 = 11,
    kPlaceMinus = 20,
    kPlaceEquals = 21,
    kPlaceQ = 24,
    kPlaceY = 29,
    kPlaceRightBracket = 35,
    kPlaceLeftControl = 37,
    kPlaceSemicolon = 47,
    kPlaceLeftShift = 50,
    kPlaceBackslash = 51,
    kPlaceM = 58,
    kPlaceSlash = 61,
    kPlaceLeftAlt = 64,
    kPlaceNumLock = 77,
    kPlaceKeypad8 = 80,
    kPlaceLess = 94,
    kPlaceRightAlt = 108,
};

class KeysTest : public testing::Test {
protected:
    // The old window goes before the layout changes, so that each window lives under one layout
    // only. The focus must have arrived before a key is sent, because the X server delivers keys
    // to the focused window.
    void open(const std::string& layout) {
        window.reset();
        test::outputOf("setxkbmap " + layout);
        window.emplace("keys", WindowRect{0, 0, 200, 200}, false);
        display.input("search --name keys windowfocus --sync");
    }

    KeyEvent send(const std::string& action, Place place) {
        display.input(action + " " + std::to_string(place));
        std::optional<Event> event;
        EXPECT_TRUE(test::eventually([&] {
            window->fetchEvents();
            // Other events and the repeats of a held key are dropped. Otherwise a repeat could be
            // taken for the answer to the next action.
            while ((event = window->nextEvent())) {
                if (std::holds_alternative<KeyEvent>(*event) && !std::get<KeyEvent>(*event).repeat) return true;
            }
            return false;
        }));
        return std::get<KeyEvent>(event.value());
    }

    int tap(Place place) {
        const int key = send("keydown", place).key;
        EXPECT_EQ(send("keyup", place).key, key);
        return key;
    }

    test::VirtualDisplay display;
    std::optional<Window> window;
};

TEST_F(KeysTest, NumbersFollowTheLayout) {
    // The order matches the columns below: the first place gives Y in the US and French layouts
    // but Z in the German one.
    constexpr Place kPlaces[] = {kPlaceY,         kPlace2,         kPlaceMinus, kPlaceEquals, kPlaceRightBracket,
                                 kPlaceSemicolon, kPlaceBackslash, kPlaceM,     kPlaceSlash,  kPlaceLess};
    const std::pair<const char*, std::vector<int>> layouts[] = {
        {"us", {'Y', '2', kOemMinus, kOemPlus, kOem6, kOem1, kOem5, 'M', kOem2, kOem102}},
        {"de", {'Z', '2', kOem4, kOem6, kOemPlus, kOem3, kOem2, 'M', kOemMinus, kOem102}},
        {"fr", {'Y', '2', kOem4, kOemPlus, kOem1, 'M', kOem5, kOemComma, kOem8, kOem102}},
    };
    for (const auto& [layout, expected] : layouts) {
        open(layout);
        std::vector<int> keys;
        for (const Place place : kPlaces) keys.push_back(tap(place));
        EXPECT_EQ(keys, expected) << layout;
    }
}

TEST_F(KeysTest, ModifiersAndNumLock) {
    open("de");
    EXPECT_EQ(send("keydown", kPlaceLeftShift).key, kShift);
    // The event names Shift in general, and only the key state tells left from right.
    EXPECT_TRUE(isKeyDown(kLShift) && isKeyDown(kShift) && !isKeyDown(kRShift));
    send("keyup", kPlaceLeftShift);
    EXPECT_FALSE(isKeyDown(kShift));

    for (const char* action : {"keydown", "keyup"}) {
        const KeyEvent altGr = send(action, kPlaceRightAlt);
        EXPECT_TRUE(altGr.key == kMenu && altGr.altGr && !altGr.command) << action;
    }

    send("keydown", kPlaceLeftAlt);
    EXPECT_TRUE(send("keydown", kPlaceQ).command);
    // Left Alt is still down from above, and together with Control it counts as AltGr.
    EXPECT_TRUE(send("keydown", kPlaceLeftControl).altGr);

    EXPECT_EQ(send("keydown", kPlaceKeypad8).key, kUp);
    tap(kPlaceNumLock);
    // The key went down as Up before Num Lock changed, so its release must say Up too. Only the
    // next press gives the digit.
    EXPECT_EQ(send("keyup", kPlaceKeypad8).key, kUp);
    EXPECT_EQ(tap(kPlaceKeypad8), kNumpad8);
}

}  // namespace
}  // namespace zelk::platform
